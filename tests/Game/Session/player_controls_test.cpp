/*
 * Checks how PlayerControls::read turns a ControlFrame into a PlayerInput and into ControlEffects
 * that ask the caller to switch relative mouse mode. The frame carries keys, stick positions and
 * flags, and the controls hold mouse deltas gathered beforehand. Those deltas stay on the controls
 * until clearMouse, and capture state carries between reads, so a capture change drops motion on
 * the following frames. The snapshot rules movementClass and playerMovementNoise are checked
 * separately, by speed against a run speed of 6.09.
 */
#include "Game/FrontEnd/stamina_meter.h"
#include "Game/Session/player_controls.h"
#include "Game/Session/player_snapshot_rules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Game::ControlEffects;
using Game::ControlFrame;
using Game::PlayerControls;
using Game::PlayerInput;

// A captured mouse, as after the first frame of play.
PlayerControls capturedControls() {
    // Starting captured avoids the capture change that would drop the first frames' mouse motion.
    PlayerControls controls;
    controls.mouseCaptured = true;
    return controls;
}

// Uses a fixed frame of 1/60 s; effects go to a discarded local when the caller does not ask for
// them.
PlayerInput readOnce(PlayerControls& controls, const ControlFrame& frame, ControlEffects* effects = nullptr) {
    ControlEffects local;
    return controls.read(frame, 1.0f / 60.0f, effects ? *effects : local);
}

// Opposing keys cancel to 0, any stick deflection replaces the keys, and the stick's second axis
// is negated into moveForward (0.25 gives -0.25).
TEST(PlayerControls, MovementAxesFromKeysAndStick) {
    struct Case {
        const char* name;
        bool forward, back, left, right;
        Engine::StickPosition stick;
        float expectedRight, expectedForward;
    };
    const Case cases[] = {
        {"forward", true, false, false, false, {}, 0.0f, 1.0f},
        {"forward with back", true, true, false, false, {}, 0.0f, 0.0f},
        {"back and right", false, true, false, true, {}, 1.0f, -1.0f},
        {"left with right", false, false, true, true, {}, 0.0f, 0.0f},
        {"the stick beats the keys", true, false, true, false, {0.5f, 0.25f}, 0.5f, -0.25f},
    };
    for (const Case& c : cases) {
        PlayerControls controls = capturedControls();
        ControlFrame frame;
        frame.forward = c.forward;
        frame.back = c.back;
        frame.left = c.left;
        frame.right = c.right;
        frame.leftStick = c.stick;
        const PlayerInput input = readOnce(controls, frame);
        EXPECT_EQ(input.moveRight, c.expectedRight) << c.name;
        EXPECT_EQ(input.moveForward, c.expectedForward) << c.name;
    }
    PlayerControls controls = capturedControls();
    ControlFrame noMovement;
    // With movementSwitch off, movement, crouch and sprint are all zeroed even with their keys
    // held.
    noMovement.movementSwitch = false;
    noMovement.forward = noMovement.crouch = noMovement.sprint = true;
    const PlayerInput input = readOnce(controls, noMovement);
    EXPECT_EQ(input.moveForward, 0.0f);
    EXPECT_EQ(input.crouch, 0);
    EXPECT_EQ(input.sprint, 0);
}

// Holding first-person look zeroes forward movement and sprint. In cover or while carrying, the
// request is refused and movement passes through.
TEST(PlayerControls, FirstPersonLookClearsMovementAndIsRefusedWhileCarrying) {
    struct Case {
        bool coverOrCarrying;
        bool expectedFirstPerson;
        float expectedForward;
    };
    for (const Case& c : {Case{false, true, 0.0f}, Case{true, false, 1.0f}}) {
        PlayerControls controls = capturedControls();
        ControlFrame frame;
        frame.forward = frame.sprint = frame.firstPerson = true;
        frame.coverOrCarrying = c.coverOrCarrying;
        const PlayerInput input = readOnce(controls, frame);
        EXPECT_EQ(controls.firstPersonHeld, c.expectedFirstPerson);
        EXPECT_EQ(input.moveForward, c.expectedForward);
        EXPECT_EQ(input.sprint, c.expectedFirstPerson ? 0 : 1);
    }
}

// sprintAllowed mirrors the meter each frame. Sprint is granted until the meter empties after
// about 1 s, then refused while the key stays held until the meter refills to 0.4, about 0.8 s of
// its 2 s recovery.
TEST(PlayerControls, SprintWaitsForTheMeterToRefill) {
    Game::StaminaMeter meter{1.0f, 2.0f, 2.0f, 2.0f, 0.0f};
    PlayerControls controls = capturedControls();
    ControlFrame frame;
    frame.forward = frame.sprint = true;
    float time = 0.0f;
    const float dt = 0.05f;
    // Sprint until the meter is empty, then keep the key held while it refills.
    while (meter.allowsSprint()) {
        frame.sprintAllowed = meter.allowsSprint();
        ASSERT_EQ(readOnce(controls, frame).sprint, 1);
        meter.update(dt, true, 2);
        time += dt;
    }
    EXPECT_NEAR(time, 1.0f, dt);
    int refusedFrames = 0;
    while (true) {
        frame.sprintAllowed = meter.allowsSprint();
        // The key is held throughout; only sprintAllowed decides when sprint comes back.
        if (readOnce(controls, frame).sprint)
            break;
        ++refusedFrames;
        meter.update(dt, true, 2); // the key is still held
    }
    EXPECT_GE(meter.level, 0.4f);
    EXPECT_NEAR(refusedFrames * dt, 0.4f * 2.0f, dt); // 0.4 of the 2 s recovery
}

// Sensitivity 10 passes deltas unchanged, and other values scale them. At 0, a delta of 10 gives
// 0.8 / 0.34315788, about 2.33.
TEST(PlayerControls, LookFormula) {
    struct Case {
        int32_t sensitivity;
        float delta;
        float expected;
    };
    const Case cases[] = {
        {10, 7.0f, 7.0f},
        {0, 10.0f, 0.08f * 10.0f / 0.34315788f},
        {19, 10.0f, 0.58f * 10.0f / 0.34315788f},
        {10, -3.5f, -3.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Game::lookAmount(c.delta, c.sensitivity), c.expected, 1e-6f * std::max(1.0f, c.expected));

    PlayerControls controls = capturedControls();
    controls.mouseDeltaX = 4.0f;
    controls.mouseDeltaY = 2.0f;
    ControlFrame frame;
    // Inverting Y negates only the vertical look; at the frame's default sensitivity, both deltas
    // otherwise pass unscaled.
    frame.invertY = true;
    const PlayerInput input = readOnce(controls, frame);
    EXPECT_NEAR(input.lookX, 4.0f, 1e-6f);
    EXPECT_NEAR(input.lookY, -2.0f, 1e-6f);
}

// Uncaptured controls request relative mouse on the first read and drop the mouse motion of that
// frame and the next; only the third frame's 5 units come through.
TEST(PlayerControls, AMouseLookChangeDropsTwoFramesOfMotion) {
    PlayerControls controls; // not captured yet
    ControlFrame frame;
    std::vector<float> looks;
    ControlEffects effects;
    for (int i = 0; i < 3; ++i) {
        controls.mouseDeltaX = 5.0f; // movement gathered before each frame
        looks.push_back(controls.read(frame, 1.0f / 60.0f, effects).lookX);
        if (i == 0) {
            EXPECT_TRUE(effects.setRelativeMouse);
            EXPECT_TRUE(effects.relativeMouse);
        }
        // Without clearing, deltas would pile up across frames.
        controls.clearMouse(); // the frame update clears the deltas
    }
    EXPECT_EQ(looks, (std::vector<float>{0.0f, 0.0f, looks[2]}));
    EXPECT_NEAR(looks[2], 5.0f, 1e-6f);
}

// Losing control releases the mouse, drops both held look modes, and zeroes movement and look for
// that frame. The next uncaptured frame also drops its motion once.
TEST(PlayerControls, WithoutControlTheMouseIsReleased) {
    PlayerControls controls = capturedControls();
    controls.lookBackHeld = controls.firstPersonHeld = true;
    controls.mouseDeltaX = 9.0f;
    ControlFrame frame;
    frame.hasControl = false;
    frame.forward = true;
    ControlEffects effects;
    const PlayerInput input = readOnce(controls, frame, &effects);
    EXPECT_TRUE(effects.setRelativeMouse);
    EXPECT_FALSE(effects.relativeMouse);
    EXPECT_FALSE(controls.mouseCaptured);
    EXPECT_FALSE(controls.lookBackHeld || controls.firstPersonHeld);
    EXPECT_EQ(input.moveForward, 0.0f);
    EXPECT_EQ(input.lookX, 0.0f);
    // The next frame without control drops its motion once, then motion passes again.
    controls.mouseDeltaX = 3.0f;
    EXPECT_EQ(readOnce(controls, frame).lookX, 0.0f);
    controls.mouseDeltaX = 3.0f;
    EXPECT_NEAR(readOnce(controls, frame).lookX, 3.0f, 1e-6f);
}

// Right stick look scales with frame time. At 0.1 s, 0.5 across gives 45 and -1 gives -60, which
// are rates of 900 and 600 per second at full deflection.
TEST(PlayerControls, RightStickAddsToTheLook) {
    PlayerControls controls = capturedControls();
    ControlFrame frame;
    frame.rightStick = {0.5f, -1.0f};
    ControlEffects effects;
    const PlayerInput input = controls.read(frame, 0.1f, effects);
    EXPECT_NEAR(input.lookX, 45.0f, 1e-4f);
    EXPECT_NEAR(input.lookY, -60.0f, 1e-4f);
}

// movementClass gives 0 under 0.2 m/s, 1 below half the run speed and 2 from half on; sprinting
// gives 3 at speed but still 0 at 0.1 m/s. The noise is WALKING below half run speed, RUNNING from
// there, SNEAKING when crouched, and null when still or off the ground.
TEST(PlayerSnapshotRules, MovementClassAndNoise) {
    const float run = 6.09f;
    struct Case {
        float speed;
        bool sprinting, crouched, grounded;
        int32_t expectedClass;
        const char* expectedNoise;
    };
    const Case cases[] = {
        {0.19f, false, false, true, 0, nullptr},
        {0.2f, false, false, true, 1, "WALKING"},
        {run * 0.5f - 0.01f, false, false, true, 1, "WALKING"},
        {run * 0.5f, false, false, true, 2, "RUNNING"},
        {8.0f, true, false, true, 3, "RUNNING"},
        {0.1f, true, false, true, 0, nullptr},
        {1.0f, false, true, true, 1, "SNEAKING"},
        {5.0f, false, false, false, 2, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Game::movementClass(c.speed, c.sprinting, run), c.expectedClass) << c.speed;
        const char* noise = Game::playerMovementNoise(c.speed, c.crouched, c.grounded, run);
        if (c.expectedNoise)
            EXPECT_STREQ(noise, c.expectedNoise) << c.speed;
        else
            EXPECT_EQ(noise, nullptr) << c.speed;
    }
}

} // namespace
