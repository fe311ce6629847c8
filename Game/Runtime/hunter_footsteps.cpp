// The hunters' footsteps: two steps per cycle of a walking, running or sprinting clip, on the floor under
// the hunter, heard within the clip's range of the player.
#include "Game/Runtime/level_runtime.h"

#include "Assets/record_text.h"
#include "Game/World/collision_world.h"
#include "Game/World/surface_materials.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace Game {

namespace {

constexpr float kRayAbove = 0.5f; // metres above the feet the floor ray starts
constexpr float kRayBelow = 1.0f; // and below them it ends
constexpr float kStepHeight = 0.25f;
constexpr float kHunterStepPriority = 0.3f;

struct StepLoudness {
    int32_t specialVolume;
    int32_t otherVolume;
    float range;
};

// By gait: walking, sneaking, running or sprinting.
constexpr StepLoudness kLoudness[] = {{13, 25, 20.0f}, {6, 12, 10.0f}, {30, 60, 20.0f}};

uint8_t gaitOf(const std::string& clip) {
    if (clip.starts_with("Sneak_"))
        return 1;
    if (clip == "Run_Fwd" || clip == "Sprint_Fwd")
        return 2;
    return 0;
}

struct CharacterVoice {
    bool special = false;
    float pitch = 1.0f;
};

CharacterVoice characterVoiceOf(std::string_view type) {
    // Most hunters have an ordinary type or none: the length rules them out before any comparison.
    switch (type.size()) {
    case 10:
        if (Assets::iequals(type, "Journalist"))
            return {true, 1.3f};
        break;
    case 5:
        if (Assets::iequals(type, "Tramp"))
            return {true, 0.8f};
        break;
    case 6:
        if (Assets::iequals(type, "Dorura"))
            return {true, 0.8f};
        break;
    default:
        break;
    }
    return {};
}

bool isSteppingClip(const std::string& clip) {
    return clip.find("Walk") != std::string::npos || clip.find("Run") != std::string::npos ||
           clip.find("Sprint") != std::string::npos;
}

// fmod(x, 1) for x >= 0 or NaN, without the library call below 2^23 (where it is exact).
float wrapToCycle(float x) {
    return x < 8388608.0f ? x - float(int32_t(x)) : std::fmod(x, 1.0f);
}

// Whether the phase passed a quarter or three quarters of the cycle on its way from p to q.
bool stepBetween(float p, float q) {
    if (q >= p)
        return (p < 0.25f && q >= 0.25f) || (p >= 0.25f && p < 0.75f && q >= 0.75f);
    return p < 0.25f || q >= 0.25f || p < 0.75f;
}

} // namespace

void LevelRuntime::hunterFootsteps(Hunter& hunter) {
    FootstepState& state = footstepStates[&hunter];
    static const std::string kNoClip;
    const std::string& clip = hunter.character ? hunter.character->currentClipName() : kNoClip;
    if (hunter.state == HunterState::Dead || clip.empty()) {
        state.phase = -1.0f;
        return;
    }
    // The clip last stepped to (`lastClip`) can only differ from the current one when the timed clip
    // does too: once timed with a cycle, a clip is also the last one.
    bool newClip = false;
    if (clip != state.timedClip) {
        state.timedClip = clip;
        state.cycle = isSteppingClip(clip) ? hunter.character->clipDuration(clip) : 0.0f;
        state.gait = gaitOf(clip);
        newClip = clip != state.lastClip;
    }
    const float duration = state.cycle;
    if (!(duration > 0.0f)) {
        state.phase = -1.0f;
        return;
    }
    const float q = wrapToCycle(std::max(hunter.character->currentClipTime(), 0.0f) / duration);
    if (newClip) {
        state.phase = q;
        state.lastClip = clip;
        return;
    }
    const float p = state.phase;
    state.phase = q;
    if (p < 0.0f || !stepBetween(p, q))
        return;

    const StepLoudness& loudness = kLoudness[state.gait];
    const Math::Vector3 feet = hunter.feet();
    if (collision) {
        const CollisionWorld::RayHit ground = collision->raycastDetailed(
            feet + Math::Vector3{0.0f, kRayAbove, 0.0f}, feet - Math::Vector3{0.0f, kRayBelow, 0.0f});
        if (ground.hit)
            state.surface = ground.surface;
    }
    const auto [first, last] = SurfaceMaterials::footstepSounds(state.surface);
    if (first < 0 || !(Math::length(feet - playerSnapshot.position) < loudness.range))
        return;

    const auto type = hunterCharacterTypes.find(&hunter);
    const CharacterVoice voice = characterVoiceOf(
        type == hunterCharacterTypes.end() ? std::string_view() : std::string_view(type->second));
    const uint32_t g = random();
    const uint32_t h = random();
    const uint32_t sample = uint32_t(first) + g % (uint32_t(last) - uint32_t(first) + 1u);
    const float pitch = (1.0f + float(int32_t(h % 33u) - 16) / 256.0f) * voice.pitch;
    if (soundQueue.size() >= kSoundQueueLimit)
        return;
    // The entry is filled where it lies in the queue, its name written in one go.
    QueuedSound& sound = soundQueue.emplace_back();
    char name[16] = {'#'};
    const std::to_chars_result digits = std::to_chars(name + 1, name + sizeof(name), sample);
    sound.name.assign(name, digits.ptr);
    sound.position = feet + Math::Vector3{0.0f, kStepHeight, 0.0f};
    sound.priority = kHunterStepPriority;
    sound.positional = 1;
    sound.range = loudness.range;
    sound.volume = float(voice.special ? loudness.specialVolume : loudness.otherVolume) / 127.0f;
    sound.attenuated = 1;
    sound.pitch = pitch;
}

} // namespace Game
