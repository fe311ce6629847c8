// Checkpoints: the level's state as one record per placed-instance id plus the script-variable block,
// and the restore of what the level world cannot know (spawned instances, doors, script variables).
#include "Game/Runtime/checkpoint_records.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/Script/value.h"
#include "Game/World/level_world.h"

#include <algorithm>
#include <bit>
#include <numbers>

namespace Game {

int32_t LevelRuntime::worldInstanceCount() const {
    // Ids of the level world run to its next id, not its list size: a checkpoint overlay drops the
    // instances that were gone and keeps the ids of the others.
    return levelWorld ? levelWorld->nextInstanceId : 0;
}

// Gives one record per id. Ids that no visited instance fills keep the "NUL" record from
// emptySaveRecord, and so do instances found gone.
std::vector<SaveRecord> LevelRuntime::worldSnapshot(const Math::Vector3& playerPosition, float playerYaw,
                                                    float health) const {
    // With a next id of 40 and 3 spawned instances, there are 43 records, indices 0 to 42. Spawned
    // instances take the ids past the world's, as restoreEntities assigns them.
    const size_t total = size_t(worldInstanceCount()) + spawnedInstances.size();
    std::vector<SaveRecord> records(total, emptySaveRecord());
    const Math::Vector3 centre = levelWorld ? levelWorld->centre : Math::Vector3{};
    const float scale = levelWorld && levelWorld->scale != 0.0f ? levelWorld->scale : 1.0f;
    // The stored facing is a half turn off from the runtime yaw, so a yaw of π is stored as
    // yawRotation(0).
    const auto turned = [](float yaw) { return saveRotation(yawRotation(yaw - std::numbers::pi_v<float>)); };
    // Converts a live world position back into the instance's own placed coordinates, using the
    // level's centre and scale.
    const auto raw = [&](const Math::Vector3& world) {
        const std::array<float, 3> p = worldToInstance(centre, scale, world);
        return Math::Vector3{p[0], p[1], p[2]};
    };

    const auto visit = [&](const Assets::InstRecord& instance) {
        // Skips ids outside the record range and the "NUL" placeholders that restoreEntities
        // pushes for empty records.
        if (instance.id < 0 || size_t(instance.id) >= total || instance.typeName == "NUL")
            return;
        const int32_t id = instance.id;
        SaveRecord record = recordFromInstance(instance);
        bool gone = false;
        if (instance.className == "Player_Inst") {
            record.position = raw(playerPosition);
            const std::array<float, 4> rotation = turned(playerYaw);
            // The player's live rotation replaces the placed one, and its health word goes into
            // value 0.
            record.values.assign(rotation.begin(), rotation.end());
            setRecordValue(record, 0, healthWord(health));
        } else if (instance.className == "Hunter_Inst") {
            const auto found =
                std::find_if(hunters.begin(), hunters.end(), [&](const std::unique_ptr<Hunter>& h) {
                    return Assets::iequals(h->name, instance.name);
                });
            // A hunter that is missing by case-insensitive name, or is dead, is marked gone, so
            // its id stays "NUL".
            if (found != hunters.end() && (*found)->state != HunterState::Dead) {
                const Hunter& hunter = **found;
                record.position = raw(hunter.feet());
                const std::array<float, 4> rotation = turned(hunter.heading);
                record.values.assign(rotation.begin(), rotation.end());
                setRecordValue(record, 0, healthWord(hunter.health));
            } else {
                gone = true;
            }
        } else if (const auto prop =
                       std::find_if(damageableProps.begin(), damageableProps.end(),
                                    [id](const DamageableProp& p) { return p.instanceId == id; });
                   prop != damageableProps.end()) {
            // A damageable prop saves only its health percent, in value 0.
            setRecordValue(record, 0, prop->healthPercent());
        } else if (instance.className == "Door_Inst") {
            for (const Doors::Door& door : doors.doors)
                if (Assets::iequals(door.name, instance.name)) {
                    gone = door.removed;
                    // The lock flag goes into value 2, which restoreDoors reads back; a removed
                    // door is not saved at all.
                    setRecordValue(record, 2, door.locked ? 1 : 0);
                    break;
                }
        }
        gone = gone || removedInstances.contains(id) ||
               std::any_of(worldItems.begin(), worldItems.end(),
                           [id](const WorldItem& item) { return item.instanceId == id && item.taken; });
        for (const Trigger& trigger : triggers) {
            if (trigger.instanceId != id)
                continue;
            // An activated save point is left out, so it does not come back on restore.
            if (trigger.isSavePoint && trigger.savePointActivated)
                gone = true;
            // An id past the world's count belongs to a spawned trigger. Its record has to carry
            // the radius itself, as float bits in value 1.
            if (id >= worldInstanceCount()) {
                // A re-spawned save point reads its radius back from parameter 1.
                setRecordValue(record, 0, 1);
                setRecordValue(record, 1, std::bit_cast<int32_t>(trigger.radius));
            }
        }
        if (!gone)
            records[size_t(id)] = std::move(record);
    };
    if (levelWorld)
        for (const Assets::InstRecord& instance : levelWorld->instances)
            visit(instance);
    for (const Assets::InstRecord& instance : spawnedInstances)
        visit(instance);
    return records;
}

std::vector<uint8_t> LevelRuntime::scriptStateSnapshot() const {
    // Starts from the level's data block, cut to or zero-padded to 8192 bytes. Each variable then
    // overwrites its own slot. A variable whose slot is rejected keeps the level data bytes there.
    std::vector<uint8_t> block(ScriptStateBlockSize, 0);
    std::copy_n(levelDataBlock.begin(), std::min(levelDataBlock.size(), block.size()), block.begin());
    for (const Assets::QlsFile::Symbol& variable : levelVariables)
        storeScriptSlot(block, variable.offset, scripts.getGlobal(levelScriptName, variable.name));
    return block;
}

size_t LevelRuntime::restoreEntities(const std::vector<SaveRecord>& records) {
    // Every index appends exactly one instance, so each one gets back the id its record is kept under.
    // (Should anything have been spawned already, its ids are skipped rather than taken twice.)
    for (size_t i = size_t(worldInstanceCount()) + spawnedInstances.size(); i < records.size(); ++i) {
        const SaveRecord& record = records[i];
        // A placeholder keeps the index taken, so the next record still lines up with its id.
        if (isEmptySaveRecord(record)) {
            Assets::InstRecord placeholder;
            placeholder.typeName = "NUL";
            placeholder.id = int32_t(i);
            spawnedInstances.push_back(std::move(placeholder));
            continue;
        }
        Assets::InstRecord instance;
        instance.typeName = record.name;
        instance.name = record.subName;
        instance.position = {record.position.x, record.position.y, record.position.z};
        instance.rotation = loadRotation(record.values);
        // Gives one parameter per four bytes; trailing bytes short of four are dropped. For
        // example, 10 bytes give 2 parameters.
        for (size_t v = 0; v < record.bytes.size() / 4; ++v)
            instance.params.push_back(recordValue(record, v));
        spawnEntity(instance);
    }
    // The record count is returned, not the number spawned.
    return records.size();
}

// Only the lock flags are restored. A record holding fewer than three values reads 0, which
// unlocks the door.
void LevelRuntime::restoreDoors(const std::vector<SaveRecord>& records) {
    if (!levelWorld)
        return;
    for (const Assets::InstRecord& instance : levelWorld->instances) {
        if (instance.className != "Door_Inst" || instance.id < 0 || size_t(instance.id) >= records.size())
            continue;
        // The door is looked up by its lowercased instance name.
        if (Doors::Door* door = doors.find(Script::toLower(instance.name)))
            door->locked = recordValue(records[size_t(instance.id)], 2) != 0;
    }
}

void LevelRuntime::restoreScriptState(const std::vector<uint8_t>& block) {
    for (const Assets::QlsFile::Symbol& variable : levelVariables) {
        // The variable's current value supplies the kind that loadScriptSlot reads by. When the
        // read fails, the variable is left unchanged.
        Script::Value value = scripts.getGlobal(levelScriptName, variable.name);
        if (loadScriptSlot(block, variable.offset, value))
            scripts.setGlobal(levelScriptName, variable.name, value);
    }
}

} // namespace Game
