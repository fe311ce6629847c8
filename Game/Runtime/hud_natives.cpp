// The level script's HUD switches, game text, goals, timer, counter, placeholder captions and radar
// marks, and the hand-held camera's video effects.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;

// Bit 2 of hudFlashFlags is set and cleared by setplayerstatusflash. It lies within the low eight
// bits, so hudtoggleflashflags can change it too.
constexpr uint32_t kStatusIconBit = 2;

// Sets or clears the mask's bits; scripts reach only the low eight bits.
void applyMask(uint32_t& flags, const NativeCall& call) {
    // A mask of 0x1FF touches only 0xFF, and -1 becomes 0xFF.
    const auto mask = static_cast<uint32_t>(intArg(call.arg(0))) & 0xFFu;
    if (boolArg(call.arg(1)))
        flags |= mask;
    else
        flags &= ~mask;
}

// The text of an argument exactly as passed; empty for every kind that is not a string.
// minutes × 60 + seconds, held at the ends of the 64-bit range instead of overflowing.
int64_t timerTotal(int64_t minutes, int64_t seconds) {
    // (2, 30) gives 150. On overflow, the sign of the operand being multiplied or added picks the
    // end: huge positive minutes give the maximum, huge negative minutes the minimum.
    int64_t product = 0;
    int64_t sum = 0;
    if (__builtin_mul_overflow(minutes, int64_t(60), &product))
        return minutes < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    if (__builtin_add_overflow(product, seconds, &sum))
        return seconds < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return sum;
}

} // namespace

// The game text, timer and radar groups are registered before the HUD switches below.
void LevelRuntime::bindHudNatives() {
    bindGameTextNatives();
    bindTimerNatives();
    bindRadarNatives();
    scripts.registerNative("drawhud", [this](NativeCall& call) {
        hudDrawn = boolArg(call.arg(0));
        return Value::nil();
    });
    scripts.registerNative("sethudflag", [this](NativeCall& call) {
        // This replaces all eight flags at once, whereas togglehudflag changes only the masked
        // bits.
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
    // Only bit 2 of the flash flags changes; the others are kept.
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
        // The arguments follow HandCamShake's field order: kickChance, brakeFactor, kickSize,
        // acceleration. They are not range-checked.
        handCamRollShake = {
            static_cast<int32_t>(intArg(call.arg(0))), static_cast<float>(realArg(call.arg(1))),
            static_cast<float>(realArg(call.arg(2))), static_cast<float>(realArg(call.arg(3)))};
        handCamAimShake = handCamRollShake;
        return Value::nil();
    });
    // The camcorder overlay's switches, in the order of `handCamOverlays`.
    const char* const effects[] = {"handcamsetvideoeffecttimecode", "handcamsetvideoeffectrecorddot",
                                   "handcamsetvideoeffectfuzz", "handcamsetvideoeffectscrollbar"};
    // Each lambda captures its own index by value, so each name writes one slot. The count 4 must
    // match both the names array and handCamOverlays.
    for (size_t i = 0; i < 4; ++i)
        scripts.registerNative(effects[i], [this, i](NativeCall& call) {
            handCamOverlays[i] = boolArg(call.arg(0));
            return Value::nil();
        });
}

void LevelRuntime::bindGameTextNatives() {
    // The lambdas hold a reference to the member, so they stay valid only as long as this runtime.
    ScreenMessages& m = screenMessages;
    scripts.registerNative("displaygametext", [this](NativeCall& call) {
        const std::string key = textArg(call.arg(0));
        std::cerr << "[script] game text '" << key << "'\n";
        screenMessages.showGameText(key);
        return Value::nil();
    });
    scripts.registerNative("isgametextdisplaying",
                           [&m](NativeCall&) { return Value::fromBoolean(m.messageTimeLeft > 0.0f); });
    scripts.registerNative("killgametext", [&m](NativeCall&) {
        m.messageTimeLeft = 0.0f;
        return Value::nil();
    });
    scripts.registerNative("setgametextdisplaytime", [&m](NativeCall& call) {
        // Milliseconds to seconds: 2500 gives 2.5 s. The next native stores the same field the
        // same way.
        m.displayTime = float(intArg(call.arg(0))) * 0.001f;
        return Value::nil();
    });
    scripts.registerNative("setgametextttypedisplaytime", [&m](NativeCall& call) {
        m.displayTime = float(intArg(call.arg(0))) / 1000.0f;
        return Value::nil();
    });
    scripts.registerNative("setgametextboxposition", [&m](NativeCall& call) {
        m.boxX = float(realArg(call.arg(0)));
        m.boxY = float(realArg(call.arg(1)));
        return Value::nil();
    });
    scripts.registerNative("setgametextboxsize", [&m](NativeCall& call) {
        m.boxWidth = float(realArg(call.arg(0)));
        m.boxMaxHeight = float(realArg(call.arg(1)));
        return Value::nil();
    });
    scripts.registerNative("setgametextteletype", [&m](NativeCall& call) {
        m.teletype = boolArg(call.arg(0));
        return Value::nil();
    });
    scripts.registerNative("killsubtitletext", [&m](NativeCall&) {
        // This clears messageRemaining and leaves messageTimeLeft, so isgametextdisplaying is not
        // affected.
        m.messageRemaining = 0.0f;
        return Value::nil();
    });
    scripts.registerNative("setlevelgoal", [&m](NativeCall& call) {
        m.addGoal(textArg(call.arg(0)));
        return Value::nil();
    });
    scripts.registerNative("clearlevelgoal", [&m](NativeCall& call) {
        m.removeGoal(textArg(call.arg(0)));
        return Value::nil();
    });
    const auto placeholder = [this](NativeCall& call) {
        // The result is 1 only when subtitles are on and show accepts the text. With subtitles
        // off, show is never called.
        const bool shown = subtitlesOn && screenMessages.show(textArg(call.arg(0)), captionTime);
        return Value::fromInteger(shown ? 1 : 0);
    };
    scripts.registerNative("playdirectorspeechplaceholder", placeholder);
    scripts.registerNative("playhunterspeechplaceholder", placeholder);
}

void LevelRuntime::bindTimerNatives() {
    scripts.registerNative("settimer", [this](NativeCall& call) {
        // This converts to float and clears the ended flag, but does not start or stop the timer.
        // (1, 90) gives 150 s.
        timerSeconds = float(timerTotal(intArg(call.arg(0)), intArg(call.arg(1))));
        timerEnded = false;
        return Value::nil();
    });
    scripts.registerNative("starttimer", [this](NativeCall&) {
        // With no time left (0 or negative), the timer stops, even if it was running.
        timerRunning = timerSeconds > 0.0f;
        return Value::nil();
    });
    scripts.registerNative("stoptimer", [this](NativeCall&) {
        timerRunning = false;
        return Value::nil();
    });
    scripts.registerNative("showtimer", [this](NativeCall&) {
        timerShown = true;
        return Value::nil();
    });
    scripts.registerNative("hidetimer", [this](NativeCall&) {
        timerShown = false;
        return Value::nil();
    });
    scripts.registerNative("hastimerended", [this](NativeCall&) { return Value::fromBoolean(timerEnded); });
    scripts.registerNative("setcounter", [this](NativeCall& call) {
        counterValue = intArg(call.arg(0));
        return Value::nil();
    });
    scripts.registerNative("incrementcounter", [this](NativeCall&) {
        // The counter stops at the largest 64-bit value rather than wrapping.
        if (counterValue < std::numeric_limits<int64_t>::max())
            ++counterValue;
        return Value::nil();
    });
    scripts.registerNative("showcounter", [this](NativeCall&) {
        counterShown = true;
        return Value::nil();
    });
}

} // namespace Game
