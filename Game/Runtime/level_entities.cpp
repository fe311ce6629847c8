#include "Game/Runtime/level_runtime.h"

#include "Game/AI/squad_board.h"
#include "Game/Characters/dff_library.h"
#include "Game/Script/value.h"
#include "Game/World/level_world.h"

#include <cmath>

namespace Game {

// The gunmen's squad board is shared by the hunters of one level: each level starts with a clean one.
LevelRuntime::LevelRuntime() {
    resetSquadBoard();
}
LevelRuntime::~LevelRuntime() = default;

uint32_t LevelRuntime::addEntity(const std::string& name, EntityKind kind, const Math::Vector3& position) {
    EntityRecord record;
    record.name = Script::toLower(name);
    record.kind = kind;
    record.position = position;
    entities.push_back(std::move(record));
    const auto handle = static_cast<uint32_t>(entities.size());
    const std::string& stored = entities.back().name;
    entityIndex[stored] = handle;
    if (started) {
        // After start the new entity's scripts come to life at once; before it, load binds every name
        // in one pass and start runs OnCreate.
        const std::string lower = stored;
        scripts.reviveEntityScripts(lower);
        scripts.bindEntity(lower, handle);
        scripts.startScript(lower, "OnCreate");
    }
    return handle;
}

LevelRuntime::EntityRecord* LevelRuntime::entity(uint32_t handle) {
    if (handle == 0 || handle > entities.size())
        return nullptr;
    return &entities[handle - 1];
}

const LevelRuntime::EntityRecord* LevelRuntime::entity(uint32_t handle) const {
    if (handle == 0 || handle > entities.size())
        return nullptr;
    return &entities[handle - 1];
}

uint32_t LevelRuntime::findEntity(const std::string& name) const {
    if (name.empty())
        return 0; // an entity spawned without a name is never found by it
    const auto found = entityIndex.find(Script::toLower(name));
    return found == entityIndex.end() ? 0 : found->second;
}

const Assets::InstRecord* LevelRuntime::findInstance(int32_t id) const {
    // Level ids run to the world's next id, not its list size: a checkpoint drops instances but keeps
    // the ids of the others, and spawned instances continue after the last id ever given.
    const int32_t count = levelWorld ? levelWorld->nextInstanceId : 0;
    if (id < count) {
        if (!levelWorld)
            return nullptr;
        const auto& list = levelWorld->instances;
        if (id >= 0 && size_t(id) < list.size() && list[size_t(id)].id == id)
            return &list[size_t(id)];
        for (const Assets::InstRecord& instance : list)
            if (instance.id == id)
                return &instance;
        return nullptr;
    }
    const auto index = static_cast<uint32_t>(id - count);
    return index < spawnedInstances.size() ? &spawnedInstances[index] : nullptr;
}

LevelRuntime::Mover* LevelRuntime::taggedInstanceName(uint32_t handle) {
    const EntityRecord* record = entity(handle);
    if (!record)
        return nullptr;
    for (Mover& mover : movers)
        if (mover.name == record->name)
            return &mover;
    return nullptr;
}

namespace {

// The level world's placement: its centre and scale; the identity without a usable world.
struct Placement {
    Math::Vector3 origin;
    float scale = 1.0f;
};

Placement placementOf(const LevelWorld* world) {
    if (!world || !std::isfinite(world->scale) || world->scale == 0.0f)
        return {world ? world->centre : Math::Vector3{}, 1.0f};
    return {world->centre, world->scale};
}

} // namespace

Math::Vector3 LevelRuntime::toWorld(const Math::Vector3& p) const {
    const Placement placement = placementOf(levelWorld);
    return (p - placement.origin) * placement.scale;
}

Math::Vector3 LevelRuntime::toScript(const Math::Vector3& p) const {
    const Placement placement = placementOf(levelWorld);
    const float s = placement.scale;
    return Math::Vector3{p.x / s, p.y / s, p.z / s} + placement.origin;
}

std::optional<Math::Vector3> LevelRuntime::currentPosition(uint32_t handle) const {
    const EntityRecord* record = entity(handle);
    if (!record)
        return std::nullopt;
    if (handle == playerHandle)
        return playerSnapshot.position;
    if (record->hunter)
        return record->hunter->feet();
    return record->position;
}

} // namespace Game
