/*
 * Checks the camera and cut-scene natives by driving a fresh EntityNativesLevel in each test:
 * natives are called by name through s.call, time is advanced with s.level.update, and the result
 * is read straight from the fields of s.runtime. The natives only record requests such as zoom
 * ends, path slots, positions or look-at handles, and the level update turns them into the zoom,
 * path times and scripted camera. Several tests set a world scale of 2 so that conversion between
 * script units and engine units shows. The last test runs a real script through TestLevel to cover
 * the same path from script source.
 */
#include "Game/World/level_world.h"
#include "tests/support/entity_natives_level.h"
#include "tests/support/native_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace TestSupport::NativeValues;
using Game::Script::Value;
using Game::Script::ValueKind;
using Math::Vector3;
using TestSupport::EntityNativesLevel;
using TestSupport::TestLevel;

// A real argument that is no usable number; the tables expect it to fall back like any other bad
// input.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares component by component within 1e-4 and tags every failure with what, so a table row can
// be told apart.
void expectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(CameraNatives, ZoomLerpRampsBetweenItsEnds) {
    EntityNativesLevel s;
    EXPECT_EQ(s.call("setzoomlerp", {I(0), I(2), I(1)}).kind, ValueKind::Nil);
    EXPECT_EQ(s.runtime.zoomFrom, 0.1f) << "0 is below the least zoom";
    s.level.update(0.25f);
    s.level.update(0.25f);
    EXPECT_NEAR(s.runtime.zoom, 1.05f, 1e-5f);
    s.level.update(0.25f);
    s.level.update(0.25f);
    EXPECT_NEAR(s.runtime.zoom, 2.0f, 1e-5f);
    s.level.update(0.25f);
    EXPECT_NEAR(s.runtime.zoom, 2.0f, 1e-5f) << "held at its end";

    // A negative duration is stored as 0, and the next update then puts the zoom at the end value.
    s.call("setzoomlerp", {I(1), I(3), I(-1)});
    EXPECT_EQ(s.runtime.zoomDuration, 0.0f);
    s.level.update(0.01f);
    EXPECT_EQ(s.runtime.zoom, 3.0f) << "a negative duration jumps to the end at the next update";
}

// Each end must be a finite number of at least 0.1 that fits a float. So 3.4e38 is kept, while
// 1e39, infinities, NaN, strings, nil and vectors all become 0.1.
TEST(CameraNatives, ZoomEndsThatAreNoUsableFloatCountAsTheLeastZoom) {
    EntityNativesLevel s;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        Value value;
        float end;
    } cases[] = {
        {R(0.2), 0.2f},  {I(3), 3.0f},       {R(0.1), 0.1f},       {R(0.05), 0.1f}, {R(-2), 0.1f},
        {R(kNaN), 0.1f}, {R(1e39), 0.1f},    {R(-1e39), 0.1f},     {R(inf), 0.1f},  {S("2"), 0.1f},
        {NIL, 0.1f},     {V(5, 5, 5), 0.1f}, {R(3.4e38), 3.4e38f},
    };
    for (const auto& c : cases) {
        // Prints the real part and the kind number, since strings, nil and vectors carry no number
        // of their own.
        const std::string what = std::to_string(c.value.real) + " kind " + std::to_string(int(c.value.kind));
        s.call("setzoomlerp", {c.value, I(1), I(1)});
        EXPECT_EQ(s.runtime.zoomFrom, c.end) << what;
        s.call("setzoomlerp", {I(1), c.value, I(1)});
        EXPECT_EQ(s.runtime.zoomTo, c.end) << what;
    }

    // A zoom toward a value beyond the float range ends at the least zoom, never an infinite one.
    s.call("setzoomlerp", {I(1), R(1e39), I(1)});
    // Five frames of 0.25 s run past the 1 s duration, so the zoom comes to rest at the clamped
    // end.
    for (int frame = 0; frame < 5; ++frame)
        s.level.update(0.25f);
    EXPECT_NEAR(s.runtime.zoom, 0.1f, 1e-6f);
    // Dividing by the zoom must stay finite, which an infinite or zero end would break.
    EXPECT_TRUE(std::isfinite(50.0f / s.runtime.zoom));

    // A real or integer duration is taken as it is, and NaN, negative or nil give 0. Every call
    // restarts the ramp, which the poisoned elapsed time of 7 shows.
    const struct {
        Value seconds;
        float duration;
    } durations[] = {{R(0.5), 0.5f}, {R(kNaN), 0.0f}, {R(-1), 0.0f}, {NIL, 0.0f}, {I(2), 2.0f}};
    for (const auto& d : durations) {
        s.runtime.zoomElapsed = 7.0f;
        s.call("setzoomlerp", {I(1), I(2), d.seconds});
        EXPECT_EQ(s.runtime.zoomDuration, d.duration) << d.seconds.real;
        EXPECT_EQ(s.runtime.zoomElapsed, 0.0f);
    }
}

// Paths are looked up by lowercase name, and a name given as CAM4 still finds cam4. The second
// argument is the playing time in seconds, so the rate is path length over time: 4 s / 2 s = 2.
TEST(CameraNatives, PathsStartByNameAndRunAtTheirRate) {
    EntityNativesLevel s;
    const Game::CameraSplines::Path* cam4 = s.runtime.cameraSplines.find("cam4");
    const Game::CameraSplines::Path* look4 = s.runtime.cameraSplines.find("look4");
    ASSERT_TRUE(cam4 && look4);
    EXPECT_FALSE(truth(s.call("issplineplaying")));

    EXPECT_TRUE(truth(s.call("playsplinefile", {S("CAM4"), I(2)})));
    EXPECT_EQ(s.runtime.cameraPositionSpline, cam4);
    EXPECT_EQ(s.runtime.cameraPositionRate, 2.0f) << "the 4 s path in 2 s";
    // Seven frames of 0.25 s make 1.75 s, still short of the 2 s run.
    for (int frame = 1; frame <= 7; ++frame) {
        s.level.update(0.25f);
        EXPECT_TRUE(truth(s.call("issplineplaying"))) << frame;
    }
    // The eighth frame reaches 2 s, and the finished path leaves its slot.
    s.level.update(0.25f);
    EXPECT_EQ(s.runtime.cameraPositionSpline, nullptr) << "gone after 2 s";
    EXPECT_FALSE(truth(s.call("issplineplaying")));

    // A 4 s path asked to take 0.08 s runs at 4 / 0.08 = 50. A time of 0.05, a negative, NaN, nil
    // or string time, or a missing time leaves rate 1. playsplinefiledefault ignores its second
    // argument.
    const struct {
        const char* native;
        std::vector<Value> args;
        float rate;
    } rates[] = {
        {"playsplinefile", {S("cam4"), R(0.05)}, 1.0f},  {"playsplinefile", {S("cam4")}, 1.0f},
        {"playsplinefile", {S("cam4"), R(0.08)}, 50.0f}, {"playsplinefile", {S("cam4"), R(-3)}, 1.0f},
        {"playsplinefile", {S("cam4"), R(kNaN)}, 1.0f},  {"playsplinefile", {S("cam4"), NIL}, 1.0f},
        {"playsplinefile", {S("Cam4"), S("2")}, 1.0f},   {"playsplinefiledefault", {S("cam4"), I(2)}, 1.0f},
    };
    for (const auto& r : rates) {
        // Each slot field is poisoned before the call, so the expectations prove the native resets
        // time and rate rather than keeping them.
        s.runtime.cameraPositionSpline = nullptr;
        s.runtime.cameraPositionTime = 9.0f;
        s.runtime.cameraPositionRate = 7.0f;
        EXPECT_TRUE(truth(s.call(r.native, r.args))) << r.native << " " << r.args.size();
        EXPECT_EQ(s.runtime.cameraPositionSpline, cam4);
        EXPECT_EQ(s.runtime.cameraPositionTime, 0.0f) << "a path starts from its beginning";
        EXPECT_NEAR(s.runtime.cameraPositionRate, r.rate, 1e-4f) << r.native << " " << r.args.size();
    }

    // A look-at path takes the other slot and leaves the camera's path playing on.
    s.runtime.cameraPositionTime = 1.0f;
    EXPECT_TRUE(truth(s.call("playsplinefiledefault", {S("look4")})));
    EXPECT_EQ(s.runtime.cameraTargetSpline, look4);
    EXPECT_EQ(s.runtime.cameraPositionSpline, cam4);
    EXPECT_EQ(s.runtime.cameraPositionTime, 1.0f);

    // Names the table lacks start nothing.
    for (const std::vector<Value>& args : {std::vector<Value>{S("nope"), I(2)}, std::vector<Value>{},
                                           std::vector<Value>{H(s.runtime.playerHandle)}}) {
        EXPECT_FALSE(truth(s.call("playsplinefile", args)));
        EXPECT_FALSE(truth(s.call("playsplinefiledefault", args)));
    }
    // Failed starts leave both slots untouched.
    EXPECT_EQ(s.runtime.cameraPositionSpline, cam4);
    EXPECT_EQ(s.runtime.cameraTargetSpline, look4);

    s.runtime.cameraPositionSpline = nullptr;
    // issplineplaying answers true while either slot holds a path.
    EXPECT_TRUE(truth(s.call("issplineplaying"))) << "the look path alone";
}

// The position goes through toWorld, while the view is a direction added to the eye unconverted.
// The first update after these calls turns them into the active script camera.
TEST(CameraNatives, ScriptedCameraIsPlacedAimedAndReadBackInScriptUnits) {
    EntityNativesLevel s;
    s.level.world.scale = 2.0f; // script units differ from engine units
    EXPECT_FALSE(truth(s.call("iscutsceneinprogress")));
    s.call("cutscenestart");
    EXPECT_TRUE(truth(s.call("iscutsceneinprogress")));

    s.call("setcameraposition", {V(4, 2, 9)});
    s.call("setcameraview", {V(0, -1, -4)});
    s.level.update(0.1f);
    const Vector3 eye = s.runtime.toWorld({4, 2, 9});
    ASSERT_TRUE(s.runtime.fixedCameraPosition.has_value());
    expectNear(*s.runtime.fixedCameraPosition, eye, "the position in engine units");
    EXPECT_TRUE(s.runtime.scriptCameraActive);
    expectNear(s.runtime.scriptCameraPosition, eye, "camera");
    expectNear(s.runtime.scriptCameraTarget, eye + Vector3{0, -1, -4}, "the view is not converted");

    const uint32_t crate = s.handle("crate01");
    // The look-at native takes a name in any case and stores the entity's handle.
    s.call("cameraforcelookatentity", {S("Crate01")});
    EXPECT_EQ(s.runtime.cameraLookAtEntity, crate);
    s.level.update(0.1f);
    // The target is the entity's position raised by 1.5 on y.
    expectNear(s.runtime.scriptCameraTarget, s.record("crate01").position + Vector3{0, 1.5f, 0}, "crate");
    // An unknown name, a handle that matches nothing, the raw integer of a real handle, and nil
    // all clear the look-at to 0.
    for (const Value& none : {S("nope"), H(9999), I(crate), NIL}) {
        s.runtime.cameraLookAtEntity = crate;
        s.call("cameraforcelookatentity", {none});
        EXPECT_EQ(s.runtime.cameraLookAtEntity, 0u) << int(none.kind);
    }
    s.runtime.cameraLookAtEntity = crate;
    s.call("camerastoplookatentity");
    EXPECT_EQ(s.runtime.cameraLookAtEntity, 0u);

    // Written straight to the field, so getcameraposition is read without a camera update
    // overwriting it.
    s.runtime.cameraPosition = {8, 4, 18}; // as the session reports its camera
    const Value seen = s.call("getcameraposition");
    EXPECT_EQ(seen.kind, ValueKind::Vector);
    // The native answers in script units, and toWorld of the answer gives back the engine
    // position.
    expectNear(seen.vector, s.runtime.toScript({8, 4, 18}), "script position");
    expectNear(s.runtime.toWorld(seen.vector), {8, 4, 18}, "back to engine units");
}

// Sets up every camera feature, then checks which ones cutsceneend clears and which survive it.
TEST(CameraNatives, CutsceneEndDropsTheScriptedCameraAndKeepsTheRest) {
    EntityNativesLevel s;
    s.call("cutscenestart");
    s.call("playsplinefile", {S("cam4"), I(2)});
    s.call("playsplinefile", {S("look4")});
    s.call("setcameraposition", {V(4, 2, 9)});
    s.call("setcameraview", {V(0, -1, -4)});
    s.call("cameraforcelookatentity", {S("crate01")});
    s.call("setzoomlerp", {I(2), I(3), I(1)});
    s.call("setcameramodecrane", {B(true)});
    s.call("handcamsetactive", {B(true)});
    s.call("handcamsetalleffects", {B(true)});
    // Half a second at rate 2 puts the position path at 1.0 and the look path at rate 1 at 0.5.
    // The zoom ramp from 2 to 3 over 1 s is at 2.5.
    s.level.update(0.5f);
    // Raised after the update so the noise is not decayed when checked. Level 10 is capped at 1.
    s.call("whitenoisesetval", {I(10)});
    ASSERT_TRUE(s.runtime.scriptCameraActive);
    ASSERT_GT(s.runtime.zoom, 2.0f);

    s.call("cutsceneend");
    EXPECT_FALSE(truth(s.call("iscutsceneinprogress")));
    EXPECT_FALSE(truth(s.call("issplineplaying"))) << "both paths dropped";
    EXPECT_EQ(s.runtime.zoom, 1.0f);
    EXPECT_EQ(s.runtime.zoomFrom, 1.0f);
    EXPECT_EQ(s.runtime.zoomTo, 1.0f);
    EXPECT_EQ(s.runtime.zoomDuration, 0.0f);
    EXPECT_FALSE(s.runtime.fixedCameraPosition.has_value());
    EXPECT_FALSE(s.runtime.cameraViewSet);
    EXPECT_EQ(s.runtime.cameraLookAtEntity, 0u);
    EXPECT_FALSE(s.runtime.scriptCameraActive);
    EXPECT_EQ(s.runtime.scriptCameraPosition, Vector3{});
    EXPECT_EQ(s.runtime.scriptCameraTarget, Vector3{});
    // Path times and rates, the crane, the hand-held camera and the noise stay.
    EXPECT_EQ(s.runtime.cameraPositionTime, 1.0f);
    EXPECT_EQ(s.runtime.cameraPositionRate, 2.0f);
    EXPECT_EQ(s.runtime.cameraTargetTime, 0.5f);
    EXPECT_TRUE(s.runtime.craneCameraMode);
    EXPECT_TRUE(s.runtime.handCamActive);
    EXPECT_TRUE(s.runtime.cutsceneEffects[0]);
    EXPECT_EQ(s.runtime.whiteNoise, 1.0f);

    // With the zoom duration at 0 and the camera requests cleared, an update rebuilds neither.
    s.level.update(0.1f);
    EXPECT_EQ(s.runtime.zoom, 1.0f) << "no zoom left to run";
    EXPECT_FALSE(s.runtime.scriptCameraActive);
}

TEST(CameraNatives, PlayedCutScenesAndCutSceneActors) {
    EntityNativesLevel s;
    // hascutscenebeenplayed truncates its number, so 3.7 asks for 3.
    EXPECT_FALSE(truth(s.call("hascutscenebeenplayed", {I(0)}))) << "nothing played yet";
    s.call("markcutsceneasplayed", {I(3)});
    EXPECT_TRUE(truth(s.call("hascutscenebeenplayed", {R(3.7)}))) << "3.7 asks for 3";
    EXPECT_FALSE(truth(s.call("hascutscenebeenplayed", {I(4)})));
    s.call("markcutsceneasplayed", {R(3.2)});
    // markcutsceneasplayed appends every call, repeats included, and keeps the low 32 bits: 2^32 +
    // 5 is stored as 5.
    s.call("markcutsceneasplayed", {I((int64_t(1) << 32) + 5)});
    EXPECT_EQ(s.runtime.playedCutscenes, (std::vector<int32_t>{3, 3, 5})) << "repeats kept, cut to 32 bits";
    EXPECT_TRUE(truth(s.call("hascutscenebeenplayed", {I(3)})));
    EXPECT_TRUE(truth(s.call("hascutscenebeenplayed", {I(5)})));

    s.call("aicutsceneallentitiesenable", {B(true)});
    EXPECT_TRUE(s.runtime.allCutsceneActors);
    // Only a true value enables all actors; a string counts as false.
    s.call("aicutsceneallentitiesenable", {S("yes")});
    EXPECT_FALSE(s.runtime.allCutsceneActors) << "a string is no truth";
}

// whitenoisesetval sets the noise to the truncated level over 10, capped at 1. It only ever raises
// the noise: 3 after 5 and -4 leave 0.5, and 7.9 gives 0.7.
TEST(CameraNatives, WhiteNoiseRisesButNeverFallsByScript) {
    EntityNativesLevel s;
    EXPECT_FALSE(truth(s.call("iswhitenoisedisplaying")));
    const struct {
        Value level;
        float noise;
    } steps[] = {{I(5), 0.5f}, {I(3), 0.5f}, {I(-4), 0.5f}, {R(7.9), 0.7f}, {I(20), 1.0f}, {I(4), 1.0f}};
    for (const auto& step : steps) {
        s.call("whitenoisesetval", {step.level});
        EXPECT_FLOAT_EQ(s.runtime.whiteNoise, step.noise) << step.level.integer << " " << step.level.real;
    }
    EXPECT_TRUE(truth(s.call("iswhitenoisedisplaying")));
    // The update lowers the noise by 2 per second: 1.0 - 2 * 0.25 = 0.5, and the next 0.25 s
    // empties it.
    s.level.update(0.25f);
    EXPECT_FLOAT_EQ(s.runtime.whiteNoise, 0.5f) << "falls by 2 a second";
    s.level.update(0.25f);
    EXPECT_FALSE(truth(s.call("iswhitenoisedisplaying")));
    // The display test lies between these two values: 0.01 counts as off and 0.02 as on.
    s.runtime.whiteNoise = 0.01f;
    EXPECT_FALSE(truth(s.call("iswhitenoisedisplaying")));
    s.runtime.whiteNoise = 0.02f;
    EXPECT_TRUE(truth(s.call("iswhitenoisedisplaying")));
}

// The two cut-scene effect flags, the four overlays and the other-effects flag are tracked
// separately from handCamActive.
TEST(CameraNatives, HandCamEffectSwitchesLeaveTheWobbleAlone) {
    EntityNativesLevel s;
    EXPECT_EQ(s.runtime.cutsceneEffects, (std::array<bool, 2>{false, false})) << "off until a script asks";
    const std::array<bool, 4> allOn{true, true, true, true};
    s.call("handcamsetactive", {B(true)});

    // handcamsetalleffects sets effect 0, all four overlays and handCamOtherEffects, but never
    // effect 1.
    s.call("handcamsetalleffects", {B(true)});
    EXPECT_TRUE(s.runtime.cutsceneEffects[0]) << "the look";
    EXPECT_FALSE(s.runtime.cutsceneEffects[1]) << "not the noise";
    EXPECT_EQ(s.runtime.handCamOverlays, allOn);
    EXPECT_TRUE(s.runtime.handCamOtherEffects);

    // handcamsetothereffects sets effect 1 and handCamOtherEffects together, and 0 clears both.
    s.call("handcamsetothereffects", {B(true)});
    EXPECT_TRUE(s.runtime.cutsceneEffects[1]);
    s.call("handcamsetothereffects", {I(0)});
    EXPECT_FALSE(s.runtime.cutsceneEffects[1]);
    EXPECT_FALSE(s.runtime.handCamOtherEffects);
    EXPECT_TRUE(s.runtime.cutsceneEffects[0]);
    EXPECT_EQ(s.runtime.handCamOverlays, allOn);

    // 0.5 counts as true here, so effect 1 stays on through the all-effects switch-off that
    // follows.
    s.call("handcamsetothereffects", {R(0.5)});
    s.call("handcamsetalleffects", {B(false)});
    EXPECT_FALSE(s.runtime.cutsceneEffects[0]);
    EXPECT_EQ(s.runtime.handCamOverlays, (std::array<bool, 4>{}));
    EXPECT_FALSE(s.runtime.handCamOtherEffects);
    EXPECT_TRUE(s.runtime.cutsceneEffects[1]) << "the noise has its own switch";
    EXPECT_TRUE(s.runtime.handCamActive) << "the wobble has its own switch";
}

// Entering crane mode restarts the crane time from the poisoned 3 back to 0. The crane position
// goes through toWorld like any script position.
TEST(CameraNatives, CraneIsPlacedAndLooksAtAnEntityWithAScaledOffset) {
    EntityNativesLevel s;
    s.level.world.scale = 2.0f;
    s.runtime.craneCameraTime = 3.0f;
    s.call("setcameramodecrane", {B(true)});
    EXPECT_TRUE(s.runtime.craneCameraMode);
    EXPECT_EQ(s.runtime.craneCameraTime, 0.0f);
    s.call("setcameraposcrane", {V(1, 5, 2)});
    expectNear(s.runtime.craneCameraPosition, s.runtime.toWorld({1, 5, 2}), "crane position");

    // The offset is multiplied by the scale of 2 and not shifted as a position would be, so (1, 2,
    // 3) becomes (2, 4, 6). cutsceneCamera aims at the entity's position plus that offset.
    s.call("setcameralookatentitycrane", {S("crate01"), V(1, 2, 3)});
    EXPECT_EQ(s.runtime.craneLookAtEntity, s.handle("crate01"));
    EXPECT_EQ(s.runtime.craneLookOffset, (Vector3{2, 4, 6})) << "scaled, without the centre";
    const Game::LevelRuntime::CutsceneCamera camera = s.runtime.cutsceneCamera();
    EXPECT_TRUE(camera.valid);
    expectNear(camera.target, s.record("crate01").position + Vector3{2, 4, 6}, "crane target");

    // A bad entity clears the handle to 0, yet the scaled offset (1, 1, 1) to (2, 2, 2) is still
    // stored.
    for (const Value& none : {S("nope"), H(9999), NIL}) {
        s.call("setcameralookatentitycrane", {none, V(1, 1, 1)});
        EXPECT_EQ(s.runtime.craneLookAtEntity, 0u) << int(none.kind);
        EXPECT_EQ(s.runtime.craneLookOffset, (Vector3{2, 2, 2}));
    }
    s.call("setcameramodecrane", {B(false)});
    // Leaving crane mode makes the cut-scene camera invalid.
    EXPECT_FALSE(s.runtime.cutsceneCamera().valid);
}

// entityplaycutsceneanimation queues a teleport, a heading and a clip only for the player. It
// accepts a handle or the name Player, and rejects hunters, crates, unknown names, nil and the raw
// integer of the player's handle.
TEST(CameraNatives, CutSceneAnimationPosesOnlyThePlayer) {
    EntityNativesLevel s;
    ASSERT_NE(s.runtime.playerHandle, 0u);
    s.level.addHunter("h1", {2, 0, 2});
    // True when any of the three player requests is queued.
    const auto pending = [&s] {
        return s.runtime.playerTeleport.pending || s.runtime.playerHeading.pending ||
               !s.runtime.playerClipRequest.empty();
    };
    for (const Value& other : {S("h1"), S("crate01"), S("nope"), H(9999), I(s.runtime.playerHandle), NIL}) {
        s.call("entityplaycutsceneanimation", {other, V(1, 0, 2), R(90), S("Cut_Pose")});
        EXPECT_FALSE(pending()) << other.text << " " << int(other.kind);
    }

    for (const Value& player : {H(s.runtime.playerHandle), S("Player")}) {
        s.call("entityplaycutsceneanimation", {player, V(1, 0, 2), R(90), S("Cut_Pose")});
        // Taking the requests empties their queues, and the clip is cleared by hand, so the second
        // player form starts clean.
        const auto teleport = s.runtime.takePlayerTeleport();
        const auto heading = s.runtime.takePlayerHeading();
        EXPECT_TRUE(teleport.pending && heading.pending);
        expectNear(teleport.value, s.runtime.toWorld({1, 0, 2}), "teleport");
        // The heading is the angle in radians plus pi: 90 degrees is pi / 2, and pi / 2 + pi = 1.5
        // pi.
        EXPECT_NEAR(heading.value, 1.5f * 3.14159265f, 1e-5f) << "90 degrees + pi";
        EXPECT_EQ(s.runtime.playerClipRequest, "Cut_Pose") << "as the script wrote it";
        s.runtime.playerClipRequest.clear();
    }
}

TEST(CameraNatives, AScriptCutSceneRunsItsCameraAndSkipsToItsEnd) {
    // Builds a level script whose OnCreate starts a cut-scene, places and aims the camera, sleeps
    // and would then end it.
    TestLevel level;
    level.files.scripts[0].source = "scriptmain testlvl;\nentity testlvl : et_level;\n"
                                    "script OnCreate;\nvar p, v : vec3d;\n"
                                    "begin cutscenestart(); setvector(p, 4, 2, 9); setcameraposition(p);\n"
                                    "setvector(v, 0, -1, -4); setcameraview(v); sleep(4000); cutsceneend();\n"
                                    "end;\nend\n";
    level.load();
    Game::LevelRuntime& runtime = *level.runtime;
    const std::string started = level.start();
    // start returns its report, and that report must show that no called native is unbound.
    EXPECT_NE(started.find("runtime: 0 natives the scripts call are not bound:\n"), std::string::npos)
        << started;
    // One update runs OnCreate as far as the sleep, so the cut-scene is still active.
    level.update(0.1f);
    ASSERT_TRUE(runtime.cutsceneActive);
    EXPECT_TRUE(runtime.scriptCameraActive);
    expectNear(runtime.scriptCameraPosition, runtime.toWorld({4, 2, 9}), "camera");
    expectNear(runtime.scriptCameraTarget, runtime.toWorld({4, 2, 9}) + Vector3{0, -1, -4}, "target");

    testing::internal::CaptureStderr();
    // skipCutscene writes one line to stderr, ends the cut-scene at once, and drops the script
    // camera and fixed position.
    runtime.skipCutscene();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "runtime: cut-scene skipped\n");
    EXPECT_FALSE(runtime.cutsceneActive);
    EXPECT_FALSE(runtime.scriptCameraActive);
    EXPECT_FALSE(runtime.fixedCameraPosition.has_value());
}

} // namespace
