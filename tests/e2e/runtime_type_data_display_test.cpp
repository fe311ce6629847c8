#include "tests/support/built_paths.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using TestSupport::TempDir;

// Runs the engine on the level for a few frames and returns its log.
TestSupport::ProcessResult runLevel(const std::string& root, const TempDir& home) {
    return TestSupport::runProcess(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene"},
        {"APPDATA=" + home.file("appdata"), "HOME=" + home.file("home"), "USERPROFILE=" + home.file("home"),
         "TAVOMIRE_TEST_FRAMES=3", "ALSOFT_DRIVERS=null", "LD_PRELOAD=libvulkan_lvp.so",
         "ASAN_OPTIONS=verify_asan_link_order=0"});
}

struct RuntimeTypeData : TestSupport::SampleRootRun {};

// The level's start loads the type data from the tuning pack that the executable's tables name.
TEST_F(RuntimeTypeData, SampleLevelPrintsTheTuningSummary) {
    // The sample pack: aiTypeData.ini (vision 25 m), AISounds.ini (two noises beyond the five
    // built-in ones), WeaponTypeData.ini with ShotTypeData.ini (fists 8/6.5 at 0.35 s),
    // physicsTypeData.ini and the level's entityTypeData.ini (one hunter).
    auto withPack = runLevel(root, home);
    EXPECT_EQ(withPack.exitCode, 0) << withPack.err;
    EXPECT_NE(
        withPack.err.find("\nruntime: 5 tuning files, 7 sounds, 2 hunter records; vision 25 m, fists 8/6.5 "
                          "at 0.35 s\n"),
        std::string::npos)
        << withPack.err;

    std::filesystem::remove(root + "Data/Tune.Pak");
    auto withoutPack = runLevel(root, home);
    EXPECT_EQ(withoutPack.exitCode, 0) << withoutPack.err;
    EXPECT_NE(withoutPack.err.find("\nruntime: no tuning pak (cannot open " + root +
                                   "Data/Tune.Pak), shipped AI defaults\n"),
              std::string::npos)
        << withoutPack.err;
}

} // namespace
