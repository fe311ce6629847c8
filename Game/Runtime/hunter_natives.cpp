// The hunter natives whose bodies belong to the runtime: skins, dropped ammunition, mutilation and
// killing.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Objects/door_removal.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <climits>
#include <iostream>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

// A number argument clamped to int32.
} // namespace

void LevelRuntime::bindHunterNatives() {
    // One body serves three native names. A hunter with no recorded body model gets an empty model
    // name, and the variant comes from the second argument.
    const auto skin = [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (record && record->hunter) {
            auto model = hunterModels.find(record->hunter);
            setHunterSkin(*record->hunter, model != hunterModels.end() ? model->second : std::string(),
                          clampedIntArg(call.arg(1)));
        }
        return Value::nil();
    };
    for (const char* name : {"sethunterskin", "sethunterheadskin", "setpedskintextureid"})
        scripts.registerNative(name, skin);
    // A later call overwrites the count for the same hunter; entities that are not hunters are
    // ignored.
    scripts.registerNative("sethunterdropammo", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (record && record->hunter)
            hunterDropAmmo[record->hunter] = clampedIntArg(call.arg(1));
        return Value::nil();
    });
    scripts.registerNative("mutilatehunter", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        // Already-dead hunters are skipped, so they are neither killed again nor added to
        // mutilatedHunters a second time.
        if (!record || !record->hunter || record->hunter->state == HunterState::Dead)
            return Value::nil();
        Hunter& hunter = *record->hunter;
        hunter.kill(world());
        mutilatedHunters.push_back(&hunter);
        if (aiLog)
            std::cerr << "[script] MutilateHunter " << hunter.name << "\n";
        return Value::nil();
    });
    scripts.registerNative("killentity", [this](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        const EntityRecord* record = entity(handle);
        if (!record)
            return Value::nil();
        // The player is matched by handle or by kind, and only its health is zeroed. Hunters are
        // killed; otherwise a door of that name is removed; failing that, items near the record's
        // position are taken.
        if (handle == playerHandle || record->kind == EntityKind::Player)
            playerHealth = 0.0f;
        else if (record->hunter)
            record->hunter->kill(world());
        else if (!killDoor(doors, record->name))
            takeItemsNear(worldItems, record->position);
        return Value::nil();
    });
}

} // namespace Game
