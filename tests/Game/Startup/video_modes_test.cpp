/*
 * Tests the video mode helpers: reducing a display's raw mode list to distinct sorted choices,
 * finding a refresh rate, the texts shown for modes and adapters, matching a saved choice to a
 * list entry, and reading and writing video.cfg. texts renders each mode as its modeText plus " @"
 * and its refresh rate. That way the comparisons also show that screenModes resets the rate to 0.
 */
#include "Game/Startup/launcher.h"
#include "Game/Startup/video_modes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using Game::DisplayChoice;
using Game::DisplayInfo;
using Game::ScreenMode;
namespace VideoModes = Game::VideoModes;

namespace {

std::vector<std::string> texts(const std::vector<ScreenMode>& modes) {
    std::vector<std::string> out;
    for (const ScreenMode& m : modes)
        out.push_back(VideoModes::modeText(m.width, m.height, m.bitsPerPixel) + " @" +
                      std::to_string(int(m.refreshRate)));
    return out;
}

} // namespace

TEST(ScreenModes, DistinctSortedAndLargeEnough) {
    struct Case {
        const char* what;
        std::vector<ScreenMode> raw;
        std::vector<std::string> expected;
    };
    // screenModes keeps one entry per width, height and depth, and drops anything narrower than
    // 640 or shorter than 480. It orders 16-bit modes before 32-bit ones, each group by width and
    // then height. For example, three rates of 1920 x 1080 x 32 leave a single entry.
    const Case cases[] = {
        {"one size at three rates",
         {{1920, 1080, 32, 144}, {1920, 1080, 32, 60}, {1920, 1080, 32, 50}},
         {"1920 x 1080 x 32 ( Fullscreen ) @0"}},
        {"below 640 x 480 dropped",
         {{640, 480, 32, 60}, {639, 480, 32, 60}, {640, 479, 32, 60}},
         {"640 x 480 x 32 ( Fullscreen ) @0"}},
        {"16 bits first, then width, then height",
         {{1024, 768, 32, 60},
          {800, 600, 16, 60},
          {1024, 600, 32, 60},
          {640, 480, 32, 60},
          {1280, 720, 16, 60}},
         {"800 x 600 x 16 ( Fullscreen ) @0", "1280 x 720 x 16 ( Fullscreen ) @0",
          "640 x 480 x 32 ( Fullscreen ) @0", "1024 x 600 x 32 ( Fullscreen ) @0",
          "1024 x 768 x 32 ( Fullscreen ) @0"}},
        {"same size, other depth kept",
         {{800, 600, 32, 0}, {800, 600, 16, 0}, {800, 600, 32, 75}},
         {"800 x 600 x 16 ( Fullscreen ) @0", "800 x 600 x 32 ( Fullscreen ) @0"}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(VideoModes::screenModes(c.raw)), c.expected) << c.what;
}

TEST(ScreenModes, RefreshRate) {
    const ScreenMode fullHd{1920, 1080, 32, 0}, svga{800, 600, 32, 0};
    struct Case {
        const char* what;
        std::vector<ScreenMode> raw;
        ScreenMode mode;
        float expected;
    };
    // refreshRate walks the raw list in order over entries of the same size and depth, and returns
    // the lowest rate of 60 or more. An entry with rate 0 ends the walk with 0, whether it comes
    // first or after others. So 144, 60, 50 gives 60, and 75 then 0 gives 0.
    const Case cases[] = {
        {"lowest above 59", {{1920, 1080, 32, 144}, {1920, 1080, 32, 60}, {1920, 1080, 32, 50}}, fullHd, 60},
        {"0 first ends the walk", {{800, 600, 32, 0}, {800, 600, 32, 60}}, svga, 0},
        {"0 after a rate still ends it", {{800, 600, 32, 75}, {800, 600, 32, 0}}, svga, 0},
        {"none above 59", {{800, 600, 32, 50}, {800, 600, 32, 59}}, svga, 0},
        {"other sizes and depths ignored",
         {{800, 600, 16, 60}, {1024, 768, 32, 0}, {800, 600, 32, 85}},
         svga,
         85},
        {"no such mode", {{1024, 768, 32, 60}}, svga, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoModes::refreshRate(c.raw, c.mode), c.expected) << c.what;
}

TEST(ScreenModes, ModeText) {
    EXPECT_EQ(VideoModes::modeText(1024, 768, 32), "1024 x 768 x 32 ( Fullscreen )");
    // The largest 32-bit unsigned width prints in full, with no sign and no wrap.
    EXPECT_EQ(VideoModes::modeText(4294967295u, 1, 0), "4294967295 x 1 x 0 ( Fullscreen )");
}

TEST(ScreenModes, AdapterLabels) {
    const std::vector<DisplayInfo> displays = {
        {1, "T", "A", {}}, {2, "T", "B", {}}, {3, "T", "", {}}, {4, "U", "C", {}}, {5, "t", "D", {}}};
    // The second text, after " - ", is added only when it is not empty and another display has the
    // same first text, compared in its own letter case. "T" with "A" and "B" gets it; "U" and "t"
    // do not.
    EXPECT_EQ(VideoModes::adapterLabels(displays),
              (std::vector<std::string>{"T - A", "T - B", "T", "U", "t"}));
    EXPECT_TRUE(VideoModes::adapterLabels({}).empty());
    // adapterText prefers the first text, then the second, then "Display" followed by the number.
    EXPECT_EQ(Game::Launcher::adapterText("", "DP-1", 2), "DP-1");
    EXPECT_EQ(Game::Launcher::adapterText("", "", 2), "Display 2");
    EXPECT_EQ(Game::Launcher::adapterText("Card", "DP-1", 2), "Card");
}

TEST(ScreenModes, MatchMode) {
    const std::vector<ScreenMode> modes = {{640, 480, 16},  {800, 600, 16}, {640, 480, 32},
                                           {1024, 768, 32}, {800, 600, 32}, {1280, 1024, 32}};
    struct Case {
        const char* what;
        DisplayChoice choice;
        std::vector<ScreenMode> modes;
        size_t expected;
    };
    // matchMode keeps the saved index when that entry has the saved size and depth. Otherwise it
    // takes the first entry that has them, then the first 800 x 600 x 32 entry, then entry 0. An
    // empty list also gives 0.
    const Case cases[] = {
        {"index fits", {0, 3, 1024, 768, 32}, modes, 3},
        {"index 3 differs, entry 5 equal", {0, 3, 1280, 1024, 32}, modes, 5},
        {"index past the end", {0, 9, 640, 480, 32}, modes, 2},
        {"negative index", {0, -1, 800, 600, 16}, modes, 1},
        {"missing size: 800 x 600 x 32", {0, 1, 1920, 1080, 32}, modes, 4},
        {"neither: the first", {0, 1, 1920, 1080, 32}, {{640, 480, 16}, {1024, 768, 32}}, 0},
        {"empty list", {0, 2, 800, 600, 32}, {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoModes::matchMode(c.modes, c.choice), c.expected) << c.what;
}

TEST(VideoCfg, LoadCases) {
    struct Case {
        const char* what;
        const char* text;
        std::optional<DisplayChoice> expected;
    };
    // Keys are lower-case and matched in that case. Comments, unknown keys, words after the
    // numbers, indentation and a CR are ignored. Keys absent from the file keep device 0, index -1
    // and mode 800 x 600 x 32, and a repeated key takes its last value. A file where no key gives
    // a number yields no choice at all. A mode whose height fails keeps the width read before it,
    // so "mode 1024 x 32" gives 1024 x 600.
    const Case cases[] = {
        {"mode line only", "mode 1024 768 32\n", DisplayChoice{0, -1, 1024, 768, 32}},
        {"all four lines", "# comment\ndevice 1\nindex 4\nmode 1280 1024 16\n",
         DisplayChoice{1, 4, 1280, 1024, 16}},
        {"capital Device", "Device 1\n", std::nullopt},
        {"a key twice takes the last", "device 1\ndevice 2\n", DisplayChoice{2, -1, 800, 600, 32}},
        {"bad number only", "device x\n", std::nullopt},
        {"bad height keeps the width read before", "mode 1024 x 32\nindex 2\n",
         DisplayChoice{0, 2, 1024, 600, 32}},
        {"text after the numbers", "index 3 extra words\r\n", DisplayChoice{0, 3, 800, 600, 32}},
        {"negative index", "index -1\n", DisplayChoice{0, -1, 800, 600, 32}},
        {"only comments and others", "# device 1\n#mode 1 2 3\nwidth 5\n\n   \n", std::nullopt},
        {"indented words", "   device   3  \n", DisplayChoice{3, -1, 800, 600, 32}},
        {"empty", "", std::nullopt},
        {"no final line end", "device 1", DisplayChoice{1, -1, 800, 600, 32}},
    };
    TestSupport::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write("video.cfg", std::string(c.text));
        std::optional<DisplayChoice> got = VideoModes::loadChoice(path);
        // The assertion ends the test on a mismatch, so the dereferences below run only when both
        // sides hold a choice.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (!got)
            continue;
        EXPECT_EQ(got->displayIndex, c.expected->displayIndex) << c.what;
        EXPECT_EQ(got->modeIndex, c.expected->modeIndex) << c.what;
        EXPECT_EQ(got->width, c.expected->width) << c.what;
        EXPECT_EQ(got->height, c.expected->height) << c.what;
        EXPECT_EQ(got->bitsPerPixel, c.expected->bitsPerPixel) << c.what;
    }
    // A file that does not exist also gives no choice.
    EXPECT_FALSE(VideoModes::loadChoice(dir.file("missing.cfg")));
}

TEST(VideoCfg, SaveWritesFourLinesAndReadsBack) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("deep/er/video.cfg");
    // The missing parent folders are created. The file gets a comment line, then the device, index
    // and mode lines of the default choice.
    ASSERT_TRUE(VideoModes::saveChoice(path, DisplayChoice{}));
    EXPECT_EQ(TestSupport::readText(path),
              "# The game launcher: the display adapter and screen mode (Game/video_modes)\n"
              "device 0\nindex -1\nmode 800 600 32\n");
    ASSERT_TRUE(VideoModes::saveChoice(path, DisplayChoice{1, 5, 1920, 1080, 16}));
    auto back = VideoModes::loadChoice(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->displayIndex, 1);
    EXPECT_EQ(back->modeIndex, 5);
    EXPECT_EQ(back->width, 1920u);
    EXPECT_EQ(back->height, 1080u);
    EXPECT_EQ(back->bitsPerPixel, 16u);
}

TEST(VideoCfg, FailedSaveLeavesTheOldChoice) {
    TestSupport::TempDir dir;
    // The target is a folder: the replacement cannot take its place.
    dir.mkdir("taken/video.cfg");
    EXPECT_FALSE(VideoModes::saveChoice(dir.file("taken/video.cfg"), DisplayChoice{}));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken/video.cfg")));
    // The parent is a regular file: nothing can be written under it.
    dir.write("file", std::string("x"));
    EXPECT_FALSE(VideoModes::saveChoice(dir.file("file/video.cfg"), DisplayChoice{}));
    // No temporary files are left behind.
    size_t entries = 0;
    // Any name in that folder other than video.cfg would be a file left by one of the failed
    // saves.
    for (const auto& e : std::filesystem::directory_iterator(dir.file("taken")))
        entries += e.path().filename() != "video.cfg";
    EXPECT_EQ(entries, 0u);
}
