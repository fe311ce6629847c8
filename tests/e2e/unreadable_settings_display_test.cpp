#include "tests/support/built_paths.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/settings_file_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unreadable_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

struct UnreadableSettings : TestSupport::SampleRootRun {
    // Three frames of the sample's first level, the user's folders below `home`; `more` adds options.
    TestSupport::ProcessResult runThreeFrames(const std::vector<std::string>& more = {}) {
        std::vector<std::string> arguments = {"--game-root", root,          "--windowed",   "--size",
                                              "320x240",     "--skip-menu", "--no-cutscene"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return TestSupport::runProcess(TAVOMIRE_EXE, arguments,
                                       {"APPDATA=" + home.file("appdata"), "HOME=" + home.file("home"),
                                        "USERPROFILE=" + home.file("home"), "TAVOMIRE_TEST_FRAMES=3",
                                        "ALSOFT_DRIVERS=null", "LD_PRELOAD=libvulkan_lvp.so",
                                        "ASAN_OPTIONS=verify_asan_link_order=0"});
    }
};

// A Settings.dat the program may not read holds the user's bindings and progress all the same: the
// run says why it uses the defaults and leaves the file as it is, without a backup or a temporary file.
TEST_F(UnreadableSettings, ComesOutOfTheRunUnchanged) {
    std::array<int32_t, 76> keys{}, pad{};
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i] = int32_t(i) + 40;
        pad[i] = int32_t(1) << (i % 20);
    }
    std::array<int32_t, 24> options = {1, 0, 3, 4, 12, 1, 3, 3, 3,  0, 1,  0,
                                       0, 0, 2, 1, 0,  0, 1, 1, 15, 4, 19, 1};
    const std::vector<uint8_t> users = TestSupport::settingsFile(keys, options, pad);
    const std::string settings = out.write("saves/Settings.dat", users);
    if (!TestSupport::startProgramsWithoutReadOverride())
        GTEST_SKIP() << "the engine would run with the right to read every file";
    chmod(settings.c_str(), 0);

    const auto run = runThreeFrames({"--save-dir", out.file("saves")});
    chmod(settings.c_str(), 0600);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("main: " + settings +
                           ": cannot be read (Permission denied); the default settings are used and the file "
                           "is left as it is\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("main: could not save " + settings + ": it could not be read at start-up\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(TestSupport::readBytes(settings), users);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out.file("saves")))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Settings.dat"}) << "no backup and no temporary file";
}

// The README names the folder below the home folder where the sample game keeps its saves and
// Settings.dat; a run without --save-dir writes its settings there when it ends.
TEST_F(UnreadableSettings, TheReadmeNamesWhereTheSampleKeepsItsSettings) {
    const std::string readme = TestSupport::readText(std::string(TAVOMIRE_SOURCE_DIR) + "/README.md");
    const std::string marker = "`~/Documents/";
    const size_t start = readme.find(marker);
    ASSERT_NE(start, std::string::npos) << "the README names no save folder below ~/Documents";
    const size_t end = readme.find('`', start + 1);
    ASSERT_NE(end, std::string::npos);
    const std::string folder = readme.substr(start + 2, end - start - 2); // after "`~/"

    const auto run = runThreeFrames();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(home.file("home/" + folder) + "/Settings.dat"))
        << folder << "\n"
        << run.err;
}

} // namespace
