/*
 * Builds the table of pickup entity types (weapons and collectables) from the tuning records, with
 * script constants giving each type its number. readEntityType turns one record into an EntityType
 * field by field, and readExecutions splits its EXECUTE_ lines into numbered entries.
 * EntityTypes::load keeps the accepted types in file order, with name and number indexes into that
 * vector. The pointers that find and findByNumber return point into the vector and last until the
 * next load.
 */
#include "Game/Tables/entity_types.h"

#include "Game/Tables/record_fields.h"

#include <limits>

namespace Game {

namespace {

using Line = Assets::RecordFile::Line;

float componentOf(const Line& line, size_t index) {
    // Token 0 is the key, so components start at index 1. A short line or a token that does not
    // parse gives 0.
    if (index >= line.size())
        return 0.0f;
    return Assets::parseFloatField(line[index]).value_or(0.0f);
}

// The first line with the key gives x, y and z (a missing or bad component is 0); no line keeps it.
void readVector(const TuningRecord& record, const std::string& key, Math::Vector3& target) {
    // Example: "HOLSTER_TRANSLATION 1 x" gives (1, 0, 0).
    if (const Line* line = record.findLine(key))
        target = {componentOf(*line, 1), componentOf(*line, 2), componentOf(*line, 3)};
}

void readString(const TuningRecord& record, const std::string& key, std::string& target) {
    // The target keeps its default when the record has no value for the key.
    if (std::optional<std::string> value = record.stringField(key, 1))
        target = std::move(*value);
}

bool isKey(const Line& line, const char* key) {
    // The line must not be empty; readExecutions skips empty lines before calling this.
    return Assets::iequals(line[0], key);
}

// Token 1 of an execution line as a float, 0 when it is missing or does not parse.
float executionValue(const Line& line) {
    return line.size() > 1 ? Assets::parseFloatField(line[1]).value_or(0.0f) : 0.0f;
}

// The execution entries: one to start with, another at each NEXT_EXECUTION; the EXECUTE_ lines fill
// the last one, later lines overwriting earlier ones.
void readExecutions(const TuningRecord& record, std::vector<EntityType::Execution>& executions) {
    // Resets to one empty entry, so lines before the first NEXT_EXECUTION fill entry 1, and a
    // record without any still has one entry.
    executions.assign(1, {});
    for (const Line& line : record.lines) {
        if (line.empty())
            continue;
        EntityType::Execution& last = executions.back();
        if (isKey(line, "NEXT_EXECUTION")) {
            // last is not read after this, so the reference that emplace_back may invalidate is
            // never used. Example: EXECUTE_TVP A, NEXT_EXECUTION, EXECUTE_TVP B gives two entries,
            // A then B.
            executions.emplace_back();
        } else if (isKey(line, "EXECUTE_TVP")) {
            if (line.size() > 1)
                last.tvpName = line[1];
        } else if (isKey(line, "EXECUTE_MODEL")) {
            if (line.size() > 1)
                last.model = line[1];
        } else if (isKey(line, "EXECUTE_MODEL_ANIM")) {
            if (line.size() > 1)
                last.modelAnim = line[1];
        } else if (isKey(line, "EXECUTE_BONE")) {
            // The float is truncated to an int32; when truncateToInt32 gives no value, the bone is
            // 0.
            last.bone = truncateToInt32(executionValue(line)).value_or(0);
        } else if (isKey(line, "EXECUTE_HUNTER_WEAPON_DROP_TIME")) {
            last.hunterWeaponDropTime = executionValue(line);
        } else if (isKey(line, "EXECUTE_PLAYER_WEAPON_DESTROY_TIME")) {
            last.playerWeaponDestroyTime = executionValue(line);
        } else if (isKey(line, "EXECUTE_HEAD_SEVER_TIME")) {
            last.headSeverTime = executionValue(line);
        } else if (isKey(line, "EXECUTE_HEAD_EXPLODE_TIME")) {
            last.headExplodeTime = executionValue(line);
        }
    }
}

// The record as an entity type, or nothing when its class is not one of the picked-up kinds.
std::optional<EntityType> readEntityType(const TuningRecord& record, const Script::ConstantTable& constants) {
    const std::optional<std::string> entityClass = record.stringField("CLASS", 1);
    if (!entityClass)
        return std::nullopt;
    const bool responder = Assets::iequals(*entityClass, "EC_RESPONDER");
    const bool collectable = Assets::iequals(*entityClass, "EC_COLLECTABLE");
    const bool weaponClass = Assets::iequals(*entityClass, "EC_WEAPON");
    // Accepted records are class EC_WEAPON, class EC_COLLECTABLE, or EC_RESPONDER with a
    // COLLECTABLE_TYPE value, compared without regard to case. Any other record, or one without
    // CLASS, is skipped.
    if (!weaponClass && !collectable && !(responder && record.stringField("COLLECTABLE_TYPE", 1)))
        return std::nullopt;

    EntityType type;
    type.name = record.name;
    // A responder counts as a weapon when it names a WEAPON, even though it was let in through
    // COLLECTABLE_TYPE.
    type.isWeapon = weaponClass || (responder && record.stringField("WEAPON", 1));
    type.smashable = hasLine(record, "SMASHABLE") || hasLine(record, "SMASHABLE2");
    readString(record, "MATERIAL", type.material);
    // Without MODEL, the record's own name is used as the model.
    type.model = record.stringField("MODEL", 1).value_or(record.name);
    readString(record, "COLLECTABLE_TYPE", type.collectableType);
    // The collectable type is looked up lower-cased, and without a match number keeps its default.
    // A found constant is narrowed through unsigned 64 and 32 bits to an int32, keeping its low 32
    // bits.
    if (auto constant = constants.find(lowerCase(type.collectableType)); constant != constants.end())
        type.number = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(constant->second)));

    readString(record, "WEAPON", type.weapon);
    readString(record, "KICK_WEAPON", type.kickWeapon);
    readString(record, "OBSTRUCT_WEAPON", type.obstructWeapon);
    readFloat(record, "HOTSPOT_RADIUS", type.hotspotRadius);
    readFloat(record, "DISPLAY_SCALE", type.displayScale);
    readFloat(record, "BND_SPH_BOOST", type.boundSphereBoost);
    readString(record, "MODEL_DISPLAY_ANIM", type.modelDisplayAnim);
    readString(record, "HOLSTER_SLOT", type.holsterSlotName);
    readVector(record, "HOLSTER_TRANSLATION", type.holsterTranslation);
    if (const Line* rotation = record.findLine("HOLSTER_ROTATION")) {
        // A fourth component that is missing or does not parse defaults to 1, while the first
        // three default to 0.
        type.holsterRotation = {
            componentOf(*rotation, 1), componentOf(*rotation, 2), componentOf(*rotation, 3),
            rotation->size() > 4 ? Assets::parseFloatField((*rotation)[4]).value_or(1.0f) : 1.0f};
    }

    type.torchLight = hasLine(record, "TORCH_LIGHT");
    readVector(record, "TORCH_LIGHT_POS", type.torchLightPos);
    readVector(record, "TORCH_LIGHT_ORIEN", type.torchLightOrien);
    readString(record, "FLASH_MODEL", type.flashModel);
    readVector(record, "FLASH_POS", type.flashPos);
    readString(record, "SHELL_MODEL", type.shellModel);
    readInteger(record, "SHELL_NUMBER", type.shellNumber, std::numeric_limits<int32_t>::min());
    // Every SHELL_EJECT_POS line adds one position in file order, unlike the single-line fields
    // above.
    for (const Line* line : record.findLines("SHELL_EJECT_POS"))
        type.shellEjectPositions.push_back(
            {componentOf(*line, 1), componentOf(*line, 2), componentOf(*line, 3)});
    readFloat(record, "SHELL_EJECT_DELAY_FIRE", type.shellEjectDelayFire);
    readFloat(record, "SHELL_EJECT_DELAY_RELOAD", type.shellEjectDelayReload);
    readFloat(record, "SHELL_RAND_DELAY", type.shellRandDelay);
    readVector(record, "SHELL_VELOCITY", type.shellVelocity);
    readFloat(record, "SHELL_VEL_RAND", type.shellVelRand);
    readVector(record, "SHELL_SPIN", type.shellSpin);
    readFloat(record, "SHELL_RADIUS", type.shellRadius);
    type.shellsFired = hasLine(record, "SHELLS_FIRED");
    // initialNumber copies number only after number is final.
    type.initialNumber = type.number;

    readExecutions(record, type.executions);
    // This runs last, once number and holsterSlotName are both set, because the glow is built from
    // both.
    type.glow = ItemGlow::forEntityType(type.number, type.holsterSlotName);
    return type;
}

} // namespace

const EntityType::Execution* EntityType::executionSet(int32_t n) const {
    // n counts from 1, so 1 is executions[0]. Zero, negatives and numbers past the end give null,
    // as does an entry without a TVP name.
    if (n < 1 || static_cast<size_t>(n) > executions.size())
        return nullptr;
    const Execution& entry = executions[static_cast<size_t>(n) - 1];
    return entry.tvpName.empty() ? nullptr : &entry;
}

bool EntityType::hasExecutions() const {
    for (const Execution& entry : executions)
        if (!entry.tvpName.empty())
            return true;
    return false;
}

void EntityTypes::load(const Assets::RecordFile& records, const Script::ConstantTable& constants) {
    // All three are cleared together, because the indexes hold positions in m_types.
    m_types.clear();
    m_byName.clear();
    m_byNumber.clear();
    for (const TuningRecord& record : records.records)
        if (std::optional<EntityType> type = readEntityType(record, constants))
            m_types.push_back(std::move(*type));
    // The indexes keep the first type of each name and number, as a walk in file order finds it.
    for (size_t i = 0; i < m_types.size(); ++i) {
        // try_emplace keeps the first of any duplicate names or numbers, so a lookup gives the
        // earliest record.
        m_byName.try_emplace(lowerCase(m_types[i].name), i);
        m_byNumber.try_emplace(m_types[i].number, i);
    }
}

const EntityType* EntityTypes::find(const std::string& name) const {
    // Names match regardless of case, since they are both stored and looked up lower-cased.
    const auto found = m_byName.find(lowerCase(name));
    return found == m_byName.end() ? nullptr : &m_types[found->second];
}

const EntityType* EntityTypes::findByNumber(int32_t number) const {
    const auto found = m_byNumber.find(number);
    return found == m_byNumber.end() ? nullptr : &m_types[found->second];
}

int32_t EntityTypes::holsterSlot(const std::string& slotName) {
    static constexpr const char* kSlots[] = {"BACK", "BELT_RIGHT", "BELT_LEFT", "BELT_REAR", "SPECIAL"};
    // Slots are numbered from 1 in kSlots order, so "belt_left" gives 3. A result of 0 means no
    // match, which includes an empty name.
    for (int32_t slot = 0; slot < 5; ++slot)
        if (Assets::iequals(slotName, kSlots[slot]))
            return slot + 1;
    return 0;
}

} // namespace Game
