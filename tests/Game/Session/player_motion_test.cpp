/*
 * Checks PlayerMotion::step(dt, input, supported). It moves horizontal speed toward the input's
 * target, applies gravity and jumps on the vertical axis, turns yaw and pitch from look input, and
 * eases eye height and the third-person camera point. It returns a state code that it also stores.
 * place sets position and orientation and puts the camera at once, and supported tells step
 * whether the body stands on ground for that step.
 */
#include "Game/Session/player_motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Game::PlayerInput;
using Game::PlayerMotion;

float horizontalSpeed(const PlayerMotion& body) {
    return std::hypot(body.velocity.x, body.velocity.z);
}

// Steps the body for `seconds` at 1/60 s with the same input.
void run(PlayerMotion& body, const PlayerInput& input, bool supported, float seconds) {
    // Adding 0.5 rounds to the nearest whole count, so 2 s is 120 steps and 1 s is 60.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
        body.step(1.0f / 60.0f, input, supported);
}

// With no input, speed falls by 40 m/s² on the ground (10 to 6 in 0.1 s) and by 10 m/s² in the
// air. A change larger than the remaining speed stops at exactly 0.
TEST(PlayerMotion, GroundAndAirAcceleration) {
    struct Case {
        bool supported;
        float expectedVx; // after 0.1 s from 10 m/s with no input
    };
    const Case cases[] = {{true, 6.0f}, {false, 9.0f}};
    for (const Case& c : cases) {
        PlayerMotion body;
        body.velocity = {10.0f, 0.0f, 0.0f};
        body.step(0.1f, PlayerInput{}, c.supported);
        EXPECT_NEAR(body.velocity.x, c.expectedVx, 1e-5f) << c.supported;
    }
    PlayerMotion stopping;
    stopping.velocity = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(stopping.step(0.1f, PlayerInput{}, true), 0);
    EXPECT_EQ(stopping.velocity.x, 0.0f); // the step is limited, never overshooting
}

// Gravity is 22 m/s² (2.2 m/s per 0.1 s), and a jump needs support and sets vy to 6. Support
// clears falling speed but lets a rising body keep slowing. A negative jumpSpeed is clamped, so a
// jump never pushes down.
TEST(PlayerMotion, VerticalVelocity) {
    PlayerInput jump;
    jump.jump = 1;
    struct Case {
        const char* name;
        bool jumping;
        bool supported;
        float vy;
        float expectedVy;
    };
    const Case cases[] = {
        {"jump on the ground", true, true, 0.0f, 6.0f},
        {"jump in the air does nothing", true, false, 1.0f, 1.0f - 22.0f * 0.1f},
        {"supported keeps no negative vy", false, true, -5.0f, 0.0f},
        {"supported keeps a rising vy", false, true, 5.0f, 5.0f - 2.2f},
        {"falling", false, false, 0.0f, -2.2f},
    };
    for (const Case& c : cases) {
        PlayerMotion body;
        body.velocity.y = c.vy;
        body.step(0.1f, c.jumping ? jump : PlayerInput{}, c.supported);
        EXPECT_NEAR(body.velocity.y, c.expectedVy, 1e-5f) << c.name;
    }
    PlayerMotion sinking;
    sinking.jumpSpeed = -3.0f;
    sinking.step(0.1f, jump, true);
    EXPECT_EQ(sinking.velocity.y, 0.0f);
}

// Look applies even with dt 0: lookX 100 turns yaw by -0.22. Pitch clamps at ±1.48353 rad, about
// 85 degrees, in either direction.
TEST(PlayerMotion, LookTurnsAndPitchStopsAtTheLimit) {
    PlayerMotion body;
    PlayerInput look;
    look.lookX = 100.0f;
    look.lookY = -1000.0f;
    body.step(0.0f, look, true);
    EXPECT_NEAR(body.yaw, -0.22f, 1e-6f);
    EXPECT_FLOAT_EQ(body.pitch, 1.48353f);
    look.lookY = 5000.0f;
    body.step(0.0f, look, true);
    EXPECT_FLOAT_EQ(body.pitch, -1.48353f);
}

// Two seconds lets speed settle at each cap: run 6.09 m/s, sprint 8.32, crouched walk 0.61,
// crouched sprint 2.2, and half stick half the run speed. A positive speedCap limits sprint, a
// negative one is ignored, and forward at yaw 0 is -Z.
TEST(PlayerMotion, TopSpeeds) {
    struct Case {
        const char* name;
        bool crouch;
        bool sprint;
        float cap;
        float stickForward;
        float expected;
    };
    const Case cases[] = {
        {"run", false, false, 0.0f, 1.0f, 6.09f},
        {"sprint", false, true, 0.0f, 1.0f, 8.32f},
        {"sprint capped at 1 m/s", false, true, 1.0f, 1.0f, 1.0f},
        {"a cap below 0 changes nothing", false, true, -1.0f, 1.0f, 8.32f},
        {"sneak walk", true, false, 0.0f, 1.0f, 0.61f},
        {"crouched sprint", true, true, 0.0f, 1.0f, 2.2f},
        {"half stick", false, false, 0.0f, 0.5f, 3.045f},
    };
    for (const Case& c : cases) {
        PlayerMotion body;
        PlayerInput input;
        input.moveForward = c.stickForward;
        input.crouch = c.crouch;
        input.sprint = c.sprint;
        input.speedCap = c.cap;
        run(body, input, true, 2.0f);
        EXPECT_NEAR(horizontalSpeed(body), c.expected, 1e-4f) << c.name;
        EXPECT_NEAR(body.velocity.z, -c.expected, 1e-4f) << c.name << ": yaw 0 faces -Z";
    }
}

// step returns and stores one code per combination: still 0, walking 1, sprinting 2, crouched
// still 3, crouched moving 4, airborne 5 and airborne crouched moving 6.
TEST(PlayerMotion, StatesOfAStep) {
    PlayerInput still;
    PlayerInput walk;
    walk.moveRight = 1.0f;
    PlayerInput sprint = walk;
    sprint.sprint = 1;
    PlayerInput sneak;
    sneak.crouch = 1;
    PlayerInput sneakWalk = walk;
    sneakWalk.crouch = 1;
    struct Case {
        PlayerInput input;
        bool supported;
        float vy;
        uint8_t state;
    };
    const Case cases[] = {
        {still, true, 0.0f, 0},      {walk, true, 0.0f, 1},      {sprint, true, 0.0f, 2},
        {sneak, true, 0.0f, 3},      {sneakWalk, true, 0.0f, 4}, {still, false, 5.0f, 5},
        {sneakWalk, false, 0.0f, 6},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        PlayerMotion body;
        body.velocity.y = cases[i].vy;
        EXPECT_EQ(body.step(1.0f / 60.0f, cases[i].input, cases[i].supported), cases[i].state) << i;
        EXPECT_EQ(body.state, cases[i].state);
    }
}

// place puts the camera at once. Crouching then eases eye height down from 2 at 3.9 m/s (0.39 in
// 0.1 s) until it holds at 1.3, and the camera point follows.
TEST(PlayerMotion, EyeHeightEasesAndTheCameraFollows) {
    PlayerMotion body;
    body.place({1.0f, 2.0f, 3.0f}, 0.0f, 0.0f);
    // Pivot 2 m up and 0.3 m to the right; the camera 3.9 m behind it (+Z at yaw 0).
    EXPECT_NEAR(body.cameraPoint.x, 1.3f, 1e-5f);
    EXPECT_NEAR(body.cameraPoint.y, 4.0f, 1e-5f);
    EXPECT_NEAR(body.cameraPoint.z, 6.9f, 1e-5f);
    PlayerInput crouch;
    crouch.crouch = 1;
    body.step(0.1f, crouch, true);
    EXPECT_NEAR(body.eyeHeight, 2.0f - 0.39f, 1e-5f);
    run(body, crouch, true, 1.0f);
    EXPECT_FLOAT_EQ(body.eyeHeight, 1.3f);
    EXPECT_NEAR(body.cameraPoint.y, body.position.y + 1.3f, 1e-4f);
}

} // namespace
