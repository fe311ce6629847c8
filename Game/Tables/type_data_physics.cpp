/*
 * Turns tuning records into the physics and entity tables of TypeData. Physics-type records go
 * into physicsTypes under their lower-cased name, and entity records then look up their PHYSICS
 * line there, so readPhysicsTypes must run before readEntityPhysics. readEntityTypes walks its
 * file twice: first to gather every record's MODEL, then to collect skin textures for each record
 * and to fill either the player fields or a HunterType, depending on CLASS. Any value a record
 * leaves out keeps the default of the structure being filled.
 */
#include "Game/Tables/record_fields.h"
#include "Game/Tables/type_data.h"

#include <random>

namespace Game {

namespace {

// physicsClassOf returns a name's position in this list as the class value, so the order of the
// entries is the numbering.
constexpr const char* kPhysicsClasses[] = {"PC_POINT_MASS", "PC_RIGID_CUBOID", "PC_RIGID_SPHERE",
                                           "PC_CHARACTER",  "PC_DOOR",         "PC_HANGING"};

// Hunters without "HIDE_HEALTH" draw theirs from a generator with this fixed seed, so every load of
// the same file gives the same values.
constexpr uint32_t kHideHealthSeed = 1212761157;

// Matches CLASS ignoring case. A missing or unrecognised name falls back to PC_POINT_MASS instead
// of failing.
int physicsClassOf(const TuningRecord& record) {
    const std::optional<std::string> name = record.stringField("CLASS", 1);
    if (!name)
        return PC_POINT_MASS;
    for (int i = 0; i < static_cast<int>(std::size(kPhysicsClasses)); ++i)
        if (Assets::iequals(*name, kPhysicsClasses[i]))
            return i;
    return PC_POINT_MASS;
}

PhysicsType readPhysicsType(const TuningRecord& record) {
    PhysicsType type;
    type.physicsClass = physicsClassOf(record);
    readFields(record, "CENTRE_OF_MASS", type.centreOfMass);
    readFloat(record, "MASS", type.mass);
    // properFriction changes only when FRICTION_TYPE is present. Any value other than
    // PROPER_FRICTION sets it false.
    if (std::optional<std::string> friction = record.stringField("FRICTION_TYPE", 1))
        type.properFriction = Assets::iequals(*friction, "PROPER_FRICTION");
    readFloat(record, "FRICTION", type.friction);
    readFloat(record, "AIR_RESISTANCE", type.airResistance);
    readFloat(record, "SPIN_RESISTANCE", type.spinResistance);
    readFloat(record, "BOUNCE", type.bounce);
    readFloat(record, "MAX_SPEED", type.maxSpeed);
    // These flags depend only on whether the line exists; its fields are never read.
    type.turnedOn = hasLine(record, "TURNED_ON");
    type.noGravity = hasLine(record, "NO_GRAVITY");
    type.immovable = hasLine(record, "IMMOVABLE");
    return type;
}

} // namespace

void TypeData::readPhysicsTypes(const Assets::RecordFile& file) {
    // Keys are lower-cased so that lookups from other records ignore case. A repeated name
    // replaces the earlier entry.
    for (const TuningRecord& record : file.records)
        physicsTypes[lowerCase(record.name)] = readPhysicsType(record);
}

void TypeData::readEntityPhysics(const Assets::RecordFile& file) {
    for (const TuningRecord& record : file.records) {
        const std::optional<std::string> physics = record.stringField("PHYSICS", 1);
        if (!physics)
            continue;
        // A record with no PHYSICS line, or one naming a type that readPhysicsTypes did not store,
        // gets no entry.
        const auto type = physicsTypes.find(lowerCase(*physics));
        if (type == physicsTypes.end())
            continue;
        // A missing MATERIAL is looked up as MATERIAL_NONE, and a negative index from
        // materialIndex is stored as 0.
        const int material = materialIndex(record.stringField("MATERIAL", 1).value_or("MATERIAL_NONE"));
        entityPhysics[lowerCase(record.name)] =
            EntityPhysics{type->second, hasLine(record, "MADEOFIRON"), material < 0 ? 0 : material};
    }
}

// Writes straight into TypeData's player fields, so when there are several EC_PLAYER records, a
// later one overrides only the values it lists.
void TypeData::readPlayer(const TuningRecord& record) {
    readFloat(record, "HIT_POINTS", hitPoints);
    readFloat(record, "KO_TIME", koTime);
    readFloat(record, "WIGGLE_TIME_DECAY", wiggleTimeDecay);
    readFloat(record, "STAMINA_TOTAL_SPRINT_TIME", staminaTotalSprintTime);
    readFloat(record, "STAMINA_NO_SPRINT_TIME", staminaNoSprintTime);
    readFloat(record, "STAMINA_RECOVERY_RUNNING", staminaRecoveryRunning);
    readFloat(record, "STAMINA_RECOVERY_MOVING", staminaRecoveryMoving);
    readFloat(record, "STAMINA_RECOVERY_STILL", staminaRecoveryStill);
    readFloat(record, "STAMINA_RECOVERY_PAUSE", staminaRecoveryPause);
    readFields(record, "EXECUTE_STAGE_TIMES", executeStageTimes);
    readFloat(record, "THROW_CHARGE_TIME", throwChargeTime);
    readFields(record, "MIN_THROW_VELOCITY", minThrowVelocity);
    readFields(record, "MAX_THROW_VELOCITY", maxThrowVelocity);
    readFields(record, "AIM_LOCKON_ANGLES", aimLockonAngles);
    readFloat(record, "AIM_LOCKON_DIST", aimLockonDist);
    readFields(record, "CROSSHAIR_SIZES", crosshairSizes);
    readFloat(record, "CROUCH_RECOIL", crouchRecoil);
    readFields(record, "ZOOM_LEVELS", zoomLevels);
    readFields(record, "ZOOM_MOVE_SCALES", zoomMoveScales);
    readFloat(record, "ZOOM_SPEED", zoomSpeed);
}

void TypeData::readEntityTypes(const Assets::RecordFile& file) {
    // Every type's model, complete before the records are walked so that "HEAD" may name a later one.
    std::unordered_map<std::string, std::string> models;
    for (const TuningRecord& record : file.records)
        if (std::optional<std::string> model = record.stringField("MODEL", 1))
            models[lowerCase(record.name)] = *model;
    // One draw is taken for every EC_HUNTER record, whether or not it has HIDE_HEALTH. A hunter's
    // default therefore depends on how many hunter records come before it.
    std::mt19937 random(kHideHealthSeed);

    for (const TuningRecord& record : file.records) {
        const std::string key = lowerCase(record.name);
        std::vector<std::string> skins;
        // SKIN_TEX lines with fewer than two fields are skipped. Skins are gathered for every
        // record, including those with no CLASS or with another class.
        for (const Assets::RecordFile::Line* line : record.findLines("SKIN_TEX"))
            if (line->size() >= 2)
                skins.push_back((*line)[1]);
        if (!skins.empty()) {
            // Appends instead of replacing, so records that share a name pool their skins.
            std::vector<std::string>& list = skinTextures[key];
            list.insert(list.end(), skins.begin(), skins.end());
        }

        const std::optional<std::string> entityClass = record.stringField("CLASS", 1);
        if (!entityClass)
            continue;
        if (Assets::iequals(*entityClass, "EC_PLAYER")) {
            readPlayer(record);
            continue;
        }
        if (!Assets::iequals(*entityClass, "EC_HUNTER"))
            continue;

        HunterType hunter;
        hunter.model = stringOrEmpty(record, "MODEL");
        // HEAD names another record, and the head model is that record's MODEL. An unknown name
        // leaves headModel unset.
        if (std::optional<std::string> head = record.stringField("HEAD", 1))
            if (auto found = models.find(lowerCase(*head)); found != models.end())
                hunter.headModel = found->second;
        // A model without skins of its own shares the hunter record's. Only this record's own lines
        // are copied, not everything collected under a name that several records repeat: copying the
        // growing list once per record would make memory grow with the square of the file's size.
        if (!hunter.model.empty() && !skins.empty())
            skinTextures.try_emplace(lowerCase(hunter.model), skins);
        readFloat(record, "HIT_POINTS", hunter.hitPoints);
        readFloat(record, "SWING_PAUSE", hunter.swingPause);
        readFloat(record, "RUN_TIME", hunter.runTime);
        readFloat(record, "HIT_ACCURACY", hunter.hitAccuracy);
        readFloat(record, "KO_TIME", hunter.koTime);
        readFloat(record, "STUN_TIME", hunter.stunTime);
        readFloat(record, "BLOCK_DAMAGE", hunter.blockDamage);
        readFloat(record, "BLOCK_ACCURACY", hunter.blockAccuracy);
        const uint32_t draw = static_cast<uint32_t>(random());
        // draw >> 21 keeps the top 11 bits, a value from 0 to 2047, so the default lies between 30
        // and 50. For example, 1023 gives 30 + 1023 * 20 / 2047, about 40.
        hunter.hideHealth = 30.0f + static_cast<float>(draw >> 21) * 20.0f / 2047.0f;
        // Read after the draw, so a listed value overrides the random default.
        readFloat(record, "HIDE_HEALTH", hunter.hideHealth);
        hunter.hardHead = hasLine(record, "HARDHEAD");
        if (std::optional<std::string> voice = record.stringField("VOICE", 1))
            hunter.voice = upperCase(*voice);
        // Moved only after the try_emplace above has copied the list, so the shared model entry
        // still receives the skins.
        hunter.skins = std::move(skins);
        hunterTypes[key] = std::move(hunter);
    }
}

} // namespace Game
