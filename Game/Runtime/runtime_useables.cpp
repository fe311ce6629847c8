/*
 * This code loads useables and ladders from the level world and picks the useable nearest a
 * position and heading. Starting a use sets its clip, heading, object animation and delay timer.
 * updateUseables counts those timers down; when one runs out it calls completeUse and starts the
 * useable's scripts. Script natives set and read a useable's state, enable it, or let a hunter use
 * it at once. State 1 means on, and the setters store 1 or 2.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Objects/ladders.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"
#include "Game/World/collision_world.h"

#include <cmath>
#include <iostream>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

// Only state 1 reads as "on"; 2 and any other value read as "off".
const char* stateName(int32_t state) {
    return state == 1 ? "on" : "off";
}

} // namespace

void LevelRuntime::loadUseables(const Assets::RecordFile& entityTypeRecords) {
    // Without a level world, the list is left as it was.
    if (!levelWorld)
        return;
    useables = buildUseables(*levelWorld, entityTypeRecords);
    if (!useables.empty())
        std::cerr << "runtime: useables " << useables.size() << "\n";
}

void LevelRuntime::loadLadders(const Assets::RecordFile& entityTypeRecords) {
    if (!levelWorld)
        return;
    // Ladders get a raycast callback; with no collision world it reports no hit.
    ladders = buildLadders(*levelWorld, entityTypeRecords,
                           [this](const Math::Vector3& from, const Math::Vector3& to) {
                               return collision ? collision->raycast(from, to) : std::nullopt;
                           });
}

LevelRuntime::Useable* LevelRuntime::nearestUseable(const Math::Vector3& position, float yaw) {
    // Removed instances and the held item are passed through, so the free function can take them
    // into account when choosing.
    return Game::nearestUseable(useables, position, yaw, removedInstances, heldItem);
}

bool LevelRuntime::useableInReach(const Math::Vector3& position, float yaw, bool gasCan) {
    const Useable* useable = nearestUseable(position, yaw);
    // In gas-can mode the nearest useable counts only if it takes a gas can; there is no fallback
    // to a farther one.
    return useable && (!gasCan || takesGasCan(*useable));
}

std::optional<UseAction> LevelRuntime::useNearest(const Math::Vector3& position, float yaw, bool gasCanMode) {
    Useable* u = nearestUseable(position, yaw);
    if (!u)
        return std::nullopt;
    UseAction action;
    // A useable with no use items is refused in gas-can mode. One with items needs takesGasCan in
    // that mode. Outside gas-can mode, items are not checked here.
    if (u->useItems.empty()) {
        if (gasCanMode)
            return std::nullopt;
    } else if (gasCanMode) {
        if (!takesGasCan(*u))
            return std::nullopt;
        action.collectableAnim = u->collectableAnim;
    }

    // A two-state useable that is on (state 1) plays its off clip and off animation; any other
    // state plays the on pair.
    const bool offUse = u->twoState && u->state == 1;
    action.clip = offUse ? useableOffClip(u->useableClass) : useableOnClip(u->useableClass);

    action.heading = yaw;
    const float dx = u->position.x - position.x;
    const float dz = u->position.z - position.z;
    // mustAlign turns the user to face the useable; the 1e-4 squared distance (0.01 units) avoids
    // a meaningless direction when standing on it. A useable 2 units toward -x gives atan2(2, 0) =
    // pi/2.
    if (u->mustAlign && dx * dx + dz * dz > 1e-4f)
        action.heading = std::atan2(-dx, -dz);

    // Timer values below 0 mean idle. A Searchable gets 0, so it completes on the next
    // updateUseables; others wait useDelay seconds.
    u->timer = u->useableClass == static_cast<int32_t>(UseableClass::Searchable) ? 0.0f : u->useDelay;

    // The off animation falls back to the use animation when empty.
    const std::string& animation = offUse && !u->offAnim.empty() ? u->offAnim : u->useAnim;
    if (!animation.empty())
        if (const Assets::InstRecord* instance = findInstance(u->instanceId)) {
            // The instance is marked animated only when its record is found.
            animatedInstances.insert(u->instanceId);
            objectAnimations.push_back({instance, u->position, animation, false});
        }

    std::cerr << "[runtime] using " << u->name;
    if (!action.clip.empty())
        std::cerr << " (" << action.clip << ")";
    std::cerr << "\n";
    return action;
}

void LevelRuntime::updateUseables(float dt) {
    for (Useable& u : useables) {
        if (u.timer < 0.0f)
            continue;
        // A timer completes on the frame where dt reaches it: with timer 0.05 and dt 0.1, the use
        // completes now rather than going negative.
        if (u.timer - dt > 0.0f) {
            u.timer -= dt;
            continue;
        }
        // Set to -1 before completing so the useable returns to idle and fires once.
        u.timer = -1.0f;
        completeUse(u);
        scripts.startScript(u.name, "OnUseableUsed");
        // A player's use starts both scripts; the hunter native below starts only OnUseableUsed.
        scripts.startScript(u.name, "OnUseByPlayer");
        std::cerr << "[runtime] " << u.name << " used: " << stateName(u.state) << "\n";
    }
}

LevelRuntime::Useable* LevelRuntime::findUseable(const EntityRecord& record) {
    // The record name is lowered before comparing, so it matches only useable names held in lower
    // case.
    const std::string name = Script::toLower(record.name);
    for (Useable& u : useables)
        if (u.name == name)
            return &u;
    return nullptr;
}

void LevelRuntime::bindUseableNatives() {
    // Resolves a script argument to a useable, or null when the entity or the useable is missing;
    // every native then does nothing, or reports 0.
    const auto useableArgument = [this](const Value& argument) -> Useable* {
        const EntityRecord* record = entity(entityArgument(argument));
        return record ? findUseable(*record) : nullptr;
    };
    // Both script names bind the same setter.
    for (const char* name : {"setswitchstate", "useablesetstate"})
        scripts.registerNative(name, [useableArgument](NativeCall& call) {
            if (Useable* u = useableArgument(call.arg(0)))
                u->state = intArg(call.arg(1)) == 1 ? 1 : 2;
            return Value::nil();
        });
    scripts.registerNative("getswitchstate", [useableArgument](NativeCall& call) {
        const Useable* u = useableArgument(call.arg(0));
        // Reports 1 only for an on useable; unknown ones report 0.
        return Value::fromInteger(u && u->state == 1 ? 1 : 0);
    });
    scripts.registerNative("enableuseable", [useableArgument](NativeCall& call) {
        if (Useable* u = useableArgument(call.arg(0)))
            u->enabled = boolArg(call.arg(1));
        return Value::nil();
    });
    scripts.registerNative("hunteruseswitch", [this, useableArgument](NativeCall& call) {
        // The useable comes from the second argument. It completes immediately, with no delay
        // timer or animation.
        if (Useable* u = useableArgument(call.arg(1))) {
            completeUse(*u);
            scripts.startScript(u->name, "OnUseableUsed");
            std::cerr << "[runtime] a hunter uses " << u->name << "\n";
        }
        return Value::nil();
    });
}

} // namespace Game
