#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_floor_steps.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct LevelAudioRun : TestSupport::SampleRootRun {};

// The sample level's radio plays its script's sounds (slot 0 once, slot 1 looped on the player, a
// numbered sound once), and a hunter walking its patrol near the player, who stands still, steps with
// the samples of the sample floor's class.
TEST_F(LevelAudioRun, TheRadioPlaysAndTheHuntersStep) {
    // The floor's texture is "floor": its class comes from mat.bin, its samples from the class, their
    // names from the bank's list.
    const std::vector<std::string> floorSteps = TestSupport::sampleFloorStepNames(root);
    ASSERT_FALSE(floorSteps.empty());

    auto run = TestSupport::runProcess(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene", "--ai-log",
         "--player-at", "-6,-2"},
        {"APPDATA=" + home.file("appdata"), "HOME=" + home.file("home"), "USERPROFILE=" + home.file("home"),
         "TAVOMIRE_TEST_FRAMES=150", std::string("TAVOMIRE_TEST_STEP=") + TestSupport::kTestStepText,
         "ALSOFT_DRIVERS=null", "LD_PRELOAD=libvulkan_lvp.so", "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string& log = run.err;

    EXPECT_EQ(TestSupport::countOf(log, "[sound] SAMPLE_14054\n"), 1u) << log;
    EXPECT_EQ(TestSupport::countOf(log, "[sound] SAMPLE_14070\n"), 1u) << log;
    EXPECT_EQ(TestSupport::countOf(log, "[sound] SAMPLE_14072\n"), 1u) << log;
    EXPECT_GT(TestSupport::soundLinesOf(log, floorSteps), 0u) << log;
}

} // namespace
