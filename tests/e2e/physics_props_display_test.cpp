/*
 * Runs the engine on the generated sample level for 300 test frames, with the menu and cutscene
 * skipped and validation on, and checks its error stream for a clean exit, one report of three
 * physics props (one iron) and no validation error.
 */
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct PhysicsProps : TestSupport::SampleRootRun {};

// The sample level starts with two sleeping crates and an iron barrel that falls to the floor while
// the frames run.
TEST_F(PhysicsProps, SampleLevelMakesItsPropsAndRunsThem) {
    // APPDATA, HOME and USERPROFILE all point into the test's temporary home folder.
    auto run = TestSupport::runProcess(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene",
         "--validation"},
        {"APPDATA=" + home.file("appdata"), "HOME=" + home.file("home"), "USERPROFILE=" + home.file("home"),
         "TAVOMIRE_TEST_FRAMES=300", std::string("TAVOMIRE_TEST_STEP=") + TestSupport::kTestStepText,
         "ALSOFT_DRIVERS=null", "LD_PRELOAD=libvulkan_lvp.so", "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The leading newline makes the summary count only at the start of a line, and it must appear
    // exactly once.
    EXPECT_EQ(TestSupport::countOf(run.err, "\nruntime: physics props 3 (iron 1)\n"), 1u) << run.err;
    EXPECT_EQ(run.err.find("Validation Error"), std::string::npos) << run.err;
}

} // namespace
