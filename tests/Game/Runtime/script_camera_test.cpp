/*
 * Tests how LevelRuntime's script camera advances each frame. The cases cover position paths
 * played at a rate, the active flag, a target taken from a path, an entity or a view offset, the
 * zoom ramp, the crane camera reported by cutsceneCamera(), and skipping a cut-scene by running
 * the scripts forward. Most tests set a bare runtime's camera fields directly and call
 * updateScriptCamera. The skip tests load a small level whose OnCreate script sleeps, so a skip
 * has to step the whole runtime.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Script/native_call.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

namespace {

using Game::CameraSplines;
using Game::LevelRuntime;
using TestSupport::TestLevel;

// A linear two-point path along x from 0 to 8, so the sample at time t of duration d has x = 8t /
// d.
CameraSplines::Path straightPath(float duration) {
    CameraSplines::Path path;
    path.points = {{0, 0, 0}, {8, 0, 0}};
    path.duration = duration;
    path.smooth = false;
    return path;
}

TEST(ScriptCamera, APathPlaysAtItsRateAndLeavesTheLastSampledPoint) {
    LevelRuntime runtime; // no level world: script positions are world positions
    const CameraSplines::Path path = straightPath(4.0f);
    runtime.cameraPositionSpline = &path;
    runtime.cameraPositionRate = 2.0f;
    // At rate 2, each 0.25 s frame moves the path on by 0.5 s, so the eighth frame reaches the 4 s
    // duration and drops the spline.
    for (int frame = 1; frame <= 8; ++frame) {
        runtime.updateScriptCamera(0.25f);
        EXPECT_EQ(runtime.cameraPositionSpline == nullptr, frame == 8) << frame;
    }
    // Sampled last at 3.5 s of the 4 s path; the end point is never reached.
    EXPECT_FLOAT_EQ(runtime.scriptCameraPosition.x, 7.0f);
    // With no spline left, another update moves neither the position nor the path time.
    runtime.updateScriptCamera(0.25f);
    EXPECT_FLOAT_EQ(runtime.scriptCameraPosition.x, 7.0f);
    EXPECT_FLOAT_EQ(runtime.cameraPositionTime, 4.0f);
}

TEST(ScriptCamera, ActivityFollowsTheCutSceneAndWhatIsSet) {
    const CameraSplines::Path path = straightPath(100.0f);
    // Without a cut-scene nothing makes the camera active. During one, any single source makes it
    // active: a position path, a target path, a fixed position or a non-zero look-at handle. With
    // none of them it stays inactive.
    struct Case {
        bool cutscene;
        bool position;
        bool target;
        bool fixed;
        uint32_t lookAt;
        bool active;
    } cases[] = {
        {false, true, true, true, 1, false},  {true, true, false, false, 0, true},
        {true, false, true, false, 0, true},  {true, false, false, true, 0, true},
        {true, false, false, false, 1, true}, {true, false, false, false, 0, false},
    };
    for (const Case& c : cases) {
        LevelRuntime runtime;
        runtime.cutsceneActive = c.cutscene;
        runtime.cameraPositionSpline = c.position ? &path : nullptr;
        runtime.cameraTargetSpline = c.target ? &path : nullptr;
        if (c.fixed)
            runtime.fixedCameraPosition = Math::Vector3{1, 2, 3};
        runtime.cameraLookAtEntity = c.lookAt;
        runtime.updateScriptCamera(0.1f);
        EXPECT_EQ(runtime.scriptCameraActive, c.active)
            << c.cutscene << c.position << c.target << c.fixed << c.lookAt;
        // The paths advance whether or not a cut-scene runs.
        if (c.position) {
            // With the rate left unset, the path time gains exactly the frame's 0.1 s.
            EXPECT_FLOAT_EQ(runtime.cameraPositionTime, 0.1f);
        }
    }
}

TEST(ScriptCamera, TargetFromPathEntityOrViewOffset) {
    TestSupport::HunterHarness harness; // before the runtime, whose hunters it made
    LevelRuntime runtime;
    runtime.hunters.push_back(harness.makeHunter("h1", {4, 0, 2}, 0.0f));
    const uint32_t handle = runtime.addEntity("h1", LevelRuntime::EntityKind::Hunter, {0, 0, 0});
    // The record sits at the origin but points at a hunter made at (4, 0, 2), so the target shows
    // which of the two positions is read.
    runtime.entity(handle)->hunter = runtime.hunters[0].get();
    runtime.fixedCameraPosition = Math::Vector3{1, 1, 1};
    runtime.cameraViewOffset = {0, 0, -5};
    runtime.cameraViewSet = true;
    runtime.updateScriptCamera(0.1f);
    EXPECT_FLOAT_EQ(runtime.scriptCameraTarget.z, -4.0f) << "position + view offset";
    // A look-at handle takes over from the view offset.
    runtime.cameraLookAtEntity = handle;
    runtime.updateScriptCamera(0.1f);
    EXPECT_FLOAT_EQ(runtime.scriptCameraTarget.x, 4.0f) << "the hunter's feet";
    EXPECT_FLOAT_EQ(runtime.scriptCameraTarget.y, 1.5f);
    runtime.cameraLookAtEntity = 99; // no such entity: the view offset decides
    runtime.updateScriptCamera(0.1f);
    EXPECT_FLOAT_EQ(runtime.scriptCameraTarget.z, -4.0f);
}

TEST(ScriptCamera, ZoomRamps) {
    // A zero duration jumps straight to zoomTo on the first step. A 2 s ramp from 1 to 3 is at 2
    // after 1 s and is held at 3 after 3 s.
    struct Case {
        float duration;
        float after; // seconds
        float zoom;
    } cases[] = {{0.0f, 0.1f, 3.0f}, {2.0f, 1.0f, 2.0f}, {2.0f, 3.0f, 3.0f}};
    for (const Case& c : cases) {
        LevelRuntime runtime;
        // updateScriptCamera answers with the zoom factor, which is 1 while no ramp is set.
        EXPECT_EQ(runtime.updateScriptCamera(0.1f), 1.0f) << "an idle camera does not zoom";
        runtime.zoomFrom = 1.0f;
        runtime.zoomTo = 3.0f;
        runtime.zoomDuration = c.duration;
        runtime.zoomElapsed = 0.0f;
        // The 1e-4 margin absorbs the drift of summing 0.1 in floats, so exactly after / 0.1 steps
        // run (10 for 1 s).
        for (float t = 0.0f; t < c.after - 1e-4f; t += 0.1f)
            runtime.updateScriptCamera(0.1f);
        EXPECT_NEAR(runtime.zoom, c.zoom, 1e-4f) << c.duration << " " << c.after;
    }
}

TEST(ScriptCamera, CraneLooksAtTheStoredPositionAndEndsTheHandCam) {
    TestSupport::HunterHarness harness; // before the runtime, whose hunters it made
    LevelRuntime runtime;
    // With no crane or cut-scene camera set, cutsceneCamera() reports itself invalid.
    EXPECT_FALSE(runtime.cutsceneCamera().valid);
    runtime.hunters.push_back(harness.makeHunter("h1", {4, 0, 2}, 0.0f));
    // The record is placed at (10, 0, 10), away from the hunter's (4, 0, 2), so the target shows
    // which position is used.
    const uint32_t handle = runtime.addEntity("h1", LevelRuntime::EntityKind::Hunter, {10, 0, 10});
    runtime.entity(handle)->hunter = runtime.hunters[0].get();
    runtime.craneCameraMode = true;
    runtime.craneCameraPosition = {0, 5, 0};
    runtime.craneLookAtEntity = handle;
    runtime.craneLookOffset = {0, 1, 0};
    runtime.handCamActive = true;
    runtime.handCamOverlays = {true, true, true, true};
    runtime.handCamOtherEffects = true;
    // Below 1, the hand-cam settings survive the call.
    runtime.craneCameraTime = 0.99f;
    LevelRuntime::CutsceneCamera camera = runtime.cutsceneCamera();
    EXPECT_TRUE(camera.valid);
    EXPECT_EQ(camera.position.y, 5.0f);
    EXPECT_EQ(camera.target.x, 10.0f) << "the record's stored position, not the hunter's";
    EXPECT_EQ(camera.target.y, 1.0f);
    EXPECT_TRUE(runtime.handCamActive);
    // cutsceneCamera() is not read-only: once craneCameraTime reaches 1, the call switches the
    // hand cam off and clears its overlays and other effects.
    runtime.craneCameraTime = 1.0f;
    camera = runtime.cutsceneCamera();
    EXPECT_FALSE(runtime.handCamActive || runtime.handCamOtherEffects);
    EXPECT_EQ(runtime.handCamOverlays, (std::array<bool, 4>{}));
}

// The test level whose OnCreate runs `statements`.
struct CutsceneLevel {
    TestLevel level;
    LevelRuntime& runtime = *level.runtime;

    // Wraps `statements` in the level script, loads and starts the level, marks a cut-scene and
    // steps once, so OnCreate is already sleeping before a test skips.
    explicit CutsceneLevel(const std::string& statements) {
        level.files.scripts[0].source = "scriptmain testlvl;\nentity testlvl : et_level;\n"
                                        "script OnCreate;\nbegin " +
                                        statements + " end;\nend\n";
        level.load();
        level.start();
        runtime.cutsceneActive = true;
        level.update(0.1f); // OnCreate runs up to its sleep
    }

    // Returns what skipCutscene printed to stderr.
    std::string skip() {
        testing::internal::CaptureStderr();
        runtime.skipCutscene();
        return testing::internal::GetCapturedStderr();
    }
};

TEST(ScriptCamera, SkippingRunsTheScriptsUntilTheCutSceneEnds) {
    CutsceneLevel s("sleep(10000); cutsceneend();");
    const CameraSplines::Path path = straightPath(100.0f);
    s.runtime.cameraPositionSpline = &path;
    s.runtime.subtitleTime = 3.0f;
    s.runtime.directorSpeechQueue = {700};
    // The clock and the zoom time both gain the same 10 s, showing that the camera was updated on
    // every scripted step.
    const float before = s.runtime.clock;
    const float zoomBefore = s.runtime.zoomElapsed;
    EXPECT_EQ(s.skip(), "runtime: cut-scene skipped\n");
    EXPECT_FALSE(s.runtime.cutsceneActive);
    EXPECT_NEAR(s.runtime.clock - before, 10.0f, 0.01f) << "100 steps";
    EXPECT_NEAR(s.runtime.zoomElapsed - zoomBefore, 10.0f, 0.01f) << "the camera moved on with the scripts";
    // The last step's script ended the cut-scene, and with it the path, before the camera's step.
    EXPECT_NEAR(s.runtime.cameraPositionTime, 9.9f, 0.01f);
    // Skipping also zeroes the subtitle time and empties the director's speech queue.
    EXPECT_EQ(s.runtime.subtitleTime, 0.0f);
    EXPECT_TRUE(s.runtime.directorSpeechQueue.empty());
    EXPECT_EQ(s.runtime.cameraPositionSpline, nullptr) << "ending the cut-scene drops the path";
}

TEST(ScriptCamera, SkippingWithoutACutSceneOnlyReportsAndClears) {
    CutsceneLevel s("sleep(10000); cutsceneend();");
    // With the cut-scene already off, the skip steps nothing: the clock stays put, and only the
    // report and the clearing happen.
    s.runtime.cutsceneActive = false;
    s.runtime.subtitleTime = 3.0f;
    s.runtime.directorSpeechQueue = {700};
    const float before = s.runtime.clock;
    EXPECT_EQ(s.skip(), "runtime: cut-scene skipped\n");
    EXPECT_EQ(s.runtime.clock, before);
    EXPECT_EQ(s.runtime.subtitleTime, 0.0f);
    EXPECT_TRUE(s.runtime.directorSpeechQueue.empty());
}

TEST(ScriptCamera, ACutSceneThatNeverEndsStopsTheSkipAfter3000Steps) {
    // This sleep never expires within the cap, so the skip stops after 3000 steps of 0.1 s (300 s)
    // with the cut-scene still running.
    CutsceneLevel s("sleep(1000000);");
    const float before = s.runtime.clock;
    EXPECT_EQ(s.skip(), "runtime: cut-scene skipped\n");
    EXPECT_TRUE(s.runtime.cutsceneActive);
    EXPECT_NEAR(s.runtime.clock - before, 300.0f, 0.1f);
}

} // namespace
