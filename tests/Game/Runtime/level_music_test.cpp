/*
 * Checks the values LevelRuntime computes for music and ambience on a default-constructed runtime
 * filled by hand, with HunterHarness supplying the hunters. It covers musicDanger from the
 * hunters' alert modes, states and distances, and the per-level ambience state. It also covers
 * rain fading under a roof as shelter changes, and effect sound points.
 */
#include "Game/Runtime/level_runtime.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Game::AlertMode;
using Game::HunterState;
using Game::LevelRuntime;

// Dead and calm hunters count for nothing, leaving nearest at 1e9. Combat near with hunt far sets
// both flags, investigating sets only searching, and nearest is the closest counted hunter.
TEST(MusicDanger, HuntersAlertStateAndNearestDistance) {
    struct HunterCase {
        float distance;
        AlertMode mode;
        HunterState state;
    };
    struct Case {
        const char* what;
        std::vector<HunterCase> hunters;
        bool searching, chasing;
        float nearest;
    };
    const std::vector<Case> cases = {
        {"no hunters", {}, false, false, 1e9f},
        {"dead and calm",
         {{2, AlertMode::Chase, HunterState::Dead}, {5, AlertMode::NotOnAlert, HunterState::Active}},
         false,
         false,
         1e9f},
        {"combat near, hunt far",
         {{3, AlertMode::Combat, HunterState::Active}, {50, AlertMode::Hunt, HunterState::Active}},
         true,
         true,
         3.0f},
        {"investigating", {{7, AlertMode::Investigate, HunterState::Lying}}, true, false, 7.0f},
    };
    TestSupport::HunterHarness harness;
    for (const Case& c : cases) {
        LevelRuntime runtime;
        runtime.playerSnapshot.position = {1.0f, 0.5f, 2.0f};
        for (const HunterCase& h : c.hunters) {
            runtime.hunters.push_back(harness.makeHunter(
                "h", runtime.playerSnapshot.position + Math::Vector3{h.distance, 0.0f, 0.0f}, 0.0f));
            runtime.hunters.back()->alertMode = h.mode;
            runtime.hunters.back()->state = h.state;
        }
        const Game::MusicDanger danger = runtime.musicDanger();
        EXPECT_EQ(danger.searching, c.searching) << c.what;
        EXPECT_EQ(danger.chasing, c.chasing) << c.what;
        EXPECT_NEAR(danger.nearest, c.nearest, 1e-4) << c.what;
    }
}

// The ambience state is built from setup.levelName on the first call and returned unchanged
// afterwards.
TEST(MusicAmbience, StateIsSetUpForTheLevelOnFirstUse) {
    LevelRuntime runtime;
    runtime.setup.levelName = "ESTATE_EXT";
    Game::ScriptAudio& state = runtime.ambienceState();
    EXPECT_EQ(state.levelNumber, 18);
    EXPECT_EQ(state.emitters[Game::ScriptAudio::D].position, (Math::Vector3{134.5f, 0.42f, -110.69f}));
    state.gunfireTicks = 300;
    EXPECT_EQ(runtime.ambienceState().gunfireTicks, 300.0f); // kept once set up
}

// Without a collision world the roof flags stay as they are; with both set the rain fades out at 0.75 a
// second and comes back at 0.5 a second once either is clear.
TEST(MusicAmbience, RainUnderARoofFadesOutAndBack) {
    for (const char* weather : {"thunderstorm", "RAINY", "WINDY"}) {
        LevelRuntime runtime;
        runtime.setup.levelName = "jury_turf";
        runtime.weather.name = weather;
        // WINDY is the one case without rain, so channel 2 gets no level.
        const bool raining = std::string(weather) != "WINDY";
        Game::AmbienceCommands first = runtime.musicAmbience(0.1f);
        EXPECT_EQ(first[2].setLevel, raining) << weather;
        if (raining) {
            EXPECT_EQ(first[2].level, 127);
            EXPECT_FLOAT_EQ(first[2].duration, 0.5f);
        }
        runtime.roofOverPlayer = runtime.roofOverCamera = true;
        int frames = 0;
        // Fading out at 0.75 a second from 0 takes 1.33 s: 13 updates of 0.1 s reach 0.975, and
        // the 14th brings shelter to 1.
        while (runtime.shelter < 1.0f && frames < 100) {
            runtime.musicAmbience(0.1f);
            ++frames;
        }
        EXPECT_EQ(frames, 14) << weather; // 1.33 s
        EXPECT_TRUE(runtime.roofOverPlayer && runtime.roofOverCamera);
        runtime.roofOverCamera = false;
        frames = 0;
        Game::AmbienceCommands last;
        // Coming back at 0.5 a second takes 2 s, or 20 updates, with a 21st allowed for rounding
        // in the float sums.
        while (runtime.shelter > 0.0f && frames < 100) {
            last = runtime.musicAmbience(0.1f);
            ++frames;
        }
        EXPECT_GE(frames, 20);
        EXPECT_LE(frames, 21);
        EXPECT_EQ(last[2].setLevel, raining) << weather;
    }
}

TEST(MusicAmbience, EffectSoundPoints) {
    LevelRuntime runtime;
    runtime.setup.levelName = "jury_turf";
    runtime.addEffectSoundPoint({1, 0, 0}, 7); // an effect that has finished already
    for (int i = 1; i < 40; ++i)
        runtime.addEffectSoundPoint({0, 0, 100.0f + i}, 0);
    // Only 40 points are kept, so this 41st point is dropped.
    runtime.addEffectSoundPoint({0, 0, 1}, 0); // the 41st
    EXPECT_EQ(runtime.effectSoundPoints.size(), 40u);
    int32_t heard = -1;
    for (int frame = 0; frame < 10; ++frame) { // visibility first refreshes on tick 10
        const Game::AmbienceCommands commands = runtime.musicAmbience(0.1f);
        if (commands[1].setLevel)
            heard = commands[1].level;
    }
    EXPECT_EQ(heard, -1) << "a finished effect or a dropped point sounded";
    // The first point keeps its finished effect id.
    EXPECT_EQ(runtime.effectSoundPoints.front().effectId, 7);

    // A running effect near the player: full level (no collision world: every sight is clear).
    runtime.effectSoundPoints[0].effectId = 0;
    for (int frame = 0; frame < 10; ++frame) {
        const Game::AmbienceCommands commands = runtime.musicAmbience(0.1f);
        if (commands[1].setLevel)
            heard = commands[1].level;
    }
    EXPECT_EQ(heard, 90);
}

} // namespace
