/*
 * Tests the frame-by-frame flicker of a LightState and the weatherWind lookup. Each test sets a
 * flicker with setFlicker and steps it with advance, passing a std::mt19937 by reference.
 * Afterwards the test compares that generator with a copy or a fresh one of the same seed, which
 * shows how many outputs were drawn. The run helper collects the on flag after every frame so
 * whole sequences can be compared at once. The expected sequences depend on the fixed seeds, so
 * any change in how advance draws from the generator changes them.
 */
#include "Game/Objects/light_flicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Game::LightState;

// Advances `frames` frames of `ms` each and returns the on flag after each.
std::vector<bool> run(LightState& state, float ms, int frames, std::mt19937& random) {
    std::vector<bool> seen;
    for (int i = 0; i < frames; ++i) {
        // The flag is read after advance, so element 0 is the state after the first frame, not the
        // starting state.
        state.advance(ms, random);
        seen.push_back(state.on);
    }
    return seen;
}

TEST(LightFlicker, NewStateIsOffAndAFlickerStartsInTheOffPhase) {
    LightState state;
    EXPECT_FALSE(state.on);
    EXPECT_EQ(state.mode, 0);
    // A duration of -1 sets forever, and the light stays off, so a new flicker begins in its off
    // phase.
    state.setFlicker(-1, 200, 200, false);
    EXPECT_EQ(state.mode, 2);
    EXPECT_TRUE(state.forever);
    EXPECT_FALSE(state.on);
    std::mt19937 random(20822);
    for (int i = 0; i < 11; ++i)
        state.advance(20.0f, random);
    EXPECT_TRUE(state.on) << "the off phase of 200 ms is over after 220 ms at the latest";
}

TEST(LightFlicker, ZeroDurationSetsTheModeButRunsNothing) {
    LightState state;
    state.on = true;
    state.setFlicker(0, 100, 100, true);
    std::mt19937 random(20822);
    // Twenty 50 ms frames make 1000 ms, far past the 100 ms phases, so a running flicker would
    // have switched the light.
    const std::vector<bool> seen = run(state, 50.0f, 20, random);
    EXPECT_EQ(seen, std::vector<bool>(20, true));
    EXPECT_EQ(state.mode, 2);
    EXPECT_EQ(random, std::mt19937(20822)) << "no output drawn";
}

TEST(LightFlicker, FiniteFlickerEndsWithinAFrameOfItsDuration) {
    // Both endings are checked. With endOff the light is forced off when the duration runs out;
    // otherwise it stays in whatever phase it was in.
    for (const bool endOff : {true, false}) {
        LightState state;
        state.setFlicker(500, 40, 40, endOff);
        std::mt19937 random(20822);
        int frames = 0;
        bool before = false;
        // A remaining of exactly 0 marks the end. The 100-frame cap stops the loop if the
        // countdown never reaches 0.
        while (state.remaining != 0.0f && frames < 100) {
            // A copy of the state and the generator runs the same frame with a huge remaining,
            // which gives the on value the frame would have had without ending.
            LightState copy = state;
            std::mt19937 peek = random;
            copy.remaining = 1e9f; // the same frame without the end
            copy.advance(1000.0f / 60.0f, peek);
            before = copy.on;
            state.advance(1000.0f / 60.0f, random);
            ++frames;
        }
        // The 30th frame brings the total to 500 ms, so the end falls on the frame that reaches
        // the duration and not one later.
        EXPECT_EQ(frames, 30) << "500 ms at 60 frames a second";
        EXPECT_EQ(state.timer, 0.0f);
        if (endOff)
            EXPECT_FALSE(state.on);
        else
            EXPECT_EQ(state.on, before) << "keeps the phase it was in";
        const bool last = state.on;
        const std::mt19937 after = random;
        // Ten more frames after the end must change neither the flag nor the generator.
        run(state, 1000.0f / 60.0f, 10, random);
        EXPECT_EQ(state.on, last);
        EXPECT_EQ(random, after) << "an ended flicker draws nothing";
    }
}

TEST(LightFlicker, ShortPhasesNeverEndEarlyAndSwitchWhenTheirTimeIsPast) {
    struct Case {
        float frameMs;
        std::vector<bool> expected;
    } cases[] = {
        // 25 ms frames pass 20 ms every frame: a switch each frame, no draw.
        {25.0f, {true, false, true, false, true, false}},
        // 16.7 ms frames: the first frame of a phase draws (and never switches), the second switches.
        {1000.0f / 60.0f, {false, true, true, false, false, true}},
    };
    for (const Case& c : cases) {
        LightState state;
        state.setFlicker(-1, 20, 20, false);
        std::mt19937 random(20822);
        // At 16.7 ms the first frame stays off at 16.7 ms into the phase. The second frame reaches
        // 33.3 ms and switches on. The third frame starts the new phase again and stays on, giving
        // false, true, true.
        EXPECT_EQ(run(state, c.frameMs, 6, random), c.expected) << c.frameMs;
    }
}

TEST(LightFlicker, EachEarlySwitchTestUsesOneOutput) {
    // Phases of 1000 ms advanced 10 ms at a time: the timer never runs out within these frames, so
    // every frame tests once for an early switch with the next output (1000 div 35 = 28 in 1000).
    LightState state;
    state.setFlicker(-1, 1000, 1000, false);
    std::mt19937 random(77);
    std::mt19937 reference(77);
    // A reference model applies the same switch rule with a second generator of the same seed.
    bool on = false;
    float timer = 0.0f;
    int switches = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        state.advance(10.0f, random);
        timer += 10.0f;
        // The time test comes first and short-circuits, so a frame whose phase has run out draws
        // nothing. Otherwise one output is drawn, and a remainder under 28 out of 1000 switches
        // early.
        if (timer > 1000.0f || reference() % 1000u < 28u) {
            timer = 0.0f;
            on = !on;
            ++switches;
        }
        ASSERT_EQ(state.on, on) << frame;
    }
    // Equal generators show that advance drew exactly as many outputs as the model.
    EXPECT_EQ(random, reference);
    EXPECT_GT(switches, 40) << "about one frame in 35 ends its phase";
}

TEST(LightFlicker, PhaseLengthsOfAnyRealGiveAValidModulus) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, negative, zero, sub-millisecond, huge and infinite lengths are all passed to
    // setFlicker. The test checks only that 50 frames run and that the mode stays 2.
    for (const float length : {nan, -5.0f, 0.0f, 0.5f, 1e12f, inf}) {
        LightState state;
        state.setFlicker(-1, length, length, false);
        std::mt19937 random(20822);
        run(state, 10.0f, 50, random); // no division by zero, no undefined conversion
        EXPECT_EQ(state.mode, 2) << length;
    }
}

TEST(LightFlicker, WindByWeatherName) {
    struct Case {
        const char* name;
        float shelter;
        float wind;
    } cases[] = {
        {"CLOUDY", 0, 0.2f}, {"WINDY", 0, 1.0f},  {"windy", 0, 1.0f},
        {"WiNdY", 1, 0.0f},  {"RAINY", 0, 0.3f},  {"THUNDERSTORM", 0.5f, 0.5f},
        {"FOGGY", 0, 0.0f},  {"clear", 0, 0.1f},  {"SNOWY", 0, 0.0f},
        {"", 0, 0.0f},       {"WINDY ", 0, 0.0f},
    };
    // Names match regardless of case, but a trailing space loses the match. Full shelter 1 takes
    // WINDY's 1.0 down to 0.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Game::weatherWind(c.name, c.shelter), c.wind) << c.name << " " << c.shelter;
}

} // namespace
