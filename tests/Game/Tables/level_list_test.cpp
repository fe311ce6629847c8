/*
 * Checks the level list loader against text files written into a temporary folder, with and
 * without a parsed game text supplying titles. Each accepted LEVEL line yields an entry whose
 * scene number counts accepted lines from 1 and whose name is the following word in lower case.
 * Titles come from LVL_<n> and LVL_<n>A keys. Table-driven cases go through entriesOf, which
 * flattens the loaded entries into comparable triples. Error cases compare both the numeric code
 * and the message.
 */
#include "Game/Tables/level_list.h"
#include "tests/support/gxt_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Game::LevelEntry;

// Plain mirror of a loaded entry's scene number, name and title. The defaulted equality lets a
// whole expected list be compared, and printed on failure, in one EXPECT_EQ.
struct Entry {
    int32_t scene;
    std::string name;
    std::string title;
    bool operator==(const Entry&) const = default;
};

// Copies the three checked fields in list order, so the comparison also checks that scene numbers
// follow file order.
std::vector<Entry> entriesOf(const std::vector<LevelEntry>& list) {
    std::vector<Entry> entries;
    for (const LevelEntry& entry : list)
        entries.push_back({entry.sceneNumber, entry.levelName, entry.title});
    return entries;
}

TEST(LevelList, AcceptedLinesAndSceneNumbers) {
    TestSupport::TempDir dir;
    // Only a line whose first word is exactly LEVEL and that carries a name counts. Lower-case
    // level, LEVELS and XLEVEL are skipped, and words after the name are ignored. Skipped lines
    // take no scene number, so Delta is scene 1.
    struct Case {
        const char* what;
        std::string text;
        std::vector<Entry> entries;
    } cases[] = {
        {"two levels around other text",
         "LEVEL Alpha\nsome other text\nLEVEL Beta\n",
         {{1, "alpha", ""}, {2, "beta", ""}}},
        {"lower-case keyword and a bare LEVEL use no number",
         "level gamma\nLEVEL\nLEVEL   \nLEVEL Delta extra words\n",
         {{1, "delta", ""}}},
        {"CRLF, tabs and no final line end",
         "\tLEVEL\tOne\r\n\r\nLEVEL Two",
         {{1, "one", ""}, {2, "two", ""}}},
        {"LEVELS is no keyword", "LEVELS x\nXLEVEL y\nLEVEL z\n", {{1, "z", ""}}},
    };
    for (const Case& c : cases) {
        const auto list = Game::loadLevelList(dir.write("levels.txt", c.text), nullptr);
        // A rejected file ends the test here, tagged with the case description, because value()
        // below needs a list.
        ASSERT_TRUE(list) << c.what;
        EXPECT_EQ(entriesOf(list.value()), c.entries) << c.what;
    }
}

// Scene 1 joins LVL_1 and LVL_1A with a space, giving "Dawn Harbour". Scene 2's second text "-" is
// dropped, leaving "Dawn", while scene 4's "--" is kept. Scene 3 has only LVL_3A and so gets no
// title. The lower-case lvl_1 key is never consulted.
TEST(LevelList, TitlesFromTheGameText) {
    TestSupport::TempDir dir;
    const std::string path = dir.write("levels.txt", "LEVEL a\nLEVEL b\nLEVEL c\nLEVEL d\n");
    const auto parsed = Assets::GameText::parse(TestSupport::writeGxt({{"LVL_1", u"Dawn"},
                                                                       {"LVL_1A", u"Harbour"},
                                                                       {"LVL_2", u"Dawn"},
                                                                       {"LVL_2A", u"-"},
                                                                       {"LVL_3A", u"Orphan"},
                                                                       {"LVL_4", u"Dusk"},
                                                                       {"LVL_4A", u"--"},
                                                                       {"lvl_1", u"wrong case"}}),
                                                "test.gxt");
    ASSERT_TRUE(parsed.has_value());
    const Assets::GameText& text = parsed.value();
    const auto list = Game::loadLevelList(path, &text);
    ASSERT_TRUE(list);
    EXPECT_EQ(
        entriesOf(list.value()),
        (std::vector<Entry>{{1, "a", "Dawn Harbour"}, {2, "b", "Dawn"}, {3, "c", ""}, {4, "d", "Dusk --"}}));
}

// Keys may share one text: a game text whose scene keys (up to LVL_9999 and LVL_999A, keys having at
// most 8 bytes) all point at one text of 100,000 characters made a copy of it per title, a gigabyte
// in all. Each of a title's two texts is taken up to 127 bytes, and a shared text is read once.
TEST(LevelList, TitlesOfASharedLongTextAreCut) {
    // Every level is named a, so only the scene number tells entries apart.
    constexpr int kScenes = 9999;
    TestSupport::TempDir dir;
    std::string levels;
    for (int i = 0; i < kScenes; ++i)
        levels += "LEVEL a\n";
    const std::string path = dir.write("levels.txt", levels);
    std::vector<std::string> keys;
    // Scenes 1 and 2 get their own texts. From 3 on, every key built here points at the one shared
    // long text, with an A key only below 1000.
    for (int i = 3; i <= kScenes; ++i) {
        keys.push_back("LVL_" + std::to_string(i));
        if (i < 1000)
            keys.push_back("LVL_" + std::to_string(i) + "A");
    }
    std::u16string longText(100000, u'x');
    // The different first character shows that the part kept is the start of the text.
    longText[0] = u'T';
    const auto parsed =
        Assets::GameText::parse(TestSupport::writeGxtSharingText({{"LVL_1", std::u16string(127, u'a')},
                                                                  {"LVL_1A", std::u16string(128, u'b')},
                                                                  {"LVL_2", u"Short"},
                                                                  {"LVL_2A", u"-"}},
                                                                 keys, longText),
                                "test.gxt");
    ASSERT_TRUE(parsed.has_value());
    const auto list = Game::loadLevelList(path, &parsed.value());
    ASSERT_TRUE(list);
    const std::vector<LevelEntry>& entries = list.value();
    ASSERT_EQ(entries.size(), size_t(kScenes));
    // The 127 a's are kept whole, while the 128 b's lose one to the 127-byte cut.
    EXPECT_EQ(entries[0].title, std::string(127, 'a') + " " + std::string(127, 'b'));
    EXPECT_EQ(entries[1].title, "Short");
    const std::string cut = "T" + std::string(126, 'x');
    size_t held = 0;
    // Summing capacity rather than size measures the memory each title really holds. A title
    // copied in full and then shortened would still exceed the bound below.
    for (const LevelEntry& entry : entries) {
        held += entry.title.capacity();
        if (entry.sceneNumber > 2) {
            // Scenes 3 to 999 join two cut copies of the shared text. From 1000 on there is no A
            // key, so the title is one cut copy.
            ASSERT_EQ(entry.title, entry.sceneNumber < 1000 ? cut + " " + cut : cut) << entry.sceneNumber;
        }
    }
    // The bound allows each scene two texts of kSceneTitleTextBytes plus one byte each, far below
    // a full copy of the 100,000-character text per title.
    EXPECT_LE(held, size_t(kScenes) * 2 * (Game::kSceneTitleTextBytes + 1));
}

// Open failures give code 3 and "cannot open <path>", including a missing parent folder and a path
// that is a folder. A readable file with no accepted LEVEL line, including an empty one, gives
// code 2 and "no LEVEL lines in <path>".
TEST(LevelList, Errors) {
    TestSupport::TempDir dir;
    struct Case {
        const char* what;
        std::string path;
        int32_t code;
        std::string message;
    } cases[] = {
        {"missing file", dir.file("none/levels.txt"), 3, "cannot open " + dir.file("none/levels.txt")},
        {"no LEVEL line", dir.write("empty.txt", "level a\nLEVEL\n"), 2,
         "no LEVEL lines in " + dir.file("empty.txt")},
        {"empty file", dir.write("zero.txt", ""), 2, "no LEVEL lines in " + dir.file("zero.txt")},
        {"a folder", dir.mkdir("folder"), 3, "cannot open " + dir.file("folder")},
    };
    for (const Case& c : cases) {
        const auto list = Game::loadLevelList(c.path, nullptr);
        ASSERT_FALSE(list) << c.what;
        EXPECT_EQ(list.error().code, c.code) << c.what;
        EXPECT_EQ(list.error().message, c.message) << c.what;
    }
}

// The folders and file are written in one case and requested in another, so the load succeeds only
// if each path component is matched regardless of case. The level name still comes out
// lower-cased.
TEST(LevelList, NamesResolveInAnyCase) {
    TestSupport::TempDir dir;
    dir.write("InitScripts/Levels/LEVELS.TXT", "LEVEL One\n");
    const auto list = Game::loadLevelList(dir.str() + "initscripts/LEVELS/levels.txt", nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(list.value()[0].levelName, "one");
}

} // namespace
