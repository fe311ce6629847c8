// The natives that start particle effects by name and then stop, move, aim and colour them by id.
// Starting a fire or water effect also gives the ambience a point to sound from.
#include "Assets/record_text.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"
#include "Game/World/level_world.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;

constexpr Math::Vector3 kAlongX{1.0f, 0.0f, 0.0f};

// An effect id argument: the number kept to its low 32 bits.
int32_t effectIdArg(const Value& value) {
    return static_cast<int32_t>(static_cast<uint32_t>(intArg(value)));
}

// Script directions and offsets become engine ones by the world's scale alone, the scale that
// positions use (1 without a usable one).
float scriptScale(const LevelWorld* world) {
    if (!world || !std::isfinite(world->scale) || world->scale == 0.0f)
        return 1.0f;
    return world->scale;
}

// The colour argument is read field by field whatever its kind: red, green and blue from the vector
// components, alpha from the integer field.
FxSystem::Colour colourArg(const Value& value) {
    return {value.vector.x, value.vector.y, value.vector.z, static_cast<float>(value.integer)};
}

// Effects whose start gives the ambience a sound point.
bool soundsWhenCreated(const std::string& lowerName) {
    return lowerName == "flm001" || lowerName == "fxwater";
}

} // namespace

void LevelRuntime::bindParticleEffectNatives() {
    scripts.registerNative("createqvfx", [this](NativeCall& call) {
        const std::string name = call.argName(0);
        const Math::Vector3 position = toWorld(vectorArg(call.arg(1)));
        const int32_t id = fx.spawn(fx.findEffect(name), position, kAlongX, true);
        // The sound point comes with the name, whether or not the effect could start.
        if (soundsWhenCreated(name))
            addEffectSoundPoint(position, 0);
        if (aiLog)
            std::cerr << "[fx] " << name << (id == 0 ? " (no such effect)" : "") << " at (" << position.x
                      << ", " << position.z << ") y " << position.y << "\n";
        return Value::fromInteger(id);
    });
    scripts.registerNative("createkillableqvfx", [this](NativeCall& call) {
        const Math::Vector3 position = toWorld(vectorArg(call.arg(1)));
        return Value::fromInteger(fx.spawn(fx.findEffect(call.argName(0)), position, kAlongX, true));
    });
    // Made at the player and held until "createeffect" starts it.
    scripts.registerNative("newparticleeffect", [this](NativeCall& call) {
        return Value::fromInteger(
            fx.spawn(fx.findEffect(call.argName(0)), playerSnapshot.position, Math::kUp, false));
    });
    const auto stopEffect = [this](NativeCall& call) {
        fx.stop(effectIdArg(call.arg(0)));
        return Value::nil();
    };
    scripts.registerNative("killqvfx", stopEffect);
    scripts.registerNative("killeffect", stopEffect);
    scripts.registerNative("createeffect", [this](NativeCall& call) {
        const int32_t id = effectIdArg(call.arg(0));
        fx.start(id);
        const FxSystem::Instance* instance = fx.find(id);
        if (!instance || !instance->effect || !Assets::iequals(instance->effect->name, "slowburn"))
            return Value::nil();
        // A burning effect sounds where it burns: at its entity when it follows one.
        Math::Vector3 position = instance->position;
        if (const auto attached = effectAttachments.find(id); attached != effectAttachments.end())
            if (const std::optional<Math::Vector3> at = currentPosition(attached->second.entity))
                position = *at + attached->second.offset;
        addEffectSoundPoint(position, id);
        return Value::nil();
    });
    scripts.registerNative("seteffectposition", [this](NativeCall& call) {
        const int32_t id = effectIdArg(call.arg(0));
        const Math::Vector3 vector = vectorArg(call.arg(1));
        if (const auto attached = effectAttachments.find(id); attached != effectAttachments.end())
            attached->second.offset = vector * scriptScale(levelWorld);
        else
            fx.setPosition(id, toWorld(vector));
        return Value::nil();
    });
    scripts.registerNative("seteffectdirection", [this](NativeCall& call) {
        fx.setScriptDirection(effectIdArg(call.arg(0)), vectorArg(call.arg(1)) * scriptScale(levelWorld));
        return Value::nil();
    });
    scripts.registerNative("seteffectrgbastart", [this](NativeCall& call) {
        fx.setColour(effectIdArg(call.arg(0)), colourArg(call.arg(1)), std::nullopt);
        return Value::nil();
    });
    scripts.registerNative("seteffectrgbaend", [this](NativeCall& call) {
        fx.setColour(effectIdArg(call.arg(0)), std::nullopt, colourArg(call.arg(1)));
        return Value::nil();
    });
}

} // namespace Game
