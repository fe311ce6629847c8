/*
 * Reads the weapons file into TypeData's kick, throwing, firearm, exploder and melee tables,
 * choosing the table by each record's CLASS and keying the entry by its lower-cased name. Damage
 * and size values live in a separate shot file. A ShotIndex is built from that file once, and each
 * reader resolves the weapon's SHOT_TYPE_1 or SHOT_TYPE_2 line through it; when the line or the
 * shot record is missing, those values keep their defaults. Firearms also take codes and a hand
 * class from a fixed table keyed by weapon name, and a melee weapon named fists is copied into the
 * fists field at the end.
 */
#include "Game/Tables/record_fields.h"
#include "Game/Tables/type_data.h"

namespace Game {

namespace {

// The guns the engine knows by name: their clip prefix, codes, material and how they are held.
struct WeaponRow {
    const char* name;
    const char* clipPrefix;
    const char* familyCode;
    const char* weaponCode;
    const char* material;
    int handClass;
};
// Compared exactly with the lower-cased record name, so the names here must stay lower-case. A
// firearm whose name is not listed keeps empty codes.
constexpr WeaponRow kWeapons[] = {
    {"nailgun", "NailGun", "NAIL_GUN", "NAIL_GUN", "PLASTIC", 0},
    {"glock", "Glock", "GLOCK", "GLOCK", "METAL", 0},
    {"6shooter", "6Shooter", "GLOCK", "REVOLVER", "METAL", 0},
    {"deserteagle", "Eagle", "GLOCK", "DESERTEAGLE", "METAL", 0},
    {"uzi", "Uzi", "UZI", "UZI", "METAL", 0},
    {"sawnoffshotgun", "SawnOff", "SHOTGUN", "SHOTGUN", "METAL", 1},
    {"shotgun", "Shotgun", "SHOTGUN", "SHOTGUN", "METAL", 1},
    {"sniperrifle", "Sniper", "SNIPERRIFLE", "SNIPERRIFLE", "METAL", 2},
    {"tranqrifle", "Sniper", "TRANQRIFLE", "TRANQRIFLE", "METAL", 2},
    {"coltcommando", "Commando", "COLT", "COLT", "METAL", 1},
};

// The shot file's records by lower-case name, the first of each name as RecordFile::findRecord gives
// it, so that a thousand weapons do not each walk the whole shot file.
class ShotIndex {
public:
    // A null file gives an empty index, so every find returns null. emplace keeps the first record
    // of a repeated name. The stored pointers point into the file's records, so the file must
    // outlive the index.
    explicit ShotIndex(const Assets::RecordFile* shots) {
        if (shots)
            for (const TuningRecord& record : shots->records)
                byName.emplace(lowerCase(record.name), &record);
    }
    // The shot record that the weapon's `key` line names, or null.
    const TuningRecord* find(const TuningRecord& weapon, const std::string& key) const {
        const std::optional<std::string> name = weapon.stringField(key, 1);
        if (!name)
            return nullptr;
        // Both sides are lower-cased, so the match ignores case.
        const auto found = byName.find(lowerCase(*name));
        return found != byName.end() ? found->second : nullptr;
    }

private:
    std::unordered_map<std::string, const TuningRecord*> byName;
};

// Only damage, player damage and size are set. The delay and the other timing fields the caller
// filled in are left as they are.
void readAttackShot(const TuningRecord* shot, MeleeAttack& attack) {
    if (!shot)
        return;
    readFloat(*shot, "DAMAGE", attack.damage);
    readFloat(*shot, "PLAYER_DAMAGE", attack.playerDamage);
    readFloat(*shot, "SIZE", attack.size);
}

// Clip prefix of a melee class: "Fist", "Blade", "Beater2" or "Beater".
std::string meleeClipPrefix(const TuningRecord& weapon) {
    // A missing MELEE_CLASS reads as FISTS. The value is upper-cased so the checks below ignore
    // case.
    const std::string meleeClass = upperCase(weapon.stringField("MELEE_CLASS", 1).value_or("FISTS"));
    // Any class of four characters or fewer counts as a fist. FISTS itself has five characters and
    // reaches the final fallback instead.
    if (meleeClass.size() <= 4)
        return "Fist";
    if (meleeClass.starts_with("BLADE"))
        return "Blade";
    // Tested before the BEATER prefix check, because BEATER2 also starts with BEATER; swapping the
    // two would turn every BEATER2 into Beater.
    if (meleeClass == "BEATER2")
        return "Beater2";
    if (meleeClass.starts_with("BEATER"))
        return "Beater";
    return "Fist";
}

KickType readKick(const TuningRecord& weapon, const ShotIndex& shots) {
    KickType kick;
    // The two COMBAT_DELAYS fields are the kick delay and the stomp delay.
    readFloatPair(weapon, "COMBAT_DELAYS", kick.kickDelay, kick.stompDelay);
    readAttackShot(shots.find(weapon, "SHOT_TYPE_1"), kick.attack);
    // The attack fires with the kick delay, not the stomp delay.
    kick.attack.delay = kick.kickDelay;
    return kick;
}

ThrowDamage readThrowing(const TuningRecord& weapon, const ShotIndex& shots) {
    ThrowDamage throwing;
    if (const TuningRecord* shot = shots.find(weapon, "SHOT_TYPE_1")) {
        readFloat(*shot, "DAMAGE", throwing.damage);
        readFloat(*shot, "PLAYER_DAMAGE", throwing.playerDamage);
    }
    return throwing;
}

Firearm readFirearm(const TuningRecord& weapon, const ShotIndex& shots, const std::string& key) {
    Firearm gun;
    // Strings are cleared and numHeadShots is set to 1 before the reads, so a record without those
    // lines gets these values instead of whatever Firearm starts with.
    gun.clipPrefix.clear();
    gun.familyCode.clear();
    gun.weaponCode.clear();
    gun.material.clear();
    gun.numHeadShots = 1;
    readFloat(weapon, "MIN_FIRE_RANGE", gun.minFireRange);
    readFloat(weapon, "MAX_FIRE_RANGE", gun.maxFireRange);
    readFloat(weapon, "MAX_FIRE_RANGE_HIT_PROBABILITY", gun.maxFireRangeHitProbability);
    readInteger(weapon, "CLIP_AMMO", gun.clipAmmo, 1);
    readFields(weapon, "RELOAD_LOOP", gun.reloadLoop);
    readInteger(weapon, "MAX_CLIPS", gun.maxClips, 0);
    readInteger(weapon, "DROPPED_AMMO", gun.droppedAmmo, 0);
    readInteger(weapon, "MAX_SHOTS", gun.maxShots, 1);
    readInteger(weapon, "NUM_HEAD_SHOTS", gun.numHeadShots, 0);
    readFloat(weapon, "SHOT_SPREAD", gun.shotSpread);
    readFields(weapon, "RECOIL_DIST", gun.recoilDist);
    readFloat(weapon, "RECOIL_TIME", gun.recoilTime);
    readFloat(weapon, "RECOIL_VERT_ACCUMULATOR", gun.recoilVertAccumulator);
    readFloat(weapon, "MAX_RECOIL_VERT_DIST", gun.maxRecoilVertDist);
    readFields(weapon, "LOCKON_TARGET_RANGES", gun.lockonTargetRanges);
    readFloat(weapon, "TORSO_DAMAGE_MULTIPLIER", gun.torsoDamageMultiplier);
    readFloat(weapon, "ARM_DAMAGE_MULTIPLIER", gun.armDamageMultiplier);
    readFloat(weapon, "LEG_DAMAGE_MULTIPLIER", gun.legDamageMultiplier);
    // Damage, size, effects and BODIES_HIT come from the shot record, not from the weapon record.
    if (const TuningRecord* shot = shots.find(weapon, "SHOT_TYPE_1")) {
        readFloat(*shot, "DAMAGE", gun.damage);
        readFloat(*shot, "PLAYER_DAMAGE", gun.playerDamage);
        readFloat(*shot, "SIZE", gun.size);
        gun.flashFx = stringOrEmpty(*shot, "FLASH_FX");
        gun.characterHitFx = stringOrEmpty(*shot, "CHARACTER_HIT_FX");
        gun.hardBspHitFx = stringOrEmpty(*shot, "HARD_BSP_HIT_FX");
        gun.smokeBspHitFx = stringOrEmpty(*shot, "SMOKE_BSP_HIT_FX");
        readInteger(*shot, "BODIES_HIT", gun.bodiesHit, 1);
    }
    // Matched by the record's name, not its CLASS. A name not in kWeapons leaves the codes empty
    // and handClass at its default.
    for (const WeaponRow& row : kWeapons) {
        if (key != row.name)
            continue;
        gun.clipPrefix = row.clipPrefix;
        gun.familyCode = row.familyCode;
        gun.weaponCode = row.weaponCode;
        gun.material = row.material;
        gun.handClass = row.handClass;
        break;
    }
    return gun;
}

ExploderType readExploder(const TuningRecord& weapon, const ShotIndex& shots) {
    ExploderType exploder;
    if (const TuningRecord* shot = shots.find(weapon, "SHOT_TYPE_1")) {
        readFloat(*shot, "SIZE", exploder.size);
        readFloat(*shot, "DAMAGE", exploder.damage);
        readFloat(*shot, "PLAYER_DAMAGE", exploder.playerDamage);
        exploder.flashFx = stringOrEmpty(*shot, "FLASH_FX");
    }
    return exploder;
}

MeleeWeapon readMelee(const TuningRecord& weapon, const ShotIndex& shots) {
    MeleeWeapon melee;
    // Each pair line fills the quick attack from its first field and the hard attack from its
    // second.
    readFloatPair(weapon, "COMBAT_DELAYS", melee.quick.delay, melee.hard.delay);
    readFloatPair(weapon, "CHAIN_POINTS", melee.quick.chainPoint, melee.hard.chainPoint);
    readFloatPair(weapon, "FIRE_WINDOW_STARTS", melee.quick.fireWindowStart, melee.hard.fireWindowStart);
    readFloatPair(weapon, "FIRE_WINDOW_LENGTHS", melee.quick.fireWindowLength, melee.hard.fireWindowLength);
    readFields(weapon, "COMBO_PAUSES", melee.comboPauses);
    melee.clipPrefix = meleeClipPrefix(weapon);
    readFloat(weapon, "BLOCK_SPEED", melee.blockSpeed);
    readFloat(weapon, "GRAB_TIME", melee.grabTime);
    // Fields 1 to 3 of each line go into array slots 0 to 2.
    for (unsigned n = 1; n <= 3; ++n) {
        readField(weapon, "BLOCK_DAMAGE", n, melee.blockDamage[n - 1]);
        readField(weapon, "GRAPPLE_DAMAGE", n, melee.grappleDamage[n - 1]);
        readField(weapon, "GRAPPLE_DAMAGE_PLAYER", n, melee.grappleDamagePlayer[n - 1]);
        readField(weapon, "GRAPPLE_DAMAGE_TIMES", n, melee.grappleDamageTimes[n - 1]);
    }
    readFloat(weapon, "GRAPPLE_FIRE_WINDOW_STARTS", melee.grappleFireWindowStart);
    readFloat(weapon, "GRAPPLE_FIRE_WINDOW_LENGTHS", melee.grappleFireWindowLength);
    // Shot 1 feeds the quick attack and shot 2 the hard attack. readAttackShot leaves the delays
    // read above in place.
    readAttackShot(shots.find(weapon, "SHOT_TYPE_1"), melee.quick);
    readAttackShot(shots.find(weapon, "SHOT_TYPE_2"), melee.hard);
    return melee;
}

} // namespace

// Resolves the shot through RecordFile::findRecord instead of a ShotIndex, which yields the same
// first-of-name record. A null file or a missing key line leaves attack unchanged.
void TypeData::readShotType(const TuningRecord& weapon, const Assets::RecordFile* shots,
                            const std::string& key, MeleeAttack& attack) {
    const std::optional<std::string> name = weapon.stringField(key, 1);
    readAttackShot(shots && name ? shots->findRecord(*name) : nullptr, attack);
}

void TypeData::readWeapons(const Assets::RecordFile& weapons, const Assets::RecordFile* shotFile) {
    const ShotIndex shots(shotFile);
    // Records with no CLASS, or with a class not listed below, are skipped. A repeated name
    // replaces the earlier entry in its table.
    for (const TuningRecord& weapon : weapons.records) {
        const std::optional<std::string> weaponClass = weapon.stringField("CLASS", 1);
        if (!weaponClass)
            continue;
        const std::string key = lowerCase(weapon.name);
        if (Assets::iequals(*weaponClass, "WC_MELEE_KICK"))
            kickTypes[key] = readKick(weapon, shots);
        else if (Assets::iequals(*weaponClass, "WC_THROWING"))
            throwDamages[key] = readThrowing(weapon, shots);
        else if (Assets::iequals(*weaponClass, "WC_AMMO"))
            firearms[key] = readFirearm(weapon, shots, key);
        else if (Assets::iequals(*weaponClass, "WC_EXPLODER"))
            exploders[key] = readExploder(weapon, shots);
        else if (Assets::iequals(*weaponClass, "WC_MELEE"))
            meleeWeapons[key] = readMelee(weapon, shots);
    }
    // Keys are lower-case, so a record named fists in any case is found. Without one, fists keeps
    // its previous value.
    if (auto found = meleeWeapons.find("fists"); found != meleeWeapons.end())
        fists = found->second;
}

} // namespace Game
