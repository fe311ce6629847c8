#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/engine.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

// Natives the base game's scripts call that have nothing to do here. Each table shares one body.
constexpr std::array kMoverTuning{"setmoveraccel", "setmoveridleposmargin"};
constexpr std::array kEffectAndFrameTuning{
    "seteffectradius",         "seteffectpauselength",  "seteffectpausecycle",      "activateshadows",
    "scripthogprocessorstart", "scripthogprocessorend", "setbasketbrawlspecialflag"};
constexpr std::array kHunterTuning{"aisetidlepatrolstopdirection", "setpeddonotdecay",
                                   "registernonexecutablehunterinlevel"};
constexpr std::array kHunterHabits{"aientitygohomeifidle", "aiguardmodifyshootoutsideradius",
                                   "sethuntertauntprobability"};
constexpr std::array kAreaAndDebug{"aiassociatetwoactiveareaswithplayerarea",
                                   "aiassociatethreeactiveareaswithplayerarea",
                                   "aiassociatefouractiveareaswithplayerarea",
                                   "aisetsubpackfollowthrough",
                                   "aientityspecificspeechanim",
                                   "showtriggers"};
constexpr std::array kAiSwitches{"aiaddplayer", "aientityalwaysenabled", "aisetentityidleoverride",
                                 "aisetentityallowsurprise", "createqvfx_unused"};

// Texts built by stringcat stop growing here, as the script's own string addition refuses longer ones:
// a script that appends a text to itself in a loop must not eat the memory.
constexpr size_t kMaxTextBytes = Script::Engine::kMaxStringBytes;

// A double rounded to single precision as the hardware does, with the overflow made explicit: beyond
// the largest float by half a unit in the last place or more gives an infinity.
float singlePrecision(double value) {
    constexpr double kOverflow = double(FLT_MAX) + 0x1p103;
    if (value >= kOverflow)
        return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow)
        return -std::numeric_limits<float>::infinity();
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

// The nearest 32-bit integer, halves away from zero on the float itself; saturated beyond the range
// (infinities too), NaN 0.
int32_t roundToInt32(float value) {
    if (std::isnan(value))
        return 0;
    const float rounded = std::round(value);
    if (rounded >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (rounded < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

// One value's text as stringcat appends it: strings as they are, integers and booleans in decimal,
// reals in single precision with six decimals; nil, handles and vectors give nothing.
std::string catPiece(const Value& value) {
    switch (value.kind) {
    case ValueKind::String:
        return value.text;
    case ValueKind::Integer:
    case ValueKind::Boolean:
        return std::to_string(value.integer);
    case ValueKind::Real: {
        char text[64];
        const int length = std::snprintf(text, sizeof text, "%f", double(singlePrecision(value.real)));
        return length > 0 ? std::string(text, size_t(length)) : std::string();
    }
    default:
        return {};
    }
}

std::string concatenate(const NativeCall& call) {
    std::string text;
    for (uint64_t i = 1; i < call.argCount && text.size() < kMaxTextBytes; ++i) {
        const std::string piece = catPiece(call.arg(i));
        text.append(piece, 0, kMaxTextBytes - text.size());
    }
    return text;
}

} // namespace

void LevelRuntime::bindValueNatives() {
    const auto noOp = [](NativeCall&) { return Value::nil(); };
    scripts.registerNative("getentity", [this](NativeCall& call) {
        const Value& name = call.arg(0);
        if (name.kind != ValueKind::String)
            return Value::nil();
        const uint32_t handle = findEntity(name.text);
        return handle != 0 ? Value::fromEntity(handle) : Value::nil();
    });
    scripts.registerNative("turnoffphysics", noOp);
    scripts.registerNative("setentityscriptsfromentity", [this](NativeCall& call) {
        const EntityRecord* target = entity(entityArgument(call.arg(1)));
        const std::string targetName = entityNameArgument(call.arg(1));
        const bool copied = scripts.cloneProgram(call.argName(0), targetName);
        // The copies address the target entity only once its name is bound to its handle again.
        if (copied && target)
            scripts.bindEntity(targetName, findEntity(targetName));
        return Value::fromBoolean(copied);
    });
    scripts.registerNative("getdifficultylevel",
                           [this](NativeCall&) { return Value::fromInteger(difficulty); });
    scripts.registerNative("getplayerlevelrestarts", [](NativeCall&) { return Value::fromInteger(0); });
    scripts.registerNative("thislevelbeencompletedalready",
                           [](NativeCall&) { return Value::fromBoolean(false); });
    scripts.registerNative("setnumberofkillablehuntersinlevel", [this](NativeCall& call) {
        killableHunterCount = static_cast<int32_t>(static_cast<uint32_t>(intArg(call.arg(0))));
        killableHunterBonusCount = static_cast<int32_t>(static_cast<uint32_t>(intArg(call.arg(1))));
        return Value::nil();
    });
    scripts.registerNative("setlevelcompleted", [this](NativeCall&) {
        std::cerr << "[script] level completed\n";
        levelCompleted = true;
        return Value::nil();
    });
    for (const char* name : kMoverTuning)
        scripts.registerNative(name, noOp);
    scripts.registerNative("integertostring", [](NativeCall& call) {
        call.setArg(0, Value::fromString(std::to_string(intArg(call.arg(1)))));
        return Value::nil();
    });
    scripts.registerNative("stringcat", [](NativeCall& call) {
        Value text = Value::fromString(concatenate(call));
        call.setArg(0, text);
        return text;
    });
    // Stops the script's running tasks; its handler still starts on later events.
    scripts.registerNative("killscript", [this](NativeCall& call) {
        scripts.removeScript(call.argName(0), call.argName(1));
        return Value::nil();
    });
    scripts.registerNative("round", [](NativeCall& call) {
        return Value::fromInteger(roundToInt32(singlePrecision(realArg(call.arg(0)))));
    });
    scripts.registerNative("subtractvectors", [](NativeCall& call) {
        call.setArg(0, Value::fromVector(vectorArg(call.arg(1)) - vectorArg(call.arg(2))));
        return Value::nil();
    });
    for (const char* name : kEffectAndFrameTuning)
        scripts.registerNative(name, noOp);
    for (const char* name : kHunterTuning)
        scripts.registerNative(name, noOp);
    for (const char* name : kHunterHabits)
        scripts.registerNative(name, noOp);
    scripts.registerNative("killthisscript", [](NativeCall& call) {
        call.stopTask();
        return Value::nil();
    });
    scripts.registerNative("setlevelfailed", [this](NativeCall&) {
        levelFailed = true;
        return Value::nil();
    });
    // Marks the script removed (its handler no longer starts for the entity) and stops its tasks.
    scripts.registerNative("removescript", [this](NativeCall& call) {
        scripts.stopScript(call.argName(0), call.argName(1));
        return Value::nil();
    });
    scripts.registerNative("whitenoiseset", noOp);
    for (const char* name : kAreaAndDebug)
        scripts.registerNative(name, noOp);
    for (const char* name : kAiSwitches)
        scripts.registerNative(name, noOp);
}

} // namespace Game
