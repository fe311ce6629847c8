/*
 * Advances the level's movers each frame and copies each moved offset into the collision world and
 * into the mover's entity record. It also fades the gas-can halos by distance, places an
 * instance's level meshes by a given transform, and registers the script natives that drive
 * movers. Each native finds its mover through taggedInstanceName on the script's entity argument.
 * When that finds no mover, the native does nothing and returns nil.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Objects/halo_fade.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

// A number argument: a real as it is, any other number by its low 32 bits.
float numberArgument(const Value& value) {
    if (value.kind == ValueKind::Real)
        return static_cast<float>(value.real);
    // Only the low 32 bits are kept, read as signed: an integer that intArg reads as 2^32 + 5
    // becomes 5.0f.
    return static_cast<float>(static_cast<int32_t>(intArg(value)));
}

} // namespace

void LevelRuntime::updateMovers(float dt) {
    for (Mover& mover : movers) {
        // When advanceMover returns false, the mover is skipped and neither its collision offset
        // nor its entity position is rewritten.
        if (!advanceMover(mover, dt))
            continue;
        if (collision)
            collision->setObjectOffset(mover.collisionObject, mover.offset);
        // The entity's position is rebuilt as base plus current offset, so it matches the offset
        // just given to the collision object.
        if (EntityRecord* record = entity(findEntity(mover.name)))
            record->position = mover.basePosition + mover.offset;
    }
}

void LevelRuntime::updateGasCanHalos() {
    // Seconds are turned into milliseconds through int64, so the uint32 tick wraps instead of
    // converting a large float straight to unsigned.
    const auto ticks = static_cast<uint32_t>(static_cast<int64_t>(clock * 1000.0f));
    for (GasCanHalo& halo : gasCanHalos) {
        if (!halo.halo)
            continue;
        // Halos of removed instances are hidden each frame and never faded.
        if (removedInstances.contains(halo.instanceId)) {
            halo.halo->visible = false;
            continue;
        }
        distanceFade(*halo.halo, halo.glow, halo.position, cameraPosition, cameraRight, cameraUp, ticks,
                     random);
    }
}

void LevelRuntime::separateActors(const PlayerSnapshot& snapshot) {
    Game::separateActors(hunters, snapshot);
}

void LevelRuntime::placeObject(EntityRecord& record, const Math::Matrix4& transform,
                               const Math::Vector3& position) {
    const Assets::InstRecord* instance = findInstance(record.instanceId);
    if (!instance)
        return;
    if (levelWorld)
        for (Renderer::Mesh* mesh : levelWorld->atomicsOfInstance(*instance))
            mesh->transform = transform;
    // The position is set even without a level world; only a missing instance leaves the record
    // untouched.
    record.position = position;
}

void LevelRuntime::bindObjectNatives() {
    // A mover is named by an entity: a name that resolves to none designates no mover.
    scripts.registerNative("setmoverspeed", [this](NativeCall& call) {
        if (Mover* mover = taggedInstanceName(entityArgument(call.arg(0))))
            setMoverSpeed(*mover, numberArgument(call.arg(1)));
        return Value::nil();
    });
    scripts.registerNative("setmoveridleposition", [this](NativeCall& call) {
        // Anything but a vector reads as the script origin.
        if (Mover* mover = taggedInstanceName(entityArgument(call.arg(0))))
            mover->targetOffset = toWorld(vectorArg(call.arg(1))) - mover->basePosition;
        return Value::nil();
    });
    scripts.registerNative("movemovertoidleposition", [this](NativeCall& call) {
        if (Mover* mover = taggedInstanceName(entityArgument(call.arg(0))))
            sendMover(*mover);
        return Value::nil();
    });
}

} // namespace Game
