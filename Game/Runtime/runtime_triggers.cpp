/*
 * Each frame this moves triggers along with their attached entities and tests them against the
 * player. Triggers with a class mask are also tested against hunters and items. Entering or
 * leaving then starts the trigger's OnEnterTrigger or OnLeaveTrigger script. createTrigger ties a
 * new trigger to an entity handle, reusing an entity that already has the trigger's name, and
 * refuses triggers past kMaxTriggers. The three script natives build sphere, line and box triggers
 * from world-converted arguments and return the entity handle.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Runtime/trigger.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <iostream>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

} // namespace

void LevelRuntime::updateTriggers(const PlayerSnapshot& snapshot) {
    // Declared outside the loop so one buffer is reused; each masked trigger clears it before
    // collecting.
    std::vector<TriggerEntry> collected;
    for (Trigger& trigger : triggers) {
        if (trigger.disabled)
            continue;
        // A trigger attached to an entity has its `a` point moved to that entity's position plus
        // the offset; when the entity has no current position, the trigger stays where it was.
        if (trigger.attachedEntity != 0)
            if (std::optional<Math::Vector3> followed = currentPosition(trigger.attachedEntity))
                trigger.a = *followed + trigger.attachOffset;

        // Tested after the move above, so the player test uses the followed position.
        const bool playerInside = triggerContains(trigger, snapshot.position);

        if (trigger.classMask != 0) {
            collected.clear();
            for (const std::unique_ptr<Hunter>& hunter : hunters) {
                if (hunter->removed)
                    continue;
                // A dead hunter counts only under kTriggerDeadHunters and a living one only under
                // kTriggerLivingHunters, so a mask with one of the bits picks hunters in that
                // state alone; removed hunters never count.
                const uint32_t bit =
                    hunter->state == HunterState::Dead ? kTriggerDeadHunters : kTriggerLivingHunters;
                if ((trigger.classMask & bit) != 0 && triggerContains(trigger, hunter->feet()))
                    collected.push_back({hunter->name, kTriggerHunterClass});
            }
            if ((trigger.classMask & (kTriggerItems | kTriggerWeapons)) != 0)
                collectTriggerItems(trigger, collected);
            // The entered list logged and checked below is read only after this call, so it
            // reflects this frame's collection.
            renewTriggerLists(trigger, collected);
            if (aiLog)
                for (const TriggerEntry& entry : trigger.entered)
                    std::cerr << "[trigger] " << entry.name << " (class " << entry.classCode << ") enters "
                              << trigger.name << "\n";
        }

        updatePlayerInTrigger(trigger, playerInside);
        // savePointActivated latches, so a save point records its activation clock only on the
        // player's first entry.
        if (trigger.playerEntered && trigger.isSavePoint && !trigger.savePointActivated) {
            trigger.savePointActivated = true;
            trigger.activationTime = clock;
        }

        // An unmasked trigger starts scripts only on player transitions; a masked one also starts
        // them when any collected entity entered or left. Both scripts can start in the same
        // frame.
        const bool masked = trigger.classMask != 0;
        if (trigger.playerEntered || (masked && !trigger.entered.empty()))
            scripts.startScript(trigger.name, "OnEnterTrigger");
        if (trigger.playerLeft || (masked && !trigger.left.empty()))
            scripts.startScript(trigger.name, "OnLeaveTrigger");
    }
}

// findEntity returns 0 when no entity has the name. At the cap, the trigger is dropped and the
// existing handle, possibly 0, is returned; the message prints only once.
uint32_t LevelRuntime::createTrigger(Trigger trigger, const Math::Vector3& entityPosition) {
    uint32_t handle = findEntity(trigger.name);
    if (triggers.size() >= kMaxTriggers) {
        if (!triggerCapReported)
            std::cerr << "runtime: " << triggers.size() << " triggers exist; " << trigger.name
                      << " and further triggers are refused\n";
        triggerCapReported = true;
        return handle;
    }
    if (handle == 0)
        handle = addEntity(trigger.name, EntityKind::Trigger, entityPosition);
    // Handles are 1-based indexes into entities. triggerIndex is set before push_back, so size()
    // is the index the trigger is about to take.
    entities[handle - 1].triggerIndex = static_cast<int32_t>(triggers.size());
    triggers.push_back(std::move(trigger));
    scripts.bindEntity(entities[handle - 1].name, handle);
    return handle;
}

void LevelRuntime::bindTriggerNatives() {
    scripts.registerNative("createspheretrigger", [this](NativeCall& call) {
        const Math::Vector3 centre = toWorld(vectorArg(call.arg(0)));
        const float radius = static_cast<float>(realArg(call.arg(1)));
        // The third argument names the trigger; a sphere's entity sits at its centre.
        return Value::fromEntity(createTrigger(makeSphereTrigger(call.argName(2), centre, radius), centre));
    });
    scripts.registerNative("createlinetrigger", [this](NativeCall& call) {
        const Math::Vector3 start = toWorld(vectorArg(call.arg(0)));
        const Math::Vector3 end = toWorld(vectorArg(call.arg(1)));
        // A line trigger's entity is placed at its start point.
        return Value::fromEntity(createTrigger(makeLineTrigger(call.argName(2), start, end), start));
    });
    scripts.registerNative("createboxtrigger", [this](NativeCall& call) {
        const Math::Vector3 corner = toWorld(vectorArg(call.arg(0)));
        const Math::Vector3 opposite = toWorld(vectorArg(call.arg(1)));
        // A box trigger's entity sits at the midpoint of its corners; for example, (0,0,0) and
        // (4,2,6) give (2,1,3).
        return Value::fromEntity(
            createTrigger(makeBoxTrigger(call.argName(2), corner, opposite), (corner + opposite) * 0.5f));
    });
}

} // namespace Game
