#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The sample level starts with two sleeping crates and an iron barrel that falls to the floor while
// the frames run.
TEST(PhysicsProps, SampleLevelMakesItsPropsAndRunsThem) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    TestSupport::TempDir home, out;
    auto made = TestSupport::runProcess(TAVOMIRE_SAMPLE_ROOT_EXE, {out.file("root")});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    auto run = TestSupport::runProcess(TAVOMIRE_EXE,
                                       {"--game-root", out.str() + "root/", "--windowed", "--size", "320x240",
                                        "--skip-menu", "--no-cutscene", "--validation"},
                                       {"APPDATA=" + home.file("appdata"), "HOME=" + home.file("home"),
                                        "USERPROFILE=" + home.file("home"), "TAVOMIRE_TEST_FRAMES=300",
                                        "ALSOFT_DRIVERS=null", "LD_PRELOAD=libvulkan_lvp.so",
                                        "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TestSupport::countOf(run.err, "\nruntime: physics props 3 (iron 1)\n"), 1u) << run.err;
    EXPECT_EQ(run.err.find("Validation Error"), std::string::npos) << run.err;
}
