/*
 * Tests the settings record, which is built from the executable's default-bindings table and a
 * default options block. Loading takes over only a file of exactly 704 bytes: 76 key words, 24
 * option words and 76 pad words at four bytes each. Any other file is refused, with its outcome
 * and problem text reported, and the defaults are kept. Saving backs up an existing file to
 * ".bak", creates missing folders, and on failure leaves the old file and no ".tmp" file behind.
 * The language-suffix mapping is checked as well.
 */
#include "Game/Saves/game_settings.h"
#include "Game/Saves/languages.h"
#include "Game/Tables/exe_tables.h"

#include "tests/support/settings_file_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unreadable_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using Game::GameSettings;
using TestSupport::readBytes;
using TestSupport::settingsFile;
using TestSupport::TempDir;

namespace fs = std::filesystem;

namespace {

// Sets the executable tables' default-bindings block to a known pattern for the test's life.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // The tables are one shared instance, so the real block is copied here and put back in
        // TearDown; otherwise the pattern would leak into later tests.
        saved = Game::ExeTables::instance().defaultBindings;
        auto& block = Game::ExeTables::instance().defaultBindings;
        // Each byte is i*3+1 truncated to 8 bits, so the pattern wraps: byte 100 is 301 mod 256 =
        // 45.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<uint8_t>(i * 3 + 1);
    }
    void TearDown() override { Game::ExeTables::instance().defaultBindings = saved; }

    // Word i of the pattern above, read as little-endian int32.
    static int32_t defaultWord(size_t i) {
        uint32_t w = 0;
        // This is the same byte formula with the same uint8_t cast, so wrapped bytes match
        // SetUp's. Word 0 is built from bytes 1, 4, 7 and 10, giving 0x0A070401.
        for (int b = 0; b < 4; ++b)
            w |= uint32_t(static_cast<uint8_t>((4 * i + b) * 3 + 1)) << (8 * b);
        return static_cast<int32_t>(w);
    }

    // Words 0..75 of the block are expected as key bindings and words 76..151 as pad bindings. The
    // ASSERTs leave the helper at the first mismatch, and the streamed index names which word
    // failed.
    void expectDefaults(const GameSettings& s) {
        EXPECT_EQ(s.options, Game::defaultOptionsBlock());
        for (size_t i = 0; i < 76; ++i) {
            ASSERT_EQ(s.keyBindings[i], defaultWord(i)) << i;
            ASSERT_EQ(s.padBindings[i], defaultWord(76 + i)) << i;
        }
    }

    std::array<uint8_t, 608> saved{};
    TempDir dir;
};

// The index is added at even positions and subtracted at odd ones, so neighbouring words differ:
// table(1000) starts 1000, 999, 1002, 997.
std::array<int32_t, 76> table(int32_t base) {
    std::array<int32_t, 76> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = base + static_cast<int32_t>(i) * (i % 2 ? -1 : 1);
    return t;
}

std::array<int32_t, 24> someOptions() {
    // Every word differs from its default, carried words and out-of-range values included.
    return {3, 0, 9, 2, -12, 7, 0, 1, 9, 0, 1, 55, -1, 4, 1, 0, 0, 123456, 1, 0, 19, 0, 20, 1};
}

TEST_F(SettingsTest, FreshRecordHoldsTheDefaults) {
    GameSettings s;
    expectDefaults(s);
    // Brightness 6 gives 1.2 - 6/20 = 0.9 under the formula checked on the next line.
    EXPECT_EQ(s.options[Game::OptionWord::Brightness], 6);
    EXPECT_FLOAT_EQ(1.2f - s.options[Game::OptionWord::Brightness] / 20.0f, 0.9f);
    EXPECT_EQ(s.options[Game::OptionWord::EffectVolume], 14);
    EXPECT_EQ(s.options[Game::OptionWord::MusicVolume], 14);
}

// A file one byte short, one byte long, empty or absent must all leave the record at its defaults
// and make load return false.
TEST_F(SettingsTest, OnlyA704ByteFileIsTakenOver) {
    const auto good = settingsFile(table(1000), someOptions(), table(1 << 20));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    // One extra zero byte turns the 704-byte image into 705 bytes.
    auto longer = good;
    longer.push_back(0);
    const Case cases[] = {
        {"704 bytes", good, true},
        {"703 bytes", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
        {"705 bytes", longer, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameSettings s;
        EXPECT_EQ(s.load(dir.write("Settings.dat", c.bytes)), c.taken);
        if (c.taken) {
            EXPECT_EQ(s.keyBindings, table(1000));
            EXPECT_EQ(s.options, someOptions());
            EXPECT_EQ(s.padBindings, table(1 << 20));
        } else {
            expectDefaults(s);
        }
    }
    GameSettings s;
    // The parent folder does not exist either, so this also covers a missing directory.
    EXPECT_FALSE(s.load(dir.file("missing/Settings.dat")));
    expectDefaults(s);
}

// When load is given a SizedFileRead, it fills in an outcome and a problem text. The text stays
// empty for Read and Missing.
TEST_F(SettingsTest, LoadSaysWhatIsWrongWithAFileItDoesNotTake) {
    using Outcome = Game::SizedFileRead::Outcome;
    const auto good = settingsFile(table(1000), someOptions(), table(1 << 20));
    struct Case {
        const char* what;
        std::function<std::string()> prepare;
        Outcome outcome;
        std::string problem;
    };
    const Case cases[] = {
        {"704 bytes", [&] { return dir.write("good/Settings.dat", good); }, Outcome::Read, ""},
        {"missing", [&] { return dir.file("none/Settings.dat"); }, Outcome::Missing, ""},
        {"703 bytes", [&] { return dir.write("short/Settings.dat", std::vector<uint8_t>(703, 7)); },
         Outcome::WrongSize, "wrong size (703 bytes, not 704)"},
        {"empty", [&] { return dir.write("empty/Settings.dat", std::string()); }, Outcome::WrongSize,
         "wrong size (0 bytes, not 704)"},
        {"a folder", [&] { return dir.mkdir("folder/Settings.dat"); }, Outcome::Unreadable,
         "cannot be read (Is a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameSettings s;
        Game::SizedFileRead found;
        // Load succeeds only for the Read outcome; every other outcome must keep the defaults.
        EXPECT_EQ(s.load(c.prepare(), &found), c.outcome == Outcome::Read);
        EXPECT_EQ(found.outcome, c.outcome);
        EXPECT_EQ(found.problem, c.problem);
        if (c.outcome != Outcome::Read)
            expectDefaults(s);
    }
}

// A file the user may not read is his all the same: it is neither taken nor replaced, since no
// backup of it can be made.
TEST_F(SettingsTest, AFileThatCannotBeReadIsNeitherTakenNorReplaced) {
    const auto original = settingsFile(table(-5), someOptions(), table(77));
    const std::string path = dir.write("save/Settings.dat", original);
    {
        TestSupport::UnreadableFile guard(path);
        // Some environments ignore file modes; the test is skipped there rather than failing.
        if (!guard.unreadable())
            GTEST_SKIP() << "file modes do not stop this test from reading";
        GameSettings s;
        Game::SizedFileRead found;
        EXPECT_FALSE(s.load(path, &found));
        EXPECT_EQ(found.outcome, Game::SizedFileRead::Outcome::Unreadable);
        EXPECT_EQ(found.problem, "cannot be read (Permission denied)");
        expectDefaults(s);

        std::string problem;
        // The save stops at the backup step, and the problem text names the ".bak" path it could
        // not create.
        EXPECT_FALSE(s.save(path, &problem));
        EXPECT_EQ(problem, "its backup " + path + ".bak could not be made (Permission denied)");
    }
    // The guard's block has closed by this point, so the original file can be read back and
    // compared.
    EXPECT_EQ(readBytes(path), original);
    // The folder must still hold only the original: neither a ".bak" nor a temporary file may be
    // left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("save")), fs::directory_iterator()), 1)
        << "no backup and no temporary file";
}

TEST_F(SettingsTest, SavingUnchangedIsByteIdenticalAndBacksUpOnce) {
    const auto original = settingsFile(table(-5), someOptions(), table(77));
    const std::string path = dir.write("save/Settings.dat", original);
    GameSettings s;
    ASSERT_TRUE(s.load(path));
    // Saving an unchanged record must write the loaded bytes back exactly and leave a ".bak" equal
    // to them.
    ASSERT_TRUE(s.save(path));
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(readBytes(path + ".bak"), original);

    // Only the Brightness word changes, so the expected file is the original image with that one
    // option replaced. The ".bak" must still hold the original bytes.
    s.options[Game::OptionWord::Brightness] = 11;
    ASSERT_TRUE(s.save(path));
    auto changed = someOptions();
    changed[Game::OptionWord::Brightness] = 11;
    EXPECT_EQ(readBytes(path), settingsFile(table(-5), changed, table(77)));
    EXPECT_EQ(readBytes(path + ".bak"), original);
}

// Neither "new" nor "deeper" exists yet, so save has to create both folders. With no earlier file,
// no ".bak" is made.
TEST_F(SettingsTest, SaveCreatesTheFolderAndWritesTheDefaults) {
    const std::string path = dir.file("new/deeper/Settings.dat");
    GameSettings s;
    ASSERT_TRUE(s.save(path));
    std::array<int32_t, 76> keys{}, pad{};
    for (size_t i = 0; i < 76; ++i) {
        keys[i] = defaultWord(i);
        pad[i] = defaultWord(76 + i);
    }
    EXPECT_EQ(readBytes(path), settingsFile(keys, Game::defaultOptionsBlock(), pad));
    EXPECT_FALSE(fs::exists(path + ".bak"));
}

TEST_F(SettingsTest, FailedSaveKeepsTheOldFile) {
    struct Case {
        const char* what;
        std::function<std::string()> prepare;
    };
    const Case cases[] = {
        {"parent is a regular file",
         [&] {
             // A regular file named "file" makes "file/Settings.dat" impossible to create.
             dir.write("file", std::string("x"));
             return dir.file("file/Settings.dat");
         }},
        {"target is a folder",
         [&] {
             // Writing "keep" inside it turns Settings.dat into a folder; that inner file must
             // survive the failed save.
             dir.write("asfolder/Settings.dat/keep", std::string("keep"));
             return dir.file("asfolder/Settings.dat");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.prepare();
        GameSettings s;
        EXPECT_FALSE(s.save(path));
        if (fs::is_directory(path)) {
            EXPECT_EQ(TestSupport::readText(path + "/keep"), "keep");
        }
        // With the error_code overload, a parent that is not a folder yields an empty loop instead
        // of throwing.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(path).parent_path(), ec))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST(Languages, Suffixes) {
    struct Case {
        int32_t word;
        const char* longSuffix;
        const char* shortSuffix;
    };
    // Only words 1 to 4 have suffixes. Zero, larger values, negatives and INT32_MIN all give empty
    // strings.
    const Case cases[] = {{0, "", ""},       {1, "_ger", "_g"}, {2, "_fre", "_f"},
                          {3, "_ita", "_i"}, {4, "_spa", "_s"}, {5, "", ""},
                          {7, "", ""},       {-1, "", ""},      {INT32_MIN, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Game::languageSuffix(c.word), c.longSuffix);
        EXPECT_EQ(Game::shortLanguageSuffix(c.word), c.shortSuffix);
    }
}

} // namespace
