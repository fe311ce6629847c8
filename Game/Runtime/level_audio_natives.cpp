// The natives that play numbered sounds: once at a point or an entity, and the eight script audio
// slots played once or looped, which also start the level's ambience emitters.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <limits>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

constexpr float kOneShotPriority = 0.7f;
constexpr float kSlotPriority = 0.9f;
constexpr float kOneShotRange = 30.0f; // metres
// Used when a slot's sound has no listed defaults; volumes here are on a 0..127 scale and are
// divided by 127 to get a gain.
constexpr int32_t kUnlistedVolume = 127;
constexpr int32_t kUnlistedRange = 40;     // metres
constexpr float kSlotPlayingWindow = 0.1f; // seconds a once slot counts as playing before the session sees it
constexpr size_t kAudioSlotCount = 8;

// An argument counts as given unless it is Nil.
bool present(const NativeCall& call, uint64_t i) {
    return call.arg(i).kind != ValueKind::Nil;
}

// An integer argument as the emitters take it: kept within 32 bits.
int32_t emitterValue(const NativeCall& call, uint64_t i) {
    // A missing argument gives -1, meaning "not given" to the emitters; 5000000000 clamps to
    // 2147483647.
    if (!present(call, i))
        return -1;
    const int64_t v = intArg(call.arg(i));
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Accepts audio slots 0 to 7; negatives and 8 or more give nullopt.
std::optional<size_t> slotArgument(const NativeCall& call, uint64_t i) {
    const int64_t slot = intArg(call.arg(i));
    if (slot < 0 || slot >= int64_t(kAudioSlotCount))
        return std::nullopt;
    return size_t(slot);
}

// Sounds are queued by number as a name, "#" followed by the number (42 becomes "#42"), and are
// always positional.
QueuedSound numberedSound(int64_t number, const Math::Vector3& position, float priority, float range,
                          float volume) {
    QueuedSound sound;
    sound.name = "#" + std::to_string(number);
    sound.position = position;
    sound.priority = priority;
    sound.positional = 1;
    sound.range = range;
    sound.volume = volume;
    return sound;
}

enum class SlotPlay { Once, Looped };

} // namespace

// A string argument is looked up by entity name; an entity argument is accepted when it is from 1
// to the entity count. Anything else gives 0.
uint32_t LevelRuntime::soundEntityArgument(const Value& argument) const {
    if (argument.kind == ValueKind::String)
        return findEntity(argument.text);
    if (argument.kind == ValueKind::Entity && argument.integer >= 1 &&
        uint64_t(argument.integer) <= entities.size())
        return uint32_t(argument.integer);
    return 0;
}

void LevelRuntime::queueOneShotSound(const Math::Vector3& position, const NativeCall& call) {
    // The second argument is the sound number. The volume 0..127 becomes a gain clamped to 0..1
    // (64 gives about 0.504). The range is in tenths of a metre (125 gives 12.5 m), and zero or
    // negative values keep 30 m.
    const int64_t number = intArg(call.arg(1));
    float volume = 1.0f;
    if (present(call, 2))
        volume = std::clamp(float(intArg(call.arg(2))) / 127.0f, 0.0f, 1.0f);
    float range = kOneShotRange;
    if (present(call, 3)) {
        const int64_t tenths = intArg(call.arg(3));
        if (tenths > 0)
            range = float(tenths) / 10.0f;
    }
    soundQueue.push_back(numberedSound(number, position, kOneShotPriority, range, volume));
}

void LevelRuntime::bindAudioNatives() {
    // The slot's sound at a point (no entity) or following an entity; the queued copy stays where the
    // entity stood at the call. Bad slots, empty slots and unknown entities do nothing.
    const auto playSlot = [this](const NativeCall& call, uint32_t handle, const Math::Vector3& position,
                                 bool atPoint, SlotPlay play) {
        const std::optional<size_t> slot = slotArgument(call, 1);
        // A negative slot content means the slot is not loaded.
        if (!slot || scriptAudioSlots[*slot] < 0)
            return;
        const int64_t number = scriptAudioSlots[*slot];
        // Numbers beyond 32 bits name no scripted sound: no defaults, no emitter.
        const bool scripted = number <= int64_t(std::numeric_limits<uint32_t>::max());
        ScriptAudio::Defaults defaults;
        if (scripted)
            defaults = ScriptAudio::streamDefaults(uint32_t(number));
        // A negative default volume marks a sound with no listed defaults, which then plays at 127
        // over 40 m.
        if (defaults.volume < 0)
            defaults = {kUnlistedVolume, kUnlistedRange};
        const int64_t volumeArgument = present(call, 2) ? intArg(call.arg(2)) : -1;
        const int64_t rangeArgument = present(call, 3) ? intArg(call.arg(3)) : -1;
        // A given volume of 0 or more overrides the default and is capped at gain 1 (254 gives
        // 1.0); the range argument here is in whole metres, not tenths as in the one-shot natives.
        const float gain =
            std::min(1.0f, float(volumeArgument >= 0 ? volumeArgument : defaults.volume) / 127.0f);
        const float metres = float(rangeArgument >= 0 ? rangeArgument : defaults.range);

        // The ambience request gets the clamped raw arguments (-1 when absent), the entity, and a
        // position only for the point form.
        if (scripted)
            ambienceState().request(uint32_t(number), emitterValue(call, 2), emitterValue(call, 3), handle,
                                    atPoint ? &position : nullptr, clock);
        QueuedSound sound = numberedSound(number, position, kSlotPriority, metres, gain);
        // A once slot counts as playing for 0.1 s and its sound is tagged with timedSlot; a looped
        // sound is tagged with slot instead.
        if (play == SlotPlay::Once) {
            audioSlotEnds[*slot] = clock + kSlotPlayingWindow;
            sound.timedSlot = int32_t(*slot);
        } else {
            sound.slot = int32_t(*slot);
        }
        soundQueue.push_back(std::move(sound));
    };
    // Builds the entity native for one play mode; an unknown entity or one without a current
    // position plays nothing.
    const auto atEntity = [this, playSlot](SlotPlay play) {
        return [this, playSlot, play](NativeCall& call) {
            const uint32_t handle = soundEntityArgument(call.arg(0));
            if (const std::optional<Math::Vector3> position = currentPosition(handle))
                playSlot(call, handle, *position, false, play);
            return Value::nil();
        };
    };
    scripts.registerNative("playscriptaudioslotoneshotfrompos", [this, playSlot](NativeCall& call) {
        // The point form has no entity, so it passes handle 0.
        playSlot(call, 0, toWorld(call.arg(0).vector), true, SlotPlay::Once);
        return Value::nil();
    });
    scripts.registerNative("playscriptaudioslotoneshotfromentity", atEntity(SlotPlay::Once));
    scripts.registerNative("playscriptaudioslotloopedfromentity", atEntity(SlotPlay::Looped));

    scripts.registerNative("playaudiooneshotfrompos", [this](NativeCall& call) {
        queueOneShotSound(toWorld(call.arg(0).vector), call);
        return Value::nil();
    });
    scripts.registerNative("playaudiooneshotfromentity", [this](NativeCall& call) {
        if (const std::optional<Math::Vector3> position = currentPosition(soundEntityArgument(call.arg(0))))
            queueOneShotSound(*position, call);
        return Value::nil();
    });

    scripts.registerNative("loadscriptaudioslot", [this](NativeCall& call) {
        if (const std::optional<size_t> slot = slotArgument(call, 0))
            scriptAudioSlots[*slot] = std::max<int64_t>(intArg(call.arg(1)), -1);
        return Value::nil();
    });
    scripts.registerNative("isscriptaudioslotloaded", [this](NativeCall& call) {
        const std::optional<size_t> slot = slotArgument(call, 0);
        return Value::fromBoolean(slot && scriptAudioSlots[*slot] >= 0);
    });
    scripts.registerNative("endscriptaudioslotlooped", [this](NativeCall& call) {
        // Queues the slot number, truncated to 32 bits, on silencedScriptSlots.
        silencedScriptSlots.push_back(int32_t(intArg(call.arg(0))));
        return Value::nil();
    });
}

} // namespace Game
