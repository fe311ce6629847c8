/*
 * Checks how the session turns the camera pose from its target and the hand-held shake. Each test
 * builds a SampleSession, points either the execution camera or the scripted camera at a fixed
 * target, sets the runtime's shake fields or calls the matching script natives, then steps
 * updateCameraPose or updateFieldOfView and reads the resulting camera. The shake state lives on
 * the session, so switching the shake off and on must keep and then resume that state.
 */
#include "Game/Saves/options_block.h"
#include "Game/Session/game_session.h"
#include "Renderer/camera.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/call_native.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using SessionTests::SampleSession;
using TestSupport::callNative;

namespace {

struct Pose {
    float yaw, pitch, roll;
};

Pose poseOf(const Renderer::Camera& camera) {
    return {camera.yaw, camera.pitch, camera.roll};
}

// Compares every field with exact equality, so any step of the shake, even one that lands on the
// same offsets, counts as a change.
bool sameShake(const Game::CameraShake& a, const Game::CameraShake& b) {
    return a.yawVelocity == b.yawVelocity && a.pitchVelocity == b.pitchVelocity &&
           a.rollVelocity == b.rollVelocity && a.yawOffsetDegrees == b.yawOffsetDegrees &&
           a.pitchOffsetDegrees == b.pitchOffsetDegrees && a.rollOffsetDegrees == b.rollOffsetDegrees &&
           a.accumulator == b.accumulator && a.hasLast == b.hasLast;
}

// The execution camera on a one-segment track, or the scripted camera.
void aimCamera(Game::GameSession& s, bool execution) {
    Game::LevelRuntime& runtime = *s.runtime;
    if (execution) {
        // The execution camera needs a victim; the first hunter of the sample level is used, which
        // is why the test asserts the hunter list is not empty.
        s.execution.victim = runtime.hunters.front().get();
        s.execution.track.segments = {{1.0f, {0.0f, -3.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, 0.0f}};
    } else {
        runtime.scriptCameraActive = true;
        runtime.scriptCameraPosition = {0.0f, 3.0f, 5.0f};
        runtime.scriptCameraTarget = {1.0f, 1.0f, 0.0f};
    }
}

TEST(SessionCameraShake, WobblesTheExecutionAndScriptedCamerasWhileSwitchedOn) {
    for (const bool execution : {true, false}) {
        SCOPED_TRACE(execution ? "execution camera" : "scripted camera");
        SampleSession f;
        Game::GameSession& s = *f.session;
        Game::LevelRuntime& runtime = *s.runtime;
        ASSERT_FALSE(runtime.hunters.empty());
        aimCamera(s, execution);
        // Aim and roll shakes get identical settings, so both axes move in the same frames.
        runtime.handCamAimShake = runtime.handCamRollShake = {2, 5.0f, 0.01f, 0.038f};

        // Switched off: the camera looks straight at its target and the shake stays as built.
        runtime.handCamActive = false;
        // With the shake off this pose is the reference: yaw and pitch straight at the target,
        // roll exactly zero.
        s.updateCameraPose(0.1f);
        const Pose aim = poseOf(*s.camera);
        EXPECT_EQ(aim.roll, 0.0f);
        EXPECT_TRUE(sameShake(s.cameraShake, Game::CameraShake{}));

        runtime.handCamActive = true;
        for (int frame = 0; frame < 10; ++frame) {
            s.updateCameraPose(0.1f);
            // While on, each angle is the unshaken aim plus the shake's offset; roll has no base
            // of its own because the aim's roll is zero.
            EXPECT_FLOAT_EQ(s.camera->yaw, aim.yaw + s.cameraShake.yawOffset());
            EXPECT_FLOAT_EQ(s.camera->pitch, aim.pitch + s.cameraShake.pitchOffset());
            EXPECT_FLOAT_EQ(s.camera->roll, s.cameraShake.rollOffset());
        }
        EXPECT_NE(s.camera->roll, 0.0f);
        EXPECT_NE(s.camera->yaw, aim.yaw);

        // Off again: the camera is steady and the shake keeps its state; on, it carries on from there.
        runtime.handCamActive = false;
        // Snapshot taken before the off frames, so the later comparison proves those frames did
        // not advance the shake.
        const Game::CameraShake kept = s.cameraShake;
        for (int frame = 0; frame < 3; ++frame)
            s.updateCameraPose(0.1f);
        EXPECT_EQ(s.camera->yaw, aim.yaw);
        EXPECT_EQ(s.camera->roll, 0.0f);
        EXPECT_TRUE(sameShake(s.cameraShake, kept));
        runtime.handCamActive = true;
        s.updateCameraPose(0.1f);
        EXPECT_FALSE(sameShake(s.cameraShake, kept));
        EXPECT_FLOAT_EQ(s.camera->roll, s.cameraShake.rollOffset());
    }
}

// A script may ask for kicks so large that the offsets pass any whole number of turns.
TEST(SessionCameraShake, ScriptsEnormousKicksStillEndTheFrame) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    Game::LevelRuntime& runtime = *s.runtime;
    using Game::Script::Value;
    aimCamera(s, false);
    callNative(runtime, "handcamsetactive", {Value::fromBoolean(true)});
    callNative(runtime, "handcamsetall",
               {Value::fromInteger(5), Value::fromReal(5.0), Value::fromReal(1e30), Value::fromReal(0.038)});
    for (int frame = 0; frame < 100; ++frame)
        s.updateCameraPose(0.1f);
    EXPECT_TRUE(std::isfinite(s.camera->yaw));
    EXPECT_TRUE(std::isfinite(s.camera->pitch));
    EXPECT_TRUE(std::isfinite(s.camera->roll));
}

// With the widescreen option every field of view, zoomed or not, narrows by the same rule.
TEST(SessionCameraShake, WidescreenNarrowsEveryZoom) {
    const struct {
        float zoom;
        double expected; // degrees
    } cases[] = {
        {1.0f, 45.091278},
        {2.0f,
         2.0 * std::atan(0.89028573 * std::tan(12.5 * std::numbers::pi / 180.0)) * 180.0 / std::numbers::pi},
    };
    for (const auto& c : cases) {
        SampleSession f;
        Game::GameSession& s = *f.session;
        // The widescreen word is set on the fixture's options after the session was built, and the
        // expected values rely on updateFieldOfView seeing it.
        f.options.optionsBlock[Game::OptionWord::Widescreen] = 1;
        s.runtime->scriptCameraActive = true;
        s.runtime->zoom = c.zoom;
        s.updateFieldOfView();
        EXPECT_NEAR(s.camera->fovDegrees, c.expected, 1e-4) << c.zoom;
    }
}

} // namespace
