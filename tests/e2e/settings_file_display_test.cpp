#include "Game/Saves/game_settings.h"
#include "tests/support/built_paths.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct SettingsFile : TestSupport::SampleRootRun {};

// A Settings.dat of the wrong size is not read: the run uses the defaults and writes them back at
// exit, after keeping the damaged file once as Settings.dat.bak.
TEST_F(SettingsFile, WrongSizeIsReplacedByDefaultsAtExitAndKeptAsBackup) {
    const std::string damaged(703, '\x07');
    const std::string settings = out.write("saves/Settings.dat", damaged);

    auto run = TestSupport::runProcess(TAVOMIRE_EXE,
                                       {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu",
                                        "--no-cutscene", "--save-dir", out.file("saves")},
                                       {"APPDATA=" + home.file("appdata"), "HOME=" + home.file("home"),
                                        "USERPROFILE=" + home.file("home"), "TAVOMIRE_TEST_FRAMES=3",
                                        "ALSOFT_DRIVERS=null", "LD_PRELOAD=libvulkan_lvp.so",
                                        "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("main: tables from " + root + "Game.exe\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("main: could not save"), std::string::npos) << run.err;

    EXPECT_EQ(TestSupport::readText(settings + ".bak"), damaged);
    EXPECT_EQ(std::filesystem::file_size(settings), 704u);
    Game::GameSettings written;
    ASSERT_TRUE(written.load(settings));
    // The default options block; the bindings come from the executable's default tables.
    EXPECT_EQ(written.options, Game::defaultOptionsBlock());
}

} // namespace
