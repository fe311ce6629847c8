#pragma once

#include "Assets/record_text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Assets {
class QvpkFile;
}

namespace Game {

// The level scale ("very_low" 0 .. "very_high" 4) of loudness, hearing distances and lure levels:
// the index of a name, any case, or -1 for a name off the scale. Callers test for -1 before indexing
// an array such as TypeData::volumeDistances.
int lureLevelIndex(std::string_view name);
// The alert scale ("not_on_alert" 0, "hunt" 1, "investigate" 2, "chase" 3, "combat" 4): the index of a
// name, any case; 0 with found false for a name off the scale.
int alertLevelIndex(std::string_view name, bool* found = nullptr);
// Display names of the two scales: "none" and "?" off the scale.
const char* lureLevelName(int level);
const char* alertLevelName(int level);

// Index 0..62 of a surface-material name ("MATERIAL_STONE" 1, ...), any case, or -1.
int materialIndex(std::string_view name);

// How loud one named noise is to the hunters. volume and lure are level-scale values or -1; test for
// -1 before indexing TypeData::volumeDistances.
struct AiSound {
    int volume = -1;
    int lure = -1;
    bool lureFalloff = true;
};

// How the hunters' alert state moves and how they search.
struct AiBehaviour {
    struct Transition {
        bool set = false;
        int lureA = -1; // level scale or -1
        int lureB = -1;
    };

    float alertLevelDegrade = 20;
    std::array<int, 5> alertLure{-1, -1, 1, 3, 4};     // by alert level: a level-scale value or -1
    std::array<float, 5> sustainAction{0, 0, 8, 3, 1}; // by alert level
    std::array<Transition, 25> transitions;            // index = from * 5 + to
    bool investigateRuns = true;
    float searchRadius = 35; // metres
    float darkNode = 0.08f;
    float density = 0.85f;
    float doubleSearch = 0.15f;
    float doubleSearchDelay = 10; // seconds

    AiBehaviour();
    // Reads the "default" record of the AI tuning file.
    void read(const Assets::RecordFile::Record& record);
};

// One attack of a melee weapon, or the hit of a kick. Times in seconds from the attack's start.
struct MeleeAttack {
    float delay = 0; // until the blow lands
    float damage = 0;
    float playerDamage = 0;
    float size = 0;
    float chainPoint = 0; // elapsed time at which a queued next quick attack starts
    float fireWindowStart = 0;
    float fireWindowLength = 0;
};

// One melee weapon; the defaults are the built-in fists.
struct MeleeWeapon {
    MeleeAttack quick{0.4f, 7.5f, 6, 1.1f, 0.5f, 0.24f, 0.6f};
    MeleeAttack hard{0.567f, 12.5f, 10, 1.1f, 0.8f, 0.32f, 0.6f};
    std::array<float, 3> comboPauses{0, 0.5f, 0.6f}; // cooldown after a chain ending on quick attack 1..3
    std::string clipPrefix = "Fist";
    float blockSpeed = 0.1f;
    std::array<float, 3> blockDamage{0.4f, 0.7f, 0};
    float grabTime = 0.6f;
    std::array<float, 3> grappleDamage{10.5f, 10.5f, 10.5f};
    std::array<float, 3> grappleDamagePlayer{8.7f, 8.7f, 8.7f};
    std::array<float, 3> grappleDamageTimes{0.733f, 0.733f, 0.833f};
    float grappleFireWindowStart = 0.533f;
    float grappleFireWindowLength = 5;
};

// One kick weapon; the defaults are the kick used when no kick type matches.
struct KickType {
    float kickDelay = 0.3f;
    float stompDelay = 0.267f;
    MeleeAttack attack{0.3f, 5, 5, 0.75f, 0, 0, 0};
};

struct ThrowDamage {
    float damage = 20;
    float playerDamage = 11;
};

struct ExploderType {
    float size = 5;
    float damage = 100;
    float playerDamage = 80;
    std::string flashFx;
};

// One gun; the defaults are the nail gun's row of the built-in weapon table.
struct Firearm {
    std::string flashFx;
    std::string characterHitFx;
    std::string hardBspHitFx;
    std::string smokeBspHitFx;
    float minFireRange = 14; // metres
    float maxFireRange = 16;
    float maxFireRangeHitProbability = 0.125f;
    int clipAmmo = 30;
    std::array<float, 2> reloadLoop{0, 0};
    int maxClips = 6;
    int droppedAmmo = 10;
    float damage = 14.5f;
    float playerDamage = 9.5f;
    float size = 16;
    int maxShots = 1;
    float shotSpread = 0;
    int bodiesHit = 1;
    std::array<float, 2> recoilDist{3, 0};
    float recoilTime = 0.2f;
    float recoilVertAccumulator = 0;
    float maxRecoilVertDist = 0;
    std::array<float, 2> lockonTargetRanges{5, 8};
    int numHeadShots = 3;
    float torsoDamageMultiplier = 1;
    float armDamageMultiplier = 1;
    float legDamageMultiplier = 0.5f;
    std::string clipPrefix = "NailGun"; // empty: a gun the built-in table does not know, never found
    std::string familyCode = "NAIL_GUN";
    std::string weaponCode = "NAIL_GUN";
    std::string material = "PLASTIC";
    int handClass = 0; // 0 one-handed, 1 two-handed, 2 sniper
    static constexpr int kSniperHandClass = 2;

    // Damage of one hit in body zone `zone` on a target with `hitPoints`.
    static float hitDamage(const Firearm& firearm, int32_t zone, float hitPoints, bool hardHead);
    // Within the first lock-on range, or within the second when `extended`.
    static bool withinRange(const Firearm& firearm, float distance, bool extended);
};

// The physics classes of PhysicsType::physicsClass.
enum PhysicsClass : int {
    PC_POINT_MASS = 0,
    PC_RIGID_CUBOID = 1,
    PC_RIGID_SPHERE = 2,
    PC_CHARACTER = 3,
    PC_DOOR = 4,
    PC_HANGING = 5,
};

struct PhysicsType {
    int physicsClass = PC_POINT_MASS;
    std::array<float, 3> centreOfMass{0, 0, 0};
    float mass = 1;
    bool properFriction = false;
    float friction = 0;
    float airResistance = 0;
    float spinResistance = 0;
    float bounce = 0;
    float maxSpeed = 0;
    bool turnedOn = false;
    bool noGravity = false;
    bool immovable = false;
};

// The physics of one entity type.
struct EntityPhysics {
    PhysicsType type;
    bool madeOfIron = false;
    int material = 0; // materialIndex of its "MATERIAL", 0 when missing or unknown
};

struct HunterType {
    std::string model;
    std::string headModel;
    float hitPoints = 100;
    float swingPause = 1.5f; // seconds
    float runTime = 45;
    float hitAccuracy = 100;
    float koTime = 15;
    bool hardHead = false;
    float stunTime = 60;
    float blockDamage = 0.25f;
    float blockAccuracy = 50;
    float hideHealth = 30;
    std::string voice; // upper case
    std::vector<std::string> skins;
};

// The global tuning of a level: AI vision, hearing and behaviour, the noises, every weapon type, the
// player's tuning, the level's hunter types and the physics types. Constructed with every default,
// filled once by load, then only read.
class TypeData {
public:
    // Vision.
    float safeZone = 0.06f;
    float frustumWidthStandEasy = 75; // degrees
    float frustumWidthWalkEasy = 75;
    float frustumWidthRunEasy = 50;
    float frustumWidthStandHard = 95;
    float frustumWidthWalkHard = 95;
    float frustumWidthRunHard = 50;
    float frustumHeight = 60;
    float frustumRange = 30; // metres
    float peripheralWidth = 170;
    float peripheralHeight = 60;
    float peripheralRange = 3;
    float checkPeripheralRange = 4;
    float faceRange = 4;
    float faceDefiniteRange = 2;
    bool useFaceLight = true;
    bool useDistance = true;
    bool useLight = true;
    bool useVisible = true;
    std::array<float, 5> faceLightFactors{0.1f, 0.08f, 0.06f, 0.04f, 0.02f};
    std::array<float, 5> distanceFactors{0.2f, 0.45f, 0.6f, 0.7f, 1.0f};
    std::array<float, 5> lightFactors{0.5f, 0.5f, 0.06f, 0.06f, 0.06f};
    std::array<float, 5> visibleFactors{0.9f, 0.75f, 0.55f, 0.35f, 0.1f};

    // Hearing.
    std::array<float, 5> volumeDistances{5, 15, 30, 60, 200}; // metres, by level scale
    float generalReduction = 15;
    float executionReduction = 8;
    float lureReduction = 8;
    float alertExtension = 5;
    float walkFactor = 0.5f;
    float runFactor = 1.0f;
    int confusion = 2; // level scale, -1 off the scale

    // Behaviour, noises (by upper-case name) and weapons (by lower-case name).
    AiBehaviour behaviour;
    std::unordered_map<std::string, AiSound> aiSounds;
    MeleeWeapon fists;
    std::unordered_map<std::string, MeleeWeapon> meleeWeapons;
    std::unordered_map<std::string, KickType> kickTypes;
    std::unordered_map<std::string, Firearm> firearms;
    std::unordered_map<std::string, ExploderType> exploders;
    std::unordered_map<std::string, ThrowDamage> throwDamages;

    // Player, first block.
    float throwChargeTime = 1.5f;
    std::array<float, 3> minThrowVelocity{1, 2, 5};
    std::array<float, 3> maxThrowVelocity{0.8f, 10, 25};
    std::array<float, 2> executeStageTimes{2, 5};
    float koTime = 2;
    float wiggleTimeDecay = 0.15f;
    std::array<float, 2> aimLockonAngles{90, 90};
    float aimLockonDist = 30;
    std::array<float, 3> crosshairSizes{0.015f, 0.025f, 0.04f};
    float crouchRecoil = 0.5f;
    std::array<float, 2> zoomLevels{2, 12};
    float zoomSpeed = 1.2f;
    std::array<float, 2> zoomMoveScales{0.7f, 0.4f};

    // Types, by lower-case name.
    std::unordered_map<std::string, HunterType> hunterTypes;
    std::unordered_map<std::string, PhysicsType> physicsTypes;
    std::unordered_map<std::string, EntityPhysics> entityPhysics;
    std::unordered_map<std::string, std::vector<std::string>> skinTextures;

    // Player, second block.
    float hitPoints = 100;
    float staminaTotalSprintTime = 20;
    float staminaNoSprintTime = 3;
    float staminaRecoveryRunning = 80;
    float staminaRecoveryMoving = 54;
    float staminaRecoveryStill = 22;
    float staminaRecoveryPause = 0;
    bool loaded = false; // at least one tuning file was read

    TypeData();

    // Fills the tables from the tuning pack and the level's entity-type file; whatever is missing keeps
    // its default. Returns the one-line summary that the caller prints.
    std::string load(const Assets::QvpkFile& pack, const std::string& levelName);
    // The parsed records of a pack entry, or nothing when the pack lacks the path.
    static std::optional<Assets::RecordFile> readPackRecords(const Assets::QvpkFile& pack,
                                                             const std::string& path);
    // Damage, player damage and size of the shot record that the weapon's `key` line names.
    static void readShotType(const Assets::RecordFile::Record& weapon, const Assets::RecordFile* shots,
                             const std::string& key, MeleeAttack& attack);

    // Lookups; the returned references and pointers live as long as this object.
    const MeleeWeapon& findMeleeWeapon(const std::string& name) const; // fists when unknown
    const KickType& findKickType(const std::string& name) const;       // "kick_fists", then the default
    const Firearm* findFirearm(const std::string& name) const;         // null when unknown or unusable
    const ThrowDamage* findThrowDamage(const std::string& name) const;
    // The noise's entry; volume and lure -1 when unknown or off the scale, so callers test for -1 before
    // indexing volumeDistances.
    AiSound findAiSound(const std::string& name) const;
    HunterType hunterType(const std::string& name) const;

    static std::string aimClipName(const Firearm& firearm, bool zoomed);
    static std::string zoomAimMoveClipName(const Firearm& firearm);
    // Hit probability of the gun at a distance in metres.
    static float rangeFalloff(const Firearm& firearm, float distance);
    // Sound-name prefix of voice `number` of a voice group ("SFX_P1V2_"); empty for an unknown group.
    static std::string hunterVoiceName(const std::string& group, int number);

private:
    void readAiTuning(const Assets::RecordFile& file);
    void readAiSounds(const Assets::RecordFile& file);
    void readWeapons(const Assets::RecordFile& weapons, const Assets::RecordFile* shots);
    void readPhysicsTypes(const Assets::RecordFile& file);
    void readEntityPhysics(const Assets::RecordFile& file);
    void readEntityTypes(const Assets::RecordFile& file);
    void readPlayer(const Assets::RecordFile::Record& record);
    std::string summary(int tuningFiles) const;
};

} // namespace Game
