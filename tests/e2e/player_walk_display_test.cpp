#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_world_objects.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

} // namespace

// The player starts facing trig_a 6 m ahead: walking forward for as long as the run takes at the
// sample's running speed brings him into it, and its program spawns the save point; standing still
// spawns nothing.
TEST(PlayerWalkRun, WalkingIntoTheTriggerSpawnsTheSavePoint) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    TempDir home, out;
    auto made = TestSupport::runProcess(TAVOMIRE_SAMPLE_ROOT_EXE, {out.file("root")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string root = out.str() + "root/";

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
