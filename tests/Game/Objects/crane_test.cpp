/*
 * Tests the crane's parts. CraneTurn turns held keys into a turn rate on a fixed 1/30 s tick and
 * returns the yaw change. CraneCable keeps a hook end at cable length from a moving anchor.
 * Transforms place the crane and hook meshes, magnetPull sorts bodies into held, attracted or
 * untouched, and nearestCraneYaw scans for the yaw that brings the hook nearest a target.
 * CraneTurn and CraneCable keep state across calls, so tests step one object many times.
 */
#include "Game/Objects/crane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Math::Vector3;

// The fixed tick that CraneTurn counts in; the frame lengths in the tests are multiples or
// fractions of it.
constexpr float kStep = 1.0f / 30.0f;
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// Compares component by component, since exact float equality fails after rotations.
void expectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(CraneTurn, HoldingLeftForTwoSecondsTurnsTheCraneAndReleasingStopsIt) {
    Game::CraneTurn turn;
    float yaw = 0;
    float afterForty = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        // Left lowers the rate by 0.05 each step, so it reaches -2 at frame 40 and holds there.
        // The twenty later frames then add 24 degrees, 1.2 a frame, taking 24.6 to 48.6.
        yaw += turn.step(kStep, true, false);
        if (frame == 40) {
            afterForty = yaw;
            EXPECT_FLOAT_EQ(turn.rate, -2.0f);
        }
    }
    EXPECT_NEAR(afterForty * kDegrees, 24.6f, 1e-3f);
    EXPECT_NEAR(yaw * kDegrees, 48.6f, 1e-3f);

    int steps = 0;
    // The cap of 100 keeps a rate that never decays from hanging the test; releasing both keys
    // must bring the rate to exactly zero within 40 steps.
    while (turn.rate != 0 && steps < 100) {
        turn.step(kStep, false, false);
        ++steps;
    }
    EXPECT_LE(steps, 40);
    EXPECT_EQ(turn.rate, 0.0f);
}

TEST(CraneTurn, StepsAreFixedWhateverTheFrameLength) {
    struct Case {
        const char* what;
        float dt;
        int frames;
        float rate;
    };
    const Case cases[] = {
        {"half steps: one step per two frames", kStep / 2, 4, 0.1f},
        {"a frame of two steps", 2 * kStep, 1, 0.1f},
        {"a short frame changes nothing", kStep * 0.9f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game::CraneTurn turn;
        float change = 0;
        // Leftover time carries between frames: two half frames make one step, a double frame
        // makes two, and 0.9 of a step makes none and returns no change. Right alone adds 0.05 per
        // step.
        for (int i = 0; i < c.frames; ++i)
            change += turn.step(c.dt, false, true);
        EXPECT_NEAR(turn.rate, c.rate, 1e-6f);
        if (c.rate == 0) {
            EXPECT_EQ(change, 0.0f);
        }
    }
    Game::CraneTurn both;
    both.step(kStep, true, true);
    EXPECT_FLOAT_EQ(both.rate, -0.05f); // left wins
}

TEST(CraneCable, HangsStraightDownThenTrailsItsMovingAnchor) {
    Game::CraneCable cable;
    // A zero-length first step only sets up the cable: the end hangs the full 4 m straight under
    // the anchor, at y 10 - 4 = 6.
    cable.step(0, {1, 10, 2}, 4, 0.01f);
    ASSERT_TRUE(cable.initialised);
    expectNear(cable.end, {1, 6, 2});
    for (int i = 0; i < 30; ++i)
        cable.step(kStep, {1, 10, 2}, 4, 0.01f);
    expectNear(cable.direction, {0, -1, 0});
    // The anchor moves quickly along +x: the hook lags behind (its direction points back, -x).
    for (int i = 1; i <= 5; ++i)
        cable.step(kStep, {1 + 0.3f * float(i), 10, 2}, 4, 0.01f);
    EXPECT_LT(cable.direction.x, -0.05f);
    // After five moves of 0.3 the anchor is at x 2.5, and the end is still exactly the cable
    // length from it.
    EXPECT_NEAR(Math::length(cable.end - Vector3{2.5f, 10, 2}), 4.0f, 1e-4f);

    Game::CraneCable damped = cable;
    // With 1.5 as the last argument, the velocity comes out exactly zero.
    damped.step(kStep, {5, 10, 2}, 4, 1.5f);
    EXPECT_EQ(damped.velocity, Vector3{});

    Game::CraneCable shortCable;
    // A length of 0 is raised to 0.1, so the end sits 0.1 from the anchor.
    shortCable.step(kStep, {0, 0, 0}, 0.0f, 0);
    EXPECT_NEAR(Math::length(shortCable.end), 0.1f, 1e-6f);
}

TEST(CraneCable, AnEndOnItsAnchorPointsStraightDown) {
    Game::CraneCable cable;
    cable.initialised = true;
    cable.end = {0, 0.8333334f / 30.0f, 0}; // one step of gravity brings it exactly onto the anchor
    cable.step(kStep, {0, 0, 0}, 2, 0);
    expectNear(cable.direction, {0, -1, 0});
    // With no direction to take from an end on the anchor, the cable points down and the end is
    // put the full 2 m below.
    expectNear(cable.end, {0, -2, 0});
}

TEST(CraneTransforms, TurnAboutRestAndHangAlongTheCable) {
    const Vector3 rest{2, 1, 3};
    // The rest point is turned about itself and then moved onto the third argument.
    const Math::Matrix4 m = Game::craneObjectTransform(rest, std::numbers::pi_v<float> / 2, {5, 1, 5});
    expectNear(m.transformPoint(rest), {5, 1, 5});
    // R(pi/2) maps +x to -z.
    expectNear(m.transformPoint(rest + Vector3{1, 0, 0}), {5, 1, 4});

    // Straight down: only the turn about the rest position, then placed under the anchor.
    const Math::Matrix4 straight = Game::hookTransform({0, 10, 0}, {0, -1, 0}, 0, {4, 0, 0});
    // The hook's rest point maps onto the anchor, so a point 2 m under the rest lands 2 m under
    // the anchor at y 8.
    expectNear(straight.transformPoint({4, -2, 0}), {0, 8, 0});
    // Cable swung toward +x by 90 degrees: the point 2 m below the hook's rest lies 2 m along +x.
    const Math::Matrix4 swung = Game::hookTransform({0, 10, 0}, {1, 0, 0}, 0, {4, 0, 0});
    expectNear(swung.transformPoint({4, -2, 0}), {2, 10, 0});
}

TEST(MagnetPull, HoldsNearBodiesAttractsFarOnesAndLeavesTheRest) {
    const Vector3 centre{0, 0, 0};
    struct Case {
        const char* what;
        Vector3 offset; // centre - origin
        Game::MagnetPull::Kind kind;
        float factor; // of 30 x offset for held bodies
    };
    const Case cases[] = {
        {"0.2 m: full pull", {0.2f, 0, 0}, Game::MagnetPull::Kind::Held, 1.0f},
        {"0.3 m: still full", {0, 0.3f, 0}, Game::MagnetPull::Kind::Held, 1.0f},
        {"0.5 m: half", {0, 0, 0.5f}, Game::MagnetPull::Kind::Held, 0.5f},
        {"10 m: attracted", {10, 0, 0}, Game::MagnetPull::Kind::Attracted, 0},
        {"11 m: untouched", {0, 11, 0}, Game::MagnetPull::Kind::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 velocity{0, -1, 0};
        // The arguments after the velocity are the two masses (40 and 500) and the time step
        // (0.1).
        const Game::MagnetPull pull = Game::magnetPull(centre, centre - c.offset, velocity, 40, 500, 0.1f);
        EXPECT_EQ(pull.kind, c.kind);
        if (c.kind == Game::MagnetPull::Kind::Held)
            expectNear(pull.velocity, c.factor * 30.0f * c.offset + Vector3{0, 0.8333333f, 0});
        if (c.kind == Game::MagnetPull::Kind::Attracted) {
            // j = dt (150 / 11 - 0.7 (u . v)) along u = +x; the cable takes -(40 / 500) j.
            const float j = 0.1f * (150.0f / 11.0f);
            expectNear(pull.velocity, velocity + Vector3{j, 0, 0});
            expectNear(pull.cableVelocityChange, Vector3{-0.08f * j, 0, 0});
        }
    }
    // A hook lighter than 1 kg counts as 1 kg.
    const Game::MagnetPull light = Game::magnetPull(centre, centre - Vector3{2, 0, 0}, {}, 3, 0, 1);
    expectNear(light.cableVelocityChange, Vector3{-3 * 50.0f, 0, 0});
}

TEST(CraneYawScan, FindsTheYawThatBringsTheHookOverTheTarget) {
    float best = 1e9f, yaw = 0;
    // Hook 4 m out along +x; a target at -z lies under it at yaw pi/2.
    int improvements = 0;
    // The target lies 4 m out at -z, which the hook reaches after a turn of pi/2. The second
    // target is too far to win. The callback runs on each improvement, and more than one shows the
    // scan narrows in.
    EXPECT_TRUE(Game::nearestCraneYaw({0, 0, 0}, {4, 0, 0}, {{0, -3, -4}, {30, 0, 30}}, best, yaw,
                                      [&](float, float) { ++improvements; }));
    EXPECT_NEAR(yaw, std::numbers::pi_v<float> / 2, 0.003f);
    EXPECT_LT(best, 0.02f);
    EXPECT_GT(improvements, 1);
    float none = 0.001f, unchanged = 7;
    // A best of 0.001 cannot be beaten, so the call returns false and leaves the yaw alone.
    EXPECT_FALSE(Game::nearestCraneYaw({0, 0, 0}, {4, 0, 0}, {{0, 0, 40}}, none, unchanged));
    EXPECT_EQ(unchanged, 7.0f);
    float empty = 1e9f;
    // With no targets, nothing changes and the call returns false.
    EXPECT_FALSE(Game::nearestCraneYaw({0, 0, 0}, {4, 0, 0}, {}, empty, unchanged));
    EXPECT_EQ(empty, 1e9f);
}

} // namespace
