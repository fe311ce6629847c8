/*
 * Turns per-frame player state into body sounds: a heartbeat that alternates a long and a short
 * gap, and a breath that alternates two sample families with a small random pitch jitter. Both
 * gaps scale with the stamina, which is never taken below 0.7. The struct's fields carry state
 * between calls and decide when the next beat or breath is due. An urgent moment leaves a boost
 * that raises the loudness and range of later beats and falls by 3 per beat. Input times arrive in
 * milliseconds and are compared in seconds.
 */
#include "Game/Sound/player_sfx_cue.h"

#include "Game/Sound/sound_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Game {

namespace {

constexpr int32_t kMaxVolume = 127;
constexpr float kBeatHeight = 1.5f;
constexpr float kBreathHeight = 1.8f;
constexpr float kUrgentBoost = 97.0f;
constexpr int32_t kBreathOutSample = 292; // the breath toggle clear
constexpr int32_t kBreathInSample = 298;  // the breath toggle set

// Seconds to the next breath by breath level, toggle set and toggle clear.
constexpr std::array<float, 10> kSetIntervals{0.439f, 0.517f, 0.499f, 0.477f, 0.714f,
                                              0.794f, 0.815f, 0.926f, 0.979f, 1.283f};
constexpr std::array<float, 10> kClearIntervals{0.374f, 0.356f, 0.565f, 0.518f, 0.551f,
                                                0.551f, 0.656f, 0.7f,   0.759f, 0.747f};

// The breath level of a stamina: 0 when nearly spent, 9 when nearly full.
int32_t breathLevel(float stamina) {
    constexpr std::array<float, 9> kBounds{0.1f, 0.16f, 0.18f, 0.24f, 0.32f, 0.4f, 0.5f, 0.6f, 0.75f};
    int32_t level = 0;
    // Counts the bounds the stamina exceeds; stamina 0.2 passes 0.1, 0.16 and 0.18, then stops at
    // 0.24, giving 3. A NaN stamina fails every test and reaches 9.
    while (level < static_cast<int32_t>(kBounds.size()) && !(stamina <= kBounds[level]))
        ++level;
    return level;
}

} // namespace

int32_t roundHalfAway(double value) {
    if (!std::isfinite(value))
        return 0;
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    // Clamping before lround keeps the result inside int32_t, so the cast cannot overflow.
    return static_cast<int32_t>(std::lround(std::clamp(value, kLow, kHigh)));
}

std::vector<PlayerSfxCue::Sound> PlayerSfxCue::update(const Input& input) {
    std::vector<Sound> sounds;
    if (input.silent)
        return sounds;
    const float now = input.time / 1000.0f;
    // At full stamina the gaps are 0.72 s and 0.27 s; at 0.7 or below they shrink to about 0.504 s
    // and 0.189 s.
    const float pace = std::max(0.7f, input.stamina);
    // The flag stays set until the next beat uses it, so an urgent frame that falls between beats
    // still counts.
    if (input.health < 0.1f || input.urgent)
        urgentFlag = true;

    const float gap = heartbeatPhase ? 0.72f * pace : 0.27f * pace;
    if (now > lastBeat + gap) {
        heartbeatPhase = !heartbeatPhase;
        lastBeat = now;
        const SampleDefaults beat = sfxDefaults(kHeartbeatSample);
        // Lower health means a louder beat: at health 0.5, a default volume of 60 becomes 90.
        int32_t volume = roundHalfAway(static_cast<double>(beat.volume) * (2.0f - input.health));
        float range = beat.range;
        if (urgentFlag) {
            urgentFlag = false;
            volume = std::min(volume + 100, kMaxVolume);
            range *= 3.0f;
            boost = kUrgentBoost;
        } else if (boost > 0.0f) {
            // A boost of 97 gives a spread of 2.91 and adds 97 to the volume. The range widens
            // only while the boost is above about 33.3.
            const float spread = boost / 100.0f * 3.0f;
            if (spread > 1.0f)
                range *= spread;
            volume = std::min(volume + roundHalfAway(boost), kMaxVolume);
            boost -= 3.0f;
        }
        sounds.push_back({kHeartbeatSample, volume, range, kBeatHeight, 1.0f});
    }

    if (input.stamina <= 0.9f && now > nextBreath) {
        const int32_t level = breathLevel(input.stamina);
        // Each even level shares its sample with the odd level after it; level 5 picks the
        // toggle's base sample plus 2.
        const int32_t sample = (breathToggle ? kBreathInSample : kBreathOutSample) + level / 2;
        // The interval is chosen from the toggle's value before it flips below.
        nextBreath = now + (breathToggle ? kSetIntervals : kClearIntervals)[level];
        breathToggle = !breathToggle;
        const SampleDefaults breath = sfxDefaults(static_cast<uint32_t>(sample));
        // The breath gets quieter as the stamina recovers; at 0.9 it plays at a tenth of its
        // default volume.
        const int32_t volume = roundHalfAway(static_cast<double>(breath.volume) * (1.0f - input.stamina));
        const int r = std::rand();
        // r % 33 - 16 spans -16..16, so the pitch stays within about 0.8 ± 0.003.
        const float pitch = (1.0f - static_cast<float>(r % 33 - 16) / 4096.0f) * 0.8f;
        sounds.push_back({sample, volume, breath.range, kBreathHeight, pitch});
    }
    return sounds;
}

} // namespace Game
