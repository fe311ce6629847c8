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

TestSupport::ProcessResult runLevel(const std::string& root, const TempDir& home,
                                    const std::vector<std::string>& environmentExtra, int frames) {
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
    environment.push_back("TAVOMIRE_TEST_FRAMES=" + std::to_string(frames));
    environment.insert(environment.end(), environmentExtra.begin(), environmentExtra.end());
    return TestSupport::runProcess(TAVOMIRE_EXE,
                                   {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu",
                                    "--no-cutscene", "--no-mouse-look"},
                                   environment);
}

using TestSupport::kXdotool;

bool isRed(const uint8_t* p) {
    return p[0] >= 60 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
}

// The rows of the red north wall in two columns of the window, clear of the player's body; 0 when
// the window is not found.
uint32_t wallRows(const TestSupport::ScreenCapture& capture) {
    uint32_t geometry[4] = {};
    if (capture.rgb.empty() || !TestSupport::engineWindowGeometry(geometry) || geometry[2] != 320 ||
        geometry[3] != 240 || geometry[0] + 320 > capture.width || geometry[1] + 240 > capture.height)
        return 0;
    uint32_t rows = 0;
    for (uint32_t x : {30u, 290u})
        for (uint32_t y = 0; y < 240; ++y)
            rows += isRed(&capture.rgb[(size_t(geometry[1] + y) * capture.width + geometry[0] + x) * 3]);
    return rows;
}

void sendToWindow(const char* action, const char* key) {
    TestSupport::runProcess(
        kXdotool, {"search", "--onlyvisible", "--name", "^Tavomire$", "windowfocus", "--sync", action, key});
}

struct PlayerWalkRun : TestSupport::SampleRootRun {};

} // namespace

// The player starts facing trig_a 6 m ahead: walking forward for as long as the run takes at the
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
    // At most 0.1 s a frame, and as many frames again for the trigger's handler at 60 a second.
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

    uint32_t before = 0, after = 0;
    int stage = 0, polls = 0;
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene",
         "--no-mouse-look"},
        TestSupport::engineRunEnvironment(home.str()), out.file("engine.log"), [&](const std::string& log) {
            if (stage == 0) {
                // The level is on the screen: measure the wall, then hold W.
                if (log.find("session: lighting") == std::string::npos)
                    return false;
                before = wallRows(TestSupport::captureScreen());
                if (before == 0 && ++polls < 20)
                    return false;
                sendToWindow("keydown", "w");
                stage = 1;
                polls = 0;
                return false;
            }
            if (stage == 1) {
                // Until the trigger has fired (at most about 20 s on a loaded machine).
                if (log.find("runtime: spawned Gen_Save_Point save02") == std::string::npos && ++polls < 65)
                    return false;
                sendToWindow("keyup", "w");
                stage = 2;
                return false;
            }
            after = wallRows(TestSupport::captureScreen());
            return true;
        });
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    EXPECT_NE(log.find("runtime: spawned Gen_Save_Point save02 (Trigger_Inst) at ("), std::string::npos)
        << log;
    EXPECT_GT(before, 0u) << "no wall before the walk";
    EXPECT_GT(after, before) << "the wall's band after the walk";
}
