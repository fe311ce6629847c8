// The trigger natives that change a trigger's shape and class mask and read what its latest update
// found inside.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <algorithm>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;

constexpr float kSmallestRadius = 0.2f;

// The entries of the list with the class code.
int64_t countOfClass(const std::vector<TriggerEntry>& list, int64_t classCode) {
    return std::count_if(list.begin(), list.end(),
                         [classCode](const TriggerEntry& entry) { return entry.classCode == classCode; });
}

bool holdsName(const std::vector<TriggerEntry>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(),
                       [&name](const TriggerEntry& entry) { return entry.name == name; });
}

} // namespace

void LevelRuntime::bindTriggerQueryNatives() {
    // The trigger the first argument designates: the entry of its entity's trigger index, or none.
    const auto triggerOf = [this](const Value& argument) -> Trigger* {
        const EntityRecord* record = entity(entityArgument(argument));
        if (!record || record->triggerIndex < 0 || size_t(record->triggerIndex) >= triggers.size())
            return nullptr;
        return &triggers[size_t(record->triggerIndex)];
    };
    // insidetrigger, enteredtrigger and lefttrigger: the player's flag for the player, else the name in
    // the list. Only a non-zero handle can be the player's: without a player record the handle is 0,
    // which an unresolved argument also gives.
    const auto membership = [this, triggerOf](const char* name, bool Trigger::*playerFlag,
                                              std::vector<TriggerEntry> Trigger::*list) {
        scripts.registerNative(name, [this, triggerOf, playerFlag, list](NativeCall& call) {
            const Trigger* trigger = triggerOf(call.arg(0));
            if (!trigger)
                return Value::fromBoolean(false);
            const uint32_t handle = entityArgument(call.arg(1));
            if (handle != 0 && handle == playerHandle)
                return Value::fromBoolean(trigger->*playerFlag);
            const EntityRecord* record = entity(handle);
            return Value::fromBoolean(record && holdsName(trigger->*list, record->name));
        });
    };
    membership("insidetrigger", &Trigger::playerInside, &Trigger::inside);
    membership("enteredtrigger", &Trigger::playerEntered, &Trigger::entered);
    membership("lefttrigger", &Trigger::playerLeft, &Trigger::left);

    // A box stays a box (its flag is tested first); a line band becomes a sphere around its first point
    // with the band's half-width.
    scripts.registerNative("settriggertype", [triggerOf](NativeCall& call) {
        if (Trigger* trigger = triggerOf(call.arg(0)))
            trigger->sphere = true;
        return Value::nil();
    });
    scripts.registerNative("settriggerradius", [triggerOf](NativeCall& call) {
        if (Trigger* trigger = triggerOf(call.arg(0))) {
            const auto radius = static_cast<float>(realArg(call.arg(1)));
            trigger->radius = radius > kSmallestRadius ? radius : kSmallestRadius;
        }
        return Value::nil();
    });
    scripts.registerNative("triggeraddentityclass", [triggerOf](NativeCall& call) {
        if (Trigger* trigger = triggerOf(call.arg(0)))
            trigger->classMask |= static_cast<uint32_t>(intArg(call.arg(1)));
        return Value::nil();
    });
    scripts.registerNative("enteredtriggertype", [triggerOf](NativeCall& call) {
        const Trigger* trigger = triggerOf(call.arg(0));
        return Value::fromBoolean(trigger && countOfClass(trigger->entered, intArg(call.arg(1))) > 0);
    });
    scripts.registerNative("insidetriggertype", [triggerOf](NativeCall& call) {
        const Trigger* trigger = triggerOf(call.arg(0));
        const int64_t classCode = intArg(call.arg(1));
        return Value::fromBoolean(trigger && countOfClass(trigger->entered, classCode) +
                                                     countOfClass(trigger->inside, classCode) >
                                                 0);
    });
    scripts.registerNative("getnumberoftypesinsidetrigger", [triggerOf](NativeCall& call) {
        const Trigger* trigger = triggerOf(call.arg(0));
        const int64_t classCode = intArg(call.arg(1));
        if (!trigger)
            return Value::fromInteger(0);
        return Value::fromInteger(countOfClass(trigger->entered, classCode) +
                                  countOfClass(trigger->inside, classCode));
    });
    // The n-th entry of the class, counting from 1 through the stayed list and then the entered list.
    scripts.registerNative("getnameoftypeintriggerfromindex", [triggerOf](NativeCall& call) {
        const Trigger* trigger = triggerOf(call.arg(0));
        const int64_t classCode = intArg(call.arg(1));
        int64_t index = intArg(call.arg(2));
        if (!trigger || index < 1)
            return Value::fromString("");
        for (const std::vector<TriggerEntry>* list : {&trigger->inside, &trigger->entered})
            for (const TriggerEntry& entry : *list)
                if (entry.classCode == classCode && --index == 0)
                    return Value::fromString(entry.name);
        return Value::fromString("");
    });
}

} // namespace Game
