// A level whose folder is gone, reached as a player reaches it: a new game from the main menu, scene 1
// completed and saved, and the continue into scene 2. The level is not played in a void: a notice over
// the main menu names it until the next key, and the saves stay as the player left them.
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/sample_second_level.h"
#include "tests/support/screen_brightness.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using TestSupport::ScreenCapture;

// The frames (1/30 s of game time each) at which keys are sent, as in the whole game's run: play
// through the new-game pages into scene 1, walk into the yard's exit, leave the results and save into
// slot 1, which continues into scene 2. Then a key that closes the notice.
constexpr long kPlay = 20, kYardWalk = 150, kYardWalkEnd = kYardWalk + 40, kResults1 = 370, kSave1 = 385,
               kClose = 420, kLast = 440;
// Pictures: the notice over the main menu, and the main menu once it is closed.
constexpr long kNotice = 400, kMenu = 430;

// The notice's red frame as the screen shows it.
const TestSupport::Rgb kNoticeFrame = TestSupport::shownColour({0xb4, 0x3c, 0x3c});

TestSupport::ColourBox noticeFrame(const ScreenCapture& picture) {
    return TestSupport::findColour(picture, uint8_t(kNoticeFrame[0]), uint8_t(kNoticeFrame[1]),
                                   uint8_t(kNoticeFrame[2]), 12);
}

struct MissingWorldRun : TestSupport::SampleRootRun {
    MissingWorldRun() : SampleRootRun(Keys::Pressed) {}
};

TEST_F(MissingWorldRun, SceneTwoWithoutItsFolderReturnsToTheMainMenuWithANotice) {
    const std::string level = TestSupport::kSampleSecondLevel;
    std::filesystem::remove_all(root + "levels/" + level);
    const std::string saves = out.file("saves");
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), kLast);
    const TestSupport::FrameCaptures captures{out.file("frame"), {kNotice, kMenu}};
    env.push_back(captures.environment());
    std::vector<uint8_t> newGameSlot; // slot 0 as the new game wrote it, before the save after scene 1
    const std::map<long, std::pair<const char*, std::vector<std::string>>> keys = {
        {kPlay, {"key", {"Return", "Return", "Return", "Return"}}}, // play, brightness, difficulty, slot 0
        {kYardWalk, {"keydown", {"w"}}},
        {kYardWalkEnd, {"keyup", {"w"}}},
        {kResults1, {"key", {"Return"}}},
        {kSave1, {"key", {"Down", "Return"}}}, // slot 1, then on to scene 2
        {kClose, {"key", {"Return"}}}};
    TestSupport::HeldFrames held(out.file("keys"));
    for (const auto& entry : keys) {
        const long frame = entry.first;
        const char* action = entry.second.first;
        const std::vector<std::string> names = entry.second.second;
        held.at(frame, [&, frame, action, names] {
            if (frame == kSave1)
                newGameSlot = TestSupport::readBytes(saves + "/SLOT0.SAV");
            return TestSupport::pressKeys(names, action);
        });
    }
    env.push_back(held.environment());
    const TestSupport::EngineWindowRun run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE, {"--game-root", root, "--windowed", "--size", "640x480", "--save-dir", saves}, env,
        out.file("engine.log"), [&](const std::string& log) {
            held.release(log);
            return false;
        });
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    EXPECT_TRUE(held.allSent()) << log;

    const std::vector<std::string> story = {
        "session: level ", // scene 1
        "main: scene 1 complete, starting scene 2\n",
        "session: level " + level + "\n",
        "level: world load failed: ",
        "session: no world to stand on in " + root + "levels/" + level + "/scene1.bsp\n",
        "main: level " + level + " not started: its files are missing or damaged\n",
        "main: frame " + std::to_string(kClose) + " waits for "};
    size_t at = 0;
    for (const std::string& line : story) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing in order: " << line << log;
    }
    EXPECT_EQ(TestSupport::countOf(log, "session: level " + level + "\n"), 1u) << log;
    EXPECT_EQ(log.find("session: falling"), std::string::npos) << log;
    EXPECT_EQ(log.find("menu: could not write"), std::string::npos) << log;

    // The saves: slot 0 from the new game and slot 1 from the save after scene 1, nothing else.
    ASSERT_FALSE(newGameSlot.empty());
    EXPECT_EQ(TestSupport::readBytes(saves + "/SLOT0.SAV"), newGameSlot);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(saves))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"SLOT0.SAV", "SLOT1.SAV", "Settings.dat"}));

    // The notice: a red frame around the middle of the screen, over the main menu, with white text
    // inside; gone once a key has closed it.
    const ScreenCapture notice = captures.read(kNotice), menu = captures.read(kMenu);
    ASSERT_EQ(notice.error, "") << log;
    ASSERT_EQ(menu.error, "") << log;
    const TestSupport::ColourBox frame = noticeFrame(notice);
    EXPECT_GT(frame.width(), notice.width / 3);
    EXPECT_LT(frame.y0, notice.height / 2);
    EXPECT_GT(frame.y1, notice.height / 2);
    EXPECT_NEAR(double(frame.x0 + frame.x1) / 2, notice.width / 2.0, notice.width / 50.0);
    uint32_t white = 0;
    for (uint32_t y = frame.y0; y <= frame.y1 && frame.count; ++y)
        for (uint32_t x = frame.x0; x <= frame.x1; ++x) {
            const uint8_t* p = &notice.rgb[(size_t(y) * notice.width + x) * 3];
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(white, 200u) << "the notice's text";
    EXPECT_EQ(noticeFrame(menu).count, 0u);
}

} // namespace
