// A script cut-scene as the player sees it: the camera natives' requests reach the session's camera,
// its field of view and the screen's hand-held look within a frame.
#include "Game/Saves/options_block.h"
#include "Game/Session/game_session.h"
#include "Renderer/camera.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/call_native.h"
#include "tests/support/native_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace TestSupport::NativeValues;
using SessionTests::SampleSession;
using TestSupport::callNative;

TEST(SessionScriptCutscene, TheNativesDriveTheCameraAndTheScreenLook) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    Game::LevelRuntime& level = *s.runtime;
    // Widescreen is turned off and camera effects and screen noise are turned on, so that the
    // scripted zoom and the hand-held and noise looks can show up in the session's camera and
    // screen effects.
    f.options.optionsBlock[Game::OptionWord::Widescreen] = 0;
    f.options.optionsBlock[Game::OptionWord::CameraEffects] = 1;
    f.options.optionsBlock[Game::OptionWord::ScreenNoise] = 1;
    // Each frame advances the session by 0.05 s, run inside SessionTests::logOf.
    const auto frame = [&s] { SessionTests::logOf([&s] { s.update(0.05f); }); };
    frame();
    ASSERT_TRUE(s.camera);
    // The follow camera's field of view from before the cut-scene; after cutsceneend it must come
    // back to exactly this value.
    const float followFov = s.camera->fovDegrees;
    // A reference into the composite's effects, so each check below reads the values left by the
    // latest frame.
    const auto& screen = s.scene.composite.effects;

    callNative(level, "cutscenestart", {});
    callNative(level, "setcameraposition", {V(4, 2, 9)});
    callNative(level, "setcameraview", {V(0, -1, -4)});
    callNative(level, "setzoomlerp", {I(2), I(2), I(0)});
    frame();
    const Math::Vector3 eye = level.toWorld({4, 2, 9});
    EXPECT_NEAR(s.camera->position.x, eye.x, 1e-4f);
    EXPECT_NEAR(s.camera->position.y, eye.y, 1e-4f);
    EXPECT_NEAR(s.camera->position.z, eye.z, 1e-4f);
    EXPECT_NEAR(s.camera->yaw, 0.0f, 1e-5f) << "looking down -Z along the view";
    // The view (0, -1, -4) runs 4 units forward for every 1 down, so the pitch is atan2(-1, 4),
    // about -0.245 rad.
    EXPECT_NEAR(s.camera->pitch, std::atan2(-1.0f, 4.0f), 1e-5f);
    EXPECT_NEAR(s.camera->fovDegrees, 25.0f, 1e-4f) << "zoom 2 halves the 50 degrees";
    EXPECT_EQ(screen[0], 0.0f) << "no noise look until a script asks";
    EXPECT_EQ(screen[2], 0.0f) << "no hand-held look until a script asks";
    EXPECT_EQ(screen[3], 0.0f);

    callNative(level, "handcamsetalleffects", {B(true)});
    callNative(level, "handcamsetothereffects", {B(true)});
    callNative(level, "whitenoisesetval", {I(10)});
    frame();
    // One frame after the three natives, slots 0, 2 and 3 hold fixed values rather than values
    // that ramp up over time.
    EXPECT_NEAR(screen[0], 0.6f, 1e-6f);
    EXPECT_NEAR(screen[2], 0.5f, 1e-6f);
    EXPECT_NEAR(screen[3], 0.6f, 1e-6f);
    // Falling at 2 a second, one 0.05 s frame takes 0.1 off the noise value.
    EXPECT_GT(screen[1], 0.8f) << "the white noise, falling by 2 a second";

    callNative(level, "cutsceneend", {});
    frame();
    EXPECT_EQ(screen[0], 0.0f);
    EXPECT_EQ(screen[2], 0.0f);
    EXPECT_FLOAT_EQ(s.camera->fovDegrees, followFov) << "the camera follows the player again";
    // Once the camera follows the player again, it must be more than 0.1 away from the scripted
    // eye in x and z together.
    EXPECT_GT(std::abs(s.camera->position.z - eye.z) + std::abs(s.camera->position.x - eye.x), 0.1f);
}

} // namespace
