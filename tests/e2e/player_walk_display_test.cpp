#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/sample_world_objects.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using TestSupport::TempDir;

// The sample player's running speed: the root speed of its "Run_Fwd" clip, as the load logs it.
float runSpeedOf(const std::string& log) {
    const std::string key = "session: speeds move ";
    const size_t at = log.find(key);
    return at == std::string::npos ? 0.0f : std::strtof(log.c_str() + at + key.size(), nullptr);
}

// The player's start, turned to face north (the level's program turns him south otherwise).
constexpr const char* kFacingNorth = "0,0,0";

TestSupport::ProcessResult runLevel(const std::string& root, const TempDir& home,
                                    const std::vector<std::string>& environmentExtra, int frames) {
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
    environment.push_back("TAVOMIRE_TEST_FRAMES=" + std::to_string(frames));
    environment.insert(environment.end(), environmentExtra.begin(), environmentExtra.end());
    return TestSupport::runProcess(TAVOMIRE_EXE,
                                   {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu",
                                    "--no-cutscene", "--no-mouse-look", "--player-at", kFacingNorth},
                                   environment);
}

using TestSupport::kXdotool;

using TestSupport::isRed;

// The rows of the red north wall in two columns of the window's picture, clear of the player's body and
// of the HUD's radar and icon at the bottom corners.
uint32_t wallRows(const TestSupport::ScreenCapture& capture) {
    if (capture.rgb.empty() || capture.width != 320 || capture.height != 240)
        return 0;
    uint32_t rows = 0;
    for (uint32_t x : {75u, 245u})
        for (uint32_t y = 0; y < 240; ++y)
            rows += isRed(&capture.rgb[(size_t(y) * capture.width + x) * 3]);
    return rows;
}

struct PlayerWalkRun : TestSupport::SampleRootRun {};

// The player starts facing north, trig_a 6 m ahead: walking forward for as long as the run takes at the
// sample's running speed brings him into it, and its program spawns the save point; standing still
// spawns nothing.
TEST_F(PlayerWalkRun, WalkingIntoTheTriggerSpawnsTheSavePoint) {
    auto still = runLevel(root, home, {}, 40);
    EXPECT_EQ(still.exitCode, 0) << still.err;
    EXPECT_EQ(still.err.find("runtime: spawned"), std::string::npos) << still.err;
    const float speed = runSpeedOf(still.err);
    ASSERT_GT(speed, 0.0f) << still.err;

    std::ostringstream walk;
    walk << "TAVOMIRE_WALK=0:" << TestSupport::kSampleTriggerFile[1] / speed;
    // Five seconds of the test clock: the walk and the trigger's handler after it.
    auto walked = runLevel(root, home, {walk.str()}, 150);
    EXPECT_EQ(walked.exitCode, 0) << walked.err;
    EXPECT_NE(walked.err.find("runtime: spawned Gen_Save_Point save02 (Trigger_Inst) at ("),
              std::string::npos)
        << walked.err;
}

// The same through the keyboard: W held in the window walks the player into trig_a, whose program
// spawns the save point, and the camera follows him toward the north wall, whose band grows.
TEST_F(PlayerWalkRun, HoldingWWalksIntoTheTriggerAndTheCameraFollows) {
    if (!std::filesystem::exists(kXdotool))
        GTEST_SKIP() << "needs xdotool";

    // Frame 10 before the walk; W is down from frame 11 for three seconds; frame 105 after.
    const long down = 11, up = down + TestSupport::frameAt(3.0), last = up + 4;
    const TestSupport::FrameCaptures captures{out.file("frame"), {down - 1, last}};
    TestSupport::HeldFrames held(out.file("go"));
    held.at(down, [] { return TestSupport::pressKeys({"w"}, "keydown"); });
    held.at(up, [] { return TestSupport::pressKeys({"w"}, "keyup"); });
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str(), last);
    environment.push_back(captures.environment());
    environment.push_back(held.environment());
    const auto run =
        TestSupport::runEngineInWindow(TAVOMIRE_EXE,
                                       {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu",
                                        "--no-cutscene", "--no-mouse-look", "--player-at", kFacingNorth},
                                       environment, out.file("engine.log"), [&](const std::string& log) {
                                           held.release(log);
                                           return false;
                                       });
    EXPECT_TRUE(held.allSent());
    const uint32_t before = wallRows(captures.read(down - 1)), after = wallRows(captures.read(last));
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    EXPECT_NE(log.find("runtime: spawned Gen_Save_Point save02 (Trigger_Inst) at ("), std::string::npos)
        << log;
    EXPECT_GT(before, 0u) << "no wall before the walk";
    EXPECT_GT(after, before) << "the wall's band after the walk";
}

} // namespace
