/*
 * Tests PlayerSfxCue, which turns per-frame stamina, health, urgency and silence inputs into
 * heartbeat and breathing sounds, and also tests the roundHalfAway helper. A shared runner drives
 * one cue in 10 ms frames, passing the time in milliseconds, and tags each returned sound with its
 * frame's time in seconds. A filter then splits heartbeats, known by kHeartbeatSample, from every
 * other sound, which these tests treat as breaths. Cases check beat and breath timing, samples,
 * volumes and ranges, how an urgent boost decays, and that silent frames leave the cue's state
 * fields untouched.
 */
#include "Game/Sound/player_sfx_cue.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

namespace {

using Game::PlayerSfxCue;
using Sound = PlayerSfxCue::Sound;

struct Heard {
    float time; // seconds
    Sound sound;
};

// Runs the cue in 10 ms frames from `from` seconds for `seconds`; `change` may alter each frame's input.
template <class Change>
std::vector<Heard> run(PlayerSfxCue& cue, PlayerSfxCue::Input input, float from, float seconds,
                       Change change) {
    std::vector<Heard> heard;
    // Frame k runs at from + k × 0.01 s, so a 4 s run covers about 400 frames. The float product
    // may add or drop the last frame, which is one reason timing checks allow 0.011 s.
    for (int frame = 0; frame * 0.01f < seconds; ++frame) {
        const float t = from + frame * 0.01f;
        input.time = t * 1000.0f;
        // change runs after the time is set, so a callback may override the time as well as the
        // other inputs.
        change(frame, input);
        for (const Sound& s : cue.update(input))
            heard.push_back({t, s});
    }
    return heard;
}

std::vector<Heard> run(PlayerSfxCue& cue, PlayerSfxCue::Input input, float seconds) {
    return run(cue, input, 0.0f, seconds, [](int, PlayerSfxCue::Input&) {});
}

// With beats true only heartbeat samples are kept; with false everything else is kept.
std::vector<Heard> only(const std::vector<Heard>& heard, bool beats) {
    std::vector<Heard> kept;
    for (const Heard& h : heard)
        if ((h.sound.sample == PlayerSfxCue::kHeartbeatSample) == beats)
            kept.push_back(h);
    return kept;
}

TEST(PlayerSfxCue, HeartbeatAndBreathingFollowTheStamina) {
    struct Case {
        float stamina;
        float shortGap;
        float longGap;
        std::vector<int32_t> breaths; // alternating samples, empty for none
        std::vector<float> breathGaps;
        int32_t breathVolume;
    };
    // At stamina 0.5 and 0.08 both heartbeat gaps are 0.7 times the full-stamina ones (0.27 × 0.7
    // = 0.189, 0.72 × 0.7 = 0.504). Breath samples, gaps and volume differ by stamina, and full
    // stamina has no breathing at all.
    const Case cases[] = {
        {1.0f, 0.27f, 0.72f, {}, {}, 0},
        {0.5f, 0.189f, 0.504f, {295, 301}, {0.656f, 0.815f}, 15},
        {0.08f, 0.189f, 0.504f, {292, 298}, {0.374f, 0.439f}, 28},
    };
    for (const Case& c : cases) {
        PlayerSfxCue cue;
        PlayerSfxCue::Input input;
        input.stamina = c.stamina;
        const std::vector<Heard> heard = run(cue, input, 4.0f);
        const std::vector<Heard> beats = only(heard, true);
        ASSERT_GE(beats.size(), 6u) << c.stamina;
        // The first beat comes one short gap after time 0. After that, odd gaps are long and even
        // ones short, each within a frame plus float slack.
        EXPECT_NEAR(beats[0].time, c.shortGap, 0.011f) << c.stamina;
        for (size_t i = 1; i < beats.size(); ++i) {
            const float gap = i % 2 ? c.longGap : c.shortGap;
            EXPECT_NEAR(beats[i].time - beats[i - 1].time, gap, 0.011f) << c.stamina << " beat " << i;
            EXPECT_EQ(beats[i].sound, (Sound{304, 100, 4.0f, 1.5f, 1.0f}));
        }
        const std::vector<Heard> breaths = only(heard, false);
        if (c.breaths.empty()) {
            EXPECT_TRUE(breaths.empty());
            continue;
        }
        ASSERT_GE(breaths.size(), 4u) << c.stamina;
        // The first breath comes at once, in the first or second frame.
        EXPECT_LE(breaths[0].time, 0.011f);
        for (size_t i = 0; i < breaths.size(); ++i) {
            const Sound& s = breaths[i].sound;
            EXPECT_EQ(s.sample, c.breaths[i % 2]) << c.stamina << " breath " << i;
            EXPECT_EQ(s.volume, c.breathVolume);
            EXPECT_EQ(s.range, 10.0f);
            EXPECT_EQ(s.height, 1.8f);
            // Pitch may stray from 0.8 by at most 16/4096 of it, about ±0.0031, plus 1e-6 for
            // float error.
            EXPECT_GE(s.pitch, 0.8f * (1.0f - 16.0f / 4096.0f) - 1e-6f);
            EXPECT_LE(s.pitch, 0.8f * (1.0f + 16.0f / 4096.0f) + 1e-6f);
            if (i > 0) {
                // Breath gaps alternate as well: gap i uses breathGaps[(i - 1) % 2].
                EXPECT_NEAR(breaths[i].time - breaths[i - 1].time, c.breathGaps[(i - 1) % 2], 0.011f)
                    << c.stamina << " breath " << i;
            }
        }
    }
}

TEST(PlayerSfxCue, BreathLevelsBySample) {
    struct Case {
        float stamina;
        int32_t first;
    };
    // The first breath of each level is the toggle-clear sample 292 + level / 2.
    for (const Case c :
         {Case{0.1f, 292}, Case{0.16f, 292}, Case{0.18f, 293}, Case{0.24f, 293}, Case{0.32f, 294},
          Case{0.4f, 294}, Case{0.6f, 295}, Case{0.75f, 296}, Case{0.9f, 296}}) {
        PlayerSfxCue cue;
        PlayerSfxCue::Input input;
        input.stamina = c.stamina;
        // 0.05 s is five frames, too short for a second breath at any of these levels. Stamina
        // 0.16 gives 292 while 0.18 gives 293, so a level boundary lies between them.
        const std::vector<Heard> breaths = only(run(cue, input, 0.05f), false);
        ASSERT_EQ(breaths.size(), 1u) << c.stamina;
        EXPECT_EQ(breaths[0].sound.sample, c.first) << c.stamina;
    }
}

TEST(PlayerSfxCue, LowHealthMakesEveryBeatUrgent) {
    PlayerSfxCue cue;
    PlayerSfxCue::Input input;
    input.health = 0.05f;
    const std::vector<Heard> beats = only(run(cue, input, 3.0f), true);
    ASSERT_GE(beats.size(), 4u);
    for (const Heard& h : beats) {
        // At health 0.05 every beat plays at volume 127 and range 12, instead of the 100 and 4
        // heard at full health.
        EXPECT_EQ(h.sound.volume, 127);
        EXPECT_FLOAT_EQ(h.sound.range, 12.0f);
    }
}

TEST(PlayerSfxCue, AnUrgentMomentBoostsTheNextBeats) {
    // Health above 1 keeps the beat quiet (volume 10) so that the boost shows uncapped.
    PlayerSfxCue cue;
    PlayerSfxCue::Input input;
    input.health = 1.9f;
    const std::vector<Heard> beats =
        only(run(cue, input, 0.0f, 40.0f, [](int frame, PlayerSfxCue::Input& in) { in.urgent = frame == 0; }),
             true);
    ASSERT_GE(beats.size(), 36u);
    EXPECT_EQ(beats[0].sound.volume, 110);
    EXPECT_FLOAT_EQ(beats[0].sound.range, 12.0f);
    // Beat i carries a boost of 100 − 3i over the base volume 10: beat 1 is 107 and beat 33 is 11.
    // The range is the base 4 scaled by 3 × boost / 100 while that exceeds 4. Beat 22 has 4 × 34 ×
    // 3 / 100 = 4.08, while beat 23 would have 3.72 and stays at 4.
    for (int i = 1; i <= 33; ++i) {
        const int boost = 100 - 3 * i;
        EXPECT_EQ(beats[size_t(i)].sound.volume, 10 + boost) << i;
        const float range = i <= 22 ? 4.0f * boost * 3.0f / 100.0f : 4.0f;
        EXPECT_NEAR(beats[size_t(i)].sound.range, range, 1e-4f) << i;
    }
    // At beat 34 the boost would be −2, so the beat is back to its base volume and range.
    EXPECT_EQ(beats[34].sound.volume, 10);
    EXPECT_EQ(beats[34].sound.range, 4.0f);
}

TEST(PlayerSfxCue, SilenceLeavesTheCueAsItWas) {
    PlayerSfxCue cue;
    PlayerSfxCue::Input input;
    input.stamina = 0.5f;
    run(cue, input, 1.0f);
    // Copies the whole cue so that its five state fields can be compared after the silent frames.
    const PlayerSfxCue before = cue;
    PlayerSfxCue::Input silent = input;
    silent.silent = true;
    // Zero health and an urgent flag would otherwise change the beats; silence must outweigh both.
    silent.health = 0.0f;
    silent.urgent = true;
    for (int frame = 0; frame < 100; ++frame) {
        silent.time = 1000.0f + frame * 10.0f;
        EXPECT_TRUE(cue.update(silent).empty());
    }
    EXPECT_EQ(cue.heartbeatPhase, before.heartbeatPhase);
    EXPECT_EQ(cue.lastBeat, before.lastBeat);
    EXPECT_EQ(cue.urgentFlag, before.urgentFlag);
    EXPECT_EQ(cue.breathToggle, before.breathToggle);
    EXPECT_EQ(cue.nextBreath, before.nextBreath);
    // Back to life, the overdue beat comes at once, in the old phase, and not urgent.
    input.time = 2000.0f;
    const std::vector<Sound> resumed = cue.update(input);
    ASSERT_FALSE(resumed.empty());
    EXPECT_EQ(resumed[0].sample, 304);
    EXPECT_EQ(resumed[0].volume, 100);
    // The overdue beat toggles the phase once from where it stood before the silence.
    EXPECT_EQ(cue.heartbeatPhase, !before.heartbeatPhase);
}

TEST(PlayerSfxCue, RoundingIsHalfAwayFromZero) {
    struct Case {
        double value;
        int32_t rounded;
    };
    // Values beyond the int32 range saturate to its limits, and NaN gives 0.
    for (const Case c : {Case{2.5, 3}, Case{-2.5, -3}, Case{0.49, 0}, Case{1e12, 2147483647},
                         Case{std::nan(""), 0}, Case{-1e12, -2147483647 - 1}})
        EXPECT_EQ(Game::roundHalfAway(c.value), c.rounded) << c.value;
}

} // namespace
