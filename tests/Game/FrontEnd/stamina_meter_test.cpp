/*
 * Checks a meter that drains while in use, counts as empty at 0.01 and, after a pause, refills at
 * a rate chosen by a recovery class. The tests step update with fixed frame times and compare the
 * level, the time left in the pause and the ready flag against worked values.
 */
#include "Game/FrontEnd/stamina_meter.h"

#include <gtest/gtest.h>

namespace {

TEST(StaminaMeter, DrainsEmptiesAndRefillsAfterThePause) {
    Game::StaminaMeter meter{4.0f, 10.0f, 20.0f, 40.0f, 1.0f};
    const float dt = 0.01f;
    int frames = 0;
    while (meter.ready) {
        meter.update(dt, true, 2);
        ++frames;
    }
    EXPECT_NEAR(frames, 396, 1); // 3.96 s: the meter counts as empty at 0.01
    EXPECT_EQ(meter.level, 0.0f);
    meter.update(dt, true, 2); // refused while not ready: the pause starts
    EXPECT_NEAR(meter.pauseLeft, 0.99f, 1e-5f);
    int pauseFrames = 0;
    while (meter.pauseLeft > 0.0f) {
        meter.update(dt, false, 2);
        ++pauseFrames;
    }
    EXPECT_NEAR(pauseFrames, 99, 1);
    int refillFrames = 0;
    while (!meter.ready) {
        meter.update(dt, false, 2);
        ++refillFrames;
    }
    // Class 2 fills in 10 s, so readiness returning after 4 s means the meter opens again at a
    // level of 0.4.
    EXPECT_NEAR(refillFrames * dt, 0.4f * 10.0f, 2 * dt);
}

TEST(StaminaMeter, RecoveryClassesAndShortTimes) {
    struct Case {
        int recoveryClass;
        float expected; // level after 1 s from empty, at 1/100 s
    };
    // Classes 0, 1 and 2 fill in 40, 20 and 10 s; class 7 gets the 40 s rate, like class 0.
    const Case cases[] = {{0, 1.0f / 40.0f}, {1, 1.0f / 20.0f}, {2, 1.0f / 10.0f}, {7, 1.0f / 40.0f}};
    for (const Case& c : cases) {
        Game::StaminaMeter meter{4.0f, 10.0f, 20.0f, 40.0f, 0.0f};
        meter.level = 0.0f;
        meter.ready = false;
        for (int i = 0; i < 100; ++i)
            meter.update(0.01f, false, c.recoveryClass);
        EXPECT_NEAR(meter.level, c.expected, 1e-4f) << c.recoveryClass;
    }
    Game::StaminaMeter zero{0.0f, 0.0f, 0.0f, -5.0f, 0.0f}; // times of 0 or less count as 0.01 s
    zero.update(0.005f, true, 2);
    EXPECT_NEAR(zero.level, 0.5f, 1e-6f);
    zero.update(0.005f, true, 2);
    EXPECT_FALSE(zero.ready);
    // With a fill time of 0.01 s, 0.004 s refills 0.4, which is enough to be ready again.
    zero.update(0.004f, false, 0);
    EXPECT_TRUE(zero.ready);
}

TEST(StaminaMeter, AnEarlyStopPausesFromWhereItStopped) {
    Game::StaminaMeter meter{10.0f, 10.0f, 10.0f, 10.0f, 0.45f};
    for (int i = 0; i < 10; ++i)
        meter.update(0.1f, true, 2);
    EXPECT_NEAR(meter.level, 0.9f, 1e-5f);
    for (int i = 0; i < 5; ++i)
        meter.update(0.1f, false, 2);
    // The 0.45 s pause ends inside the fifth frame, and that frame adds no refill; the sixth adds
    // 0.1 / 10 = 0.01.
    EXPECT_NEAR(meter.level, 0.9f, 1e-5f); // still pausing
    meter.update(0.1f, false, 2);
    EXPECT_NEAR(meter.level, 0.91f, 1e-5f);
    EXPECT_TRUE(meter.ready);
}

} // namespace
