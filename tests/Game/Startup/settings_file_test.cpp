/*
 * Tests how Settings.dat is read at start-up and written back at exit. loadSettings fills a
 * GameSettings and returns a SettingsStart, which saveSettings takes later, so the two are called
 * as a pair. Both write any message for the user to the stream they are given. A missing, good or
 * wrong-sized file is replaced at exit by the run's settings, and any old bytes are kept in a .bak
 * file. A file that cannot be read, or whose backup cannot be made, is left untouched.
 */
#include "Game/Saves/game_settings.h"
#include "Game/Startup/settings_file.h"

#include "tests/support/settings_file_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unreadable_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

using Game::GameSettings;
using TestSupport::readBytes;
using TestSupport::TempDir;

namespace fs = std::filesystem;

namespace {

// Fills the table with consecutive values from base, so base 100 gives 100, 101 … 175, and each
// slot of a written file is recognisable.
std::array<int32_t, 76> table(int32_t base) {
    std::array<int32_t, 76> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = base + static_cast<int32_t>(i);
    return t;
}

// Starts from the defaults and sets brightness to 17, the value the tests look for to see that the
// user's file was read.
std::array<int32_t, 24> userOptions() {
    std::array<int32_t, 24> o = Game::defaultOptionsBlock();
    o[Game::OptionWord::Brightness] = 17;
    return o;
}

// What one run does with the Settings.dat it finds: the lines it writes at start-up and at exit,
// and what is in the file and its backup afterwards. The run changes the brightness.
struct RunLines {
    std::string start, exit;
};

// Loads, sets brightness to 3 so the saved bytes differ from those loaded, then saves, and returns
// the text each step wrote.
RunLines runOver(const std::string& path, GameSettings& settings) {
    std::ostringstream start, exit;
    const Game::SettingsStart found = Game::loadSettings(settings, path, start);
    settings.options[Game::OptionWord::Brightness] = 3;
    Game::saveSettings(settings, found, exit);
    return {start.str(), exit.str()};
}

TEST(SettingsFile, TheLinesOfAMissingDamagedAndGoodFile) {
    TempDir dir;
    const auto users = TestSupport::settingsFile(table(100), userOptions(), table(900));
    // 700 bytes of 9, which the size check reports against the expected 704.
    const std::vector<uint8_t> damaged(700, 9);
    struct Case {
        const char* what;
        std::function<std::string()> prepare;
        // Empty when the load should print nothing at all.
        std::string startLine; // after "main: <path>: "
        int32_t brightnessRead;
        // The bytes the .bak file must hold afterwards.
        std::vector<uint8_t> backup; // empty: none
    };
    // A missing file reads as the defaults and gets no backup. A good file yields brightness 17
    // and is backed up unchanged. A wrong-sized file is reported and read as the defaults, and its
    // damaged bytes are still kept in the backup.
    const Case cases[] = {
        {"missing", [&] { return dir.file("none/Settings.dat"); }, "", Game::defaultOptionsBlock()[22], {}},
        {"good", [&] { return dir.write("good/Settings.dat", users); }, "", 17, users},
        {"wrong size", [&] { return dir.write("short/Settings.dat", damaged); },
         "wrong size (700 bytes, not 704); the default settings are used\n", Game::defaultOptionsBlock()[22],
         damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.prepare();
        GameSettings settings;
        std::ostringstream start;
        const Game::SettingsStart found = Game::loadSettings(settings, path, start);
        // A start line, when there is one, is prefixed with "main: " and the path.
        EXPECT_EQ(start.str(), c.startLine.empty() ? "" : "main: " + path + ": " + c.startLine);
        EXPECT_EQ(settings.options[Game::OptionWord::Brightness], c.brightnessRead);
        // None of these cases asks for the file to be left alone, so saveSettings goes on to
        // write.
        EXPECT_FALSE(found.leaveAlone);
        settings.options[Game::OptionWord::Brightness] = 3;
        std::ostringstream exit;
        Game::saveSettings(settings, found, exit);
        EXPECT_EQ(exit.str(), "");
        const auto written = settings.toBytes();
        // After the save the file holds exactly the run's settings, including brightness 3.
        EXPECT_EQ(readBytes(path), std::vector<uint8_t>(written.begin(), written.end()));
        if (c.backup.empty())
            EXPECT_FALSE(fs::exists(path + ".bak"));
        else
            EXPECT_EQ(readBytes(path + ".bak"), c.backup);
    }
}

// A Settings.dat the user may not read keeps his bindings and progress: the run uses the defaults,
// says so, and leaves the file as it is at exit.
TEST(SettingsFile, AFileThatCannotBeReadComesOutOfTheRunUnchanged) {
    TempDir dir;
    const auto users = TestSupport::settingsFile(table(100), userOptions(), table(900));
    const std::string path = dir.write("saves/Settings.dat", users);
    RunLines lines;
    {
        // The guard removes read access for its lifetime. Where file modes do not stop reading,
        // the test is skipped rather than failed.
        TestSupport::UnreadableFile guard(path);
        if (!guard.unreadable())
            GTEST_SKIP() << "file modes do not stop this test from reading";
        GameSettings settings;
        lines = runOver(path, settings);
        EXPECT_EQ(settings.options[Game::OptionWord::Brightness], 3) << "the run goes on with the defaults";
    }
    EXPECT_EQ(lines.start, "main: " + path +
                               ": cannot be read (Permission denied); the default settings are used and the "
                               "file is left as it is\n");
    EXPECT_EQ(lines.exit, "main: could not save " + path + ": it could not be read at start-up\n");
    EXPECT_EQ(readBytes(path), users);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("saves")), fs::directory_iterator()), 1)
        << "no backup and no temporary file";
}

// A file that became unreadable during the run cannot be backed up: it is not replaced either.
TEST(SettingsFile, AFileWithoutABackupIsNotReplaced) {
    TempDir dir;
    const std::string path = dir.file("saves/Settings.dat");
    GameSettings settings;
    std::ostringstream start;
    // The load happens while the file does not exist yet, so found does not ask for it to be left
    // alone. Only afterwards is the file written and then made unreadable.
    const Game::SettingsStart found = Game::loadSettings(settings, path, start);
    const auto users = TestSupport::settingsFile(table(100), userOptions(), table(900));
    dir.write("saves/Settings.dat", users);
    std::ostringstream exit;
    {
        TestSupport::UnreadableFile guard(path);
        if (!guard.unreadable())
            GTEST_SKIP() << "file modes do not stop this test from reading";
        // Saving first needs a backup of the current file. Since the file cannot be read, the save
        // stops, and the user's bytes stay as they were.
        Game::saveSettings(settings, found, exit);
    }
    EXPECT_EQ(exit.str(), "main: could not save " + path + ": its backup " + path +
                              ".bak could not be made (Permission denied)\n");
    EXPECT_EQ(readBytes(path), users);
}

} // namespace
