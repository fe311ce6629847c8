// moveentity: the player by a request the session takes, a hunter dropped onto the floor, an object with
// its meshes, light and collision.
#include "Game/Runtime/level_runtime.h"

#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Math/matrix4.h"
#include "Renderer/light.h"

namespace Game {

namespace {

constexpr float kDropStep = 0.25f;
constexpr int kDropTests = 40;

} // namespace

float LevelRuntime::dropHeight(const Math::Vector3& target) const {
    // Without a collision world every probe misses, as over a hole.
    const float radius = collision ? collision->playerSphereRadius() : 0.0f;
    const float start = target.y + radius;
    for (int k = 0; k < kDropTests; ++k) {
        // Each probe starts from the unpushed height, so the answer stays on the 0.25 m lattice. The
        // sphere's own contact decides: moveSphere's step onto a floor would stand a body on it from
        // more than a metre above.
        Math::Vector3 probe{target.x, start - kDropStep * float(k), target.z};
        Math::Vector3 still;
        if (collision && collision->pushSphereOut(probe, still))
            return start - kDropStep * float(k) - radius;
    }
    return start - kDropStep * float(kDropTests) - radius;
}

void LevelRuntime::teleportEntity(uint32_t handle, const Math::Vector3& target) {
    EntityRecord* record = entity(handle);
    if (!record)
        return;
    if (handle == playerHandle) {
        playerTeleport.set(target);
        return;
    }
    if (Hunter* hunter = record->hunter) {
        const float floor = dropHeight(target);
        hunter->position = {target.x, floor + hunter->groundOffset, target.z};
        record->position = {target.x, floor, target.z};
        return;
    }
    if (record->kind != EntityKind::Object || record->instanceId < 0 || taggedInstanceName(handle))
        return;
    const Assets::InstRecord* instance = findInstance(record->instanceId);
    if (!instance)
        return;
    // The placed position in engine axes; each move replaces the translation of the one before.
    const auto& p = instance->position;
    const Math::Vector3 placed = toWorld({p[0], p[2], -p[1]});
    const Math::Vector3 move = target - placed;
    placeObject(*record, Math::Matrix4::translation(move), target);
    if (collision)
        collision->moveProp(record->instanceId, move);
    if (levelWorld)
        if (LevelWorld::LightRecord* light = levelWorld->findLight(record->instanceId); light && light->light)
            light->light->position = light->basePosition + move;
}

} // namespace Game
