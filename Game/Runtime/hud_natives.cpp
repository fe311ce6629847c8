// The level script's HUD switches and the hand-held camera's video effects.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;

constexpr uint32_t kStatusIconBit = 2;

// Sets or clears the mask's bits; scripts reach only the low eight bits.
void applyMask(uint32_t& flags, const NativeCall& call) {
    const auto mask = static_cast<uint32_t>(intArg(call.arg(0))) & 0xFFu;
    if (boolArg(call.arg(1)))
        flags |= mask;
    else
        flags &= ~mask;
}

} // namespace

void LevelRuntime::bindHudNatives() {
    scripts.registerNative("drawhud", [this](NativeCall& call) {
        hudDrawn = boolArg(call.arg(0));
        return Value::nil();
    });
    scripts.registerNative("sethudflag", [this](NativeCall& call) {
        hudFlags = static_cast<uint32_t>(intArg(call.arg(0))) & 0xFFu;
        return Value::nil();
    });
    scripts.registerNative("togglehudflag", [this](NativeCall& call) {
        applyMask(hudFlags, call);
        return Value::nil();
    });
    scripts.registerNative("hudtoggleflashflags", [this](NativeCall& call) {
        applyMask(hudFlashFlags, call);
        return Value::nil();
    });
    scripts.registerNative("setplayerstatusflash", [this](NativeCall& call) {
        if (boolArg(call.arg(0)))
            hudFlashFlags |= kStatusIconBit;
        else
            hudFlashFlags &= ~kStatusIconBit;
        return Value::nil();
    });
    // The hand-held camera's wobble: its switch, and one set of values for both axis groups.
    scripts.registerNative("handcamsetactive", [this](NativeCall& call) {
        handCamActive = boolArg(call.arg(0));
        return Value::nil();
    });
    scripts.registerNative("handcamsetall", [this](NativeCall& call) {
        handCamRollShake = {
            static_cast<int32_t>(intArg(call.arg(0))), static_cast<float>(realArg(call.arg(1))),
            static_cast<float>(realArg(call.arg(2))), static_cast<float>(realArg(call.arg(3)))};
        handCamAimShake = handCamRollShake;
        return Value::nil();
    });
    // The camcorder overlay's switches, in the order of `handCamOverlays`.
    const char* const effects[] = {"handcamsetvideoeffecttimecode", "handcamsetvideoeffectrecorddot",
                                   "handcamsetvideoeffectfuzz", "handcamsetvideoeffectscrollbar"};
    for (size_t i = 0; i < 4; ++i)
        scripts.registerNative(effects[i], [this, i](NativeCall& call) {
            handCamOverlays[i] = boolArg(call.arg(0));
            return Value::nil();
        });
}

} // namespace Game
