#include "Game/Session/player_motion.h"
#include "Game/Session/scripted_walk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Game::PlayerInput;
using Game::ScriptedWalk;

// Walks a body toward `target` at 1/30 s until the walk ends; returns the time it took. `blocked`
// keeps the body from moving (an unreachable point).
float walkUntilDone(Game::PlayerMotion& body, const Math::Vector3& target, bool blocked,
                    float limit = 30.0f) {
    ScriptedWalk walk;
    const float dt = 1.0f / 30.0f;
    float time = 0.0f;
    while (time < limit) {
        PlayerInput input;
        time += dt;
        if (walk.step(dt, body.position, body.yaw, target, input))
            return time;
        const Math::Vector3 before = body.position;
        body.step(dt, input, true);
        if (blocked)
            body.position = before;
    }
    return time;
}

TEST(ScriptedWalk, ArrivesWithinOneMetre) {
    Game::PlayerMotion body;
    body.yaw = 1.0f; // the axes point at the target whatever the facing
    const Math::Vector3 target{3.0f, 0.0f, -6.0f};
    const float time = walkUntilDone(body, target, false);
    EXPECT_LT(time, 5.0f);
    EXPECT_LT(std::hypot(body.position.x - target.x, body.position.z - target.z), 1.0f);
}

TEST(ScriptedWalk, GivesUpAfterTwoSecondsWithoutProgress) {
    Game::PlayerMotion body;
    const float time = walkUntilDone(body, {0.0f, 0.0f, -20.0f}, true);
    EXPECT_NEAR(time, 2.0f, 2.0f / 30.0f);
}

TEST(ScriptedWalk, AxesAndTargetMoves) {
    ScriptedWalk walk;
    PlayerInput input;
    // Target straight to the body's right (yaw 0: right is +X).
    EXPECT_FALSE(walk.step(0.5f, {0, 0, 0}, 0.0f, {5.0f, 7.0f, 0.0f}, input));
    EXPECT_NEAR(input.moveRight, 1.0f, 1e-6f);
    EXPECT_NEAR(input.moveForward, 0.0f, 1e-6f);
    struct Case {
        float targetShift; // metres the target moves each frame
        bool endsByTwoSeconds;
    };
    for (const Case& c : {Case{0.0f, true}, Case{0.02f, false}}) {
        ScriptedWalk standing;
        Math::Vector3 target{0.0f, 0.0f, -10.0f};
        bool ended = false;
        for (int i = 0; i < 70 && !ended; ++i) { // 2.33 s at 1/30 s
            target.x += c.targetShift;
            PlayerInput frame;
            ended = standing.step(1.0f / 30.0f, {0, 0, 0}, 0.0f, target, frame);
        }
        EXPECT_EQ(ended, c.endsByTwoSeconds) << c.targetShift;
    }
}

} // namespace
