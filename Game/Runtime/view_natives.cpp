/*
 * Registers script natives on the level's script host for AI sounds, lights, rat count, weather
 * and litter; each handler acts on this runtime and returns nil to the script. Several script
 * names share one handler: the three sound names without "noradar" pass true to triggerAiSound and
 * the two with it pass false. setlightflicker first looks up the entity's light state and does
 * nothing when there is none.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/native_call.h"

#include <algorithm>
#include <iostream>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;

// A number argument cut to its low 32 bits.
int32_t int32Argument(const Value& value) {
    return int32_t(intArg(value));
}

} // namespace

void LevelRuntime::bindViewNatives() {
    for (const char* name : {"aitriggersound", "aitriggersoundknownlocation", "aitriggersoundlocationknown"})
        scripts.registerNative(name, [this](NativeCall& call) {
            triggerAiSound(call, true);
            return Value::nil();
        });
    for (const char* name : {"aitriggersoundnoradar", "aitriggersoundknownlocationnoradar"})
        scripts.registerNative(name, [this](NativeCall& call) {
            triggerAiSound(call, false);
            return Value::nil();
        });
    scripts.registerNative("switchlighton", [this](NativeCall& call) {
        switchLight(call, true);
        return Value::nil();
    });
    scripts.registerNative("switchlightoff", [this](NativeCall& call) {
        switchLight(call, false);
        return Value::nil();
    });
    scripts.registerNative("setlightflicker", [this](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        LightState* state = lightState(handle);
        if (!state)
            return Value::nil();
        // A handle without light state has already returned nil, so the later arguments are read
        // only for a light.
        const int32_t duration = int32Argument(call.arg(1));
        // The phases are whole milliseconds, like the duration.
        state->setFlicker(duration, float(int32Argument(call.arg(2))), float(int32Argument(call.arg(3))),
                          boolArg(call.arg(4)));
        // The log line is written only with aiLog set, and it names the entity through the same
        // handle that had light state.
        if (aiLog)
            std::cerr << "[light] " << entity(handle)->name << " flickers " << duration << " ms\n";
        return Value::nil();
    });
    scripts.registerNative("setmaxnumberofrats", [this](NativeCall& call) {
        // The count is clamped in 64 bits before narrowing, so 40 becomes 16 and -3 becomes 0
        // instead of wrapping.
        maxRats = static_cast<int32_t>(std::clamp<int64_t>(intArg(call.arg(0)), 0, 16));
        return Value::nil();
    });
    scripts.registerNative("forceweathertype", [this](NativeCall& call) {
        forceWeather(int32Argument(call.arg(0)));
        return Value::nil();
    });
    scripts.registerNative("switchlitteron", [this](NativeCall& call) {
        // The flag comes from the first argument, so despite the "on" in the name a false argument
        // turns litter off.
        litter = boolArg(call.arg(0));
        return Value::nil();
    });
}

} // namespace Game
