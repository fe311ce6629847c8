/*
 * Tests the keymap text format and its lookups. It covers key names turned into scancodes, ACTION
 * and KEY lines with the messages for bad lines, lines longer than one read, a missing file, and a
 * large keymap that must load in one pass. Each load goes through loadText, which writes the text
 * into a temporary file, loads it and returns what the load printed. The printed messages give the
 * line number counted from the top of the file. Every message and the closing summary are compared
 * in full.
 */
#include "Game/Characters/anim_keymap.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using Game::AnimKeymap;

namespace {

// Loads the text from a file in a fresh folder and returns what the load printed.
std::string loadText(AnimKeymap& keymap, const std::string& text, std::string* path = nullptr) {
    // Every call gets its own folder, so keymaps from different tests never share a file.
    TestSupport::TempDir dir;
    const std::string file = dir.write("keymap.txt", text);
    if (path)
        *path = file;
    testing::internal::CaptureStderr();
    // The load is expected to succeed even when lines are rejected; only a file that cannot be
    // opened makes it fail, as the missing-file test shows.
    EXPECT_TRUE(keymap.load(file));
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(AnimKeymap, KeyNames) {
    // The cases show that names match without regard to case; letters run A=4 to Z=29; digits 1 to
    // 9 are 30 to 38 and 0 is 39; RETURN and ESC are aliases; F1 to F12 are 58 to 69 and F13 to
    // F24 are 104 to 115; a leading zero is allowed; a lone "F" is the letter; and numbers too
    // large to fit are rejected, not wrapped.
    const struct {
        const char* name;
        int32_t scancode;
    } cases[] = {
        {"A", 4},
        {"z", 29},
        {"1", 30},
        {"9", 38},
        {"0", 39},
        {"ENTER", 40},
        {"return", 40},
        {"Esc", 41},
        {"ESCAPE", 41},
        {"space", 44},
        {"RIGHT", 79},
        {"left", 80},
        {"DOWN", 81},
        {"up", 82},
        {"F1", 58},
        {"f5", 62},
        {"F12", 69},
        {"F13", 104},
        {"F24", 115},
        {"F01", 58},
        {"F0", -1},
        {"F25", -1},
        {"TAB", -1},
        {"F", 9},
        {"FX", -1},
        {"F1A", -1},
        {"", -1},
        {"-", -1},
        {"ENTERS", -1},
        {"F99999999999", -1},
        {"F4294967308", -1}, // 2^32 + 12: would read as F12 if the number wrapped
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnimKeymap::keyScancode(c.name), c.scancode) << c.name;
}

TEST(AnimKeymap, ActionLinesAndTheirMessages) {
    AnimKeymap keymap;
    std::string path;
    const std::string err = loadText(keymap,
                                     "# comment only\n"
                                     "\n"
                                     "\t  ACTION wave Wave_Hand 1 idle   # waves once\n"
                                     "ACTION idle Idle yes\n"
                                     "ACTION sit Sit 0 seated tokens ignored\n"
                                     "ACTION loop11 Loop 11\n"
                                     "ACTION short Clip\n"
                                     "ACTION wave Other 0\n"
                                     "action lower Clip 1\n"
                                     "KEY F5 later\n"
                                     "ACTION later Later 1\n"
                                     "KEY f5 later\r\n",
                                     &path);
    EXPECT_EQ(err, "[keymap] line 7: ACTION needs <name> <clip> <oneshot> [baseAfter]\n"
                   "[keymap] line 8: duplicate action 'wave' ignored\n"
                   "[keymap] line 9: unknown directive 'action' (expected ACTION or KEY)\n"
                   "[keymap] line 10: key 'F5' -> unknown action 'later'\n"
                   "[keymap] loaded " +
                       path + ": 5 actions, 1 key bindings\n");
    // The five actions are wave, idle, sit, loop11 and later; the short line and the duplicate are
    // not counted.
    ASSERT_EQ(keymap.actions.size(), 5u);
    const AnimKeymap::Action* wave = keymap.findAction("wave");
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->clip, "Wave_Hand");
    // Of the flags "1", "yes", "0" and "11", only "1" makes a one-shot.
    EXPECT_TRUE(wave->oneShot);
    EXPECT_EQ(wave->baseAfter, "idle");
    EXPECT_FALSE(keymap.findAction("idle")->oneShot);
    EXPECT_FALSE(keymap.findAction("loop11")->oneShot);
    // The fifth field is the follow-up base, and any fields after it are ignored.
    EXPECT_EQ(keymap.findAction("sit")->baseAfter, "seated");
    EXPECT_EQ(keymap.findAction("idle")->baseAfter, "");
    EXPECT_FALSE(keymap.findAction("sit")->oneShot);
    EXPECT_FALSE(keymap.findAction("Wave")) << "names are compared exactly";
    // Scancode 62 is F5, bound by the last line, so its trailing "\r" did not spoil the action
    // name.
    EXPECT_EQ(keymap.actionForKey(62), "later");
}

TEST(AnimKeymap, KeyLinesRebindAndLookups) {
    AnimKeymap keymap;
    std::string path;
    const std::string err = loadText(keymap,
                                     "ACTION a ClipA 1\n"
                                     "ACTION b ClipB 0\n"
                                     "KEY Q a\n"
                                     "KEY q b\n"
                                     "KEY F0 a\n"
                                     "KEY F25 a\n"
                                     "KEY TAB a\n"
                                     "KEY F01 a more\n"
                                     "KEY Q\n",
                                     &path);
    EXPECT_EQ(err, "[keymap] line 4: key 'q' rebinds 'a' -> 'b'\n"
                   "[keymap] line 5: unknown key 'F0'\n"
                   "[keymap] line 6: unknown key 'F25'\n"
                   "[keymap] line 7: unknown key 'TAB'\n"
                   "[keymap] line 9: KEY needs <key> <action>\n"
                   "[keymap] loaded " +
                       path + ": 2 actions, 3 key bindings\n");
    // Q is scancode 20; the later q line overrides the Q line.
    EXPECT_EQ(keymap.actionForKey(20), "b"); // Q: the last line wins
    EXPECT_EQ(keymap.actionForKey(58), "a"); // F1
    EXPECT_EQ(keymap.actionForKey(4), "");   // unbound
    // 128 and the largest unsigned value are out of the table, and lookups of them return an empty
    // name.
    EXPECT_EQ(keymap.actionForKey(128), "");
    EXPECT_EQ(keymap.actionForKey(0xFFFFFFFFu), "");
    // A rebind adds a new entry and keeps the old one, so the three bindings are Q, q and F01, and
    // the second keeps the key text as written.
    ASSERT_EQ(keymap.bindings.size(), 3u);
    EXPECT_EQ(keymap.bindings[1].key, "q");
    EXPECT_EQ(keymap.bindings[1].scancode, 20);
    EXPECT_EQ(keymap.bindings[1].action, "b");
}

TEST(AnimKeymap, LongLinesAreReadInPiecesThatCountAsLines) {
    AnimKeymap keymap;
    // 1023 bytes of the first piece, then "KEY X a" as the second piece of the same file line.
    const std::string err = loadText(keymap, "ACTION a A 1\n" + std::string(1023, ' ') + "KEY X a\nBOGUS\n");
    EXPECT_NE(err.find("[keymap] line 4: unknown directive 'BOGUS'"), std::string::npos) << err;
    // X is scancode 27, so the piece after the long run of spaces is still read as a normal KEY
    // line.
    EXPECT_EQ(keymap.actionForKey(27), "a");
}

TEST(AnimKeymap, AMissingFileLeavesItEmpty) {
    AnimKeymap keymap;
    loadText(keymap, "ACTION a A 1\nKEY A a\n");
    ASSERT_EQ(keymap.actionForKey(4), "a");
    TestSupport::TempDir dir;
    const std::string missing = dir.file("nope.txt");
    testing::internal::CaptureStderr();
    // The failed load still records the path and leaves the earlier actions and bindings cleared.
    EXPECT_FALSE(keymap.load(missing));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[keymap] cannot open " + missing + "\n");
    EXPECT_EQ(keymap.path, missing);
    EXPECT_TRUE(keymap.actions.empty());
    EXPECT_EQ(keymap.actionForKey(4), "");
}

// A keymap of 20,000 actions, each defined twice, then 20,000 KEY lines that name the last one:
// each line checked against all earlier actions, a billion comparisons; found by name, one pass.
TEST(AnimKeymap, ManyActionsLoadInOnePass) {
    // The text has 40,000 ACTION lines, act0 to act19999 defined first with clip First and again
    // with Second, then 20,000 KEY lines over the letters A to Z.
    constexpr int kActions = 20000;
    std::string text;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kActions; ++i)
            text += "ACTION act" + std::to_string(i) + (pass == 0 ? " First " : " Second ") + "0\n";
    for (int i = 0; i < kActions; ++i)
        text += "KEY " + std::string(1, char('A' + i % 26)) + " act" + std::to_string(kActions - 1) + "\n";
    // The size check makes sure the text really is larger than 1 MB before it is loaded.
    ASSERT_GT(text.size(), 1'000'000u);

    AnimKeymap keymap;
    std::string path;
    const std::string err = loadText(keymap, text, &path);
    ASSERT_EQ(keymap.actions.size(), size_t(kActions));
    EXPECT_EQ(keymap.bindings.size(), size_t(kActions));
    for (int i : {0, 1, kActions / 2, kActions - 1}) {
        const AnimKeymap::Action* action = keymap.findAction("act" + std::to_string(i));
        ASSERT_TRUE(action) << i;
        // Each action keeps the slot of its first definition, so act i is at index i of the
        // actions array.
        EXPECT_EQ(action - keymap.actions.data(), i) << "the first definition stays";
        EXPECT_EQ(action->clip, "First") << i;
    }
    EXPECT_FALSE(keymap.findAction("act" + std::to_string(kActions)));
    // Scancode 4 is A; every KEY line names act19999, so A maps to it however many times it was
    // rebound.
    EXPECT_EQ(keymap.actionForKey(4), "act" + std::to_string(kActions - 1));
    EXPECT_NE(err.find("[keymap] line 20001: duplicate action 'act0' ignored\n"), std::string::npos);
    EXPECT_NE(err.find("[keymap] loaded " + path + ": 20000 actions, 20000 key bindings\n"),
              std::string::npos);
}
