/*
 * Runs the engine once on a freshly generated sample root, with the home and application-data
 * folders pointed into a temporary folder. It then checks that the error stream names the root's
 * Game.exe as the source of the tables and that the table files under the application-data folder
 * hold their expected lines.
 */
#include "tests/support/built_paths.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using TestSupport::TempDir;

TEST(StartupTables, SampleRootPassesTheBuildCheckAndWritesTheTables) {
    TempDir home, out;
    ASSERT_TRUE(TestSupport::generateSampleRoot(out));
    const std::string root = TestSupport::sampleRootFolder(out);
    const std::string appData = home.file("appdata");
    auto r = TestSupport::runProcess(TAVOMIRE_EXE, {"--game-root", root, "--windowed"},
                                     {"DISPLAY", "WAYLAND_DISPLAY", "APPDATA=" + appData,
                                      "HOME=" + home.file("home"), "USERPROFILE=" + home.file("home")});
    // The log line gives the path as root plus Game.exe, so root must end in a separator for this
    // text to match.
    EXPECT_NE(r.err.find("main: tables from " + root + "Game.exe\n"), std::string::npos) << r.err;
    const std::string folder = appData + "/Tavomire/exe_tables/";
    const std::string ped = TestSupport::readText(folder + "ped_anims.txt");
    // An rfind from position 0 succeeds only at the very start, so this checks that the file
    // begins with the header line.
    EXPECT_EQ(
        ped.rfind("# Ped clips and behaviours, read from the exe by the engine (Game/exe_tables).\n", 0), 0u);
    EXPECT_NE(ped.find("\nclip 0 Sneak_Stand\n"), std::string::npos);
    EXPECT_NE(TestSupport::readText(folder + "director_speech.txt").find("\nline 0 SFX_DIR_A SFX_DIR_C\n"),
              std::string::npos);
    EXPECT_NE(TestSupport::readText(folder + "hunter_speech.txt").find("\nvoice 0 SFX_B2V1_\n"),
              std::string::npos);
}
