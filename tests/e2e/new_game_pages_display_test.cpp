#include "Game/Saves/game_settings.h"
#include "Game/Saves/save_file.h"
#include "tests/support/built_paths.h"
#include "tests/support/colour_assertions.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TestSupport::pixelAt;
using TestSupport::Rgb;

using TestSupport::near;

Rgb grey(int level) {
    return {level, level, level};
}

// One run of the engine on the sample root: keys sent at held frames, pictures of named frames, and
// an end after a fixed number of frames. Every channel on screen is the drawn one raised to the
// brightness term 1.2 - brightness / 20.
struct MenuRun {
    struct Step {
        long frame;
        std::vector<std::string> keys;
    };
    TestSupport::EngineWindowRun run;
    TestSupport::FrameCaptures captures;
    bool allSent = false;
};

struct NewGamePagesRun : TestSupport::SampleRootRun {
    NewGamePagesRun() : SampleRootRun(Keys::Pressed) {}

    MenuRun runMenus(const std::string& name, const std::string& saveDir,
                     const std::vector<MenuRun::Step>& steps, const std::vector<long>& captureFrames,
                     long frames, std::vector<std::string> extra = {}) {
        MenuRun result;
        std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), frames);
        result.captures = TestSupport::FrameCaptures{out.file(name + "-frame"), captureFrames};
        env.push_back(result.captures.environment());
        TestSupport::HeldFrames keys(out.file(name + "-keys"));
        for (const MenuRun::Step& step : steps) {
            const std::vector<std::string> pressed = step.keys;
            keys.at(step.frame, [pressed] { return TestSupport::pressKeys(pressed); });
        }
        env.push_back(keys.environment());
        std::vector<std::string> arguments{"--game-root", root,         "--windowed", "--size",
                                           "320x240",     "--save-dir", saveDir,      "--no-cutscene"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        result.run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments, env, out.file(name + ".log"),
                                                    [&](const std::string& log) {
                                                        keys.release(log);
                                                        return false;
                                                    });
        result.allSent = keys.allSent();
        return result;
    }
};

int32_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<int32_t>(uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8 |
                                uint32_t(bytes.at(offset + 2)) << 16 | uint32_t(bytes.at(offset + 3)) << 24);
}

// PLAY without a game: the brightness page (Right twice brightens the light square and darkens the
// screen), the difficulty page, then slot 1, which is written before the first scene starts. The next
// run keeps the brightness and loads that slot from the load page.
TEST_F(NewGamePagesRun, NewGameThroughBrightnessDifficultyAndASlotThenLoad) {
    const std::string saves = out.file("saves");
    const MenuRun first = runMenus("first", saves,
                                   {{20, {"Return"}},
                                    {30, {"Right", "Right"}},
                                    {40, {"Return", "Down", "Return"}},
                                    {50, {"Down", "Return"}}},
                                   {28, 38, 48}, 90);
    const std::string& log = first.run.output;
    ASSERT_TRUE(first.run.exited) << log;
    EXPECT_TRUE(first.run.exitedWithZero()) << log;
    EXPECT_TRUE(first.allSent) << log;
    const TestSupport::ScreenCapture brightness = first.captures.read(28), brighter = first.captures.read(38),
                                     savePage = first.captures.read(48);
    ASSERT_EQ(brightness.error, "") << log;
    ASSERT_EQ(brighter.error, "") << log;
    ASSERT_EQ(savePage.error, "") << log;
    EXPECT_TRUE(near(pixelAt(brightness, 0.83f, 0.37f), grey(137))) << "light square, 128 at the term 0.9";
    EXPECT_TRUE(near(pixelAt(brightness, 0.636f, 0.37f), grey(11))) << "dark square, 8 at the term 0.9";
    EXPECT_TRUE(near(pixelAt(brighter, 0.83f, 0.37f), grey(149))) << "light square, 130 at the term 0.8";
    // The save page of a new game: the bar on the first slot in grey 150, at the term 0.8.
    EXPECT_TRUE(near(pixelAt(savePage, 0.145f, 0.22f), grey(167)));
    EXPECT_NE(log.find("session: level level01\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("menu: could not write"), std::string::npos) << log;

    const std::vector<uint8_t> slot = TestSupport::readBytes(saves + "/SLOT1.SAV");
    ASSERT_GE(slot.size(), 252u) << log;
    EXPECT_EQ(wordAt(slot, 144), 0);
    EXPECT_EQ(wordAt(slot, 148), -2);
    EXPECT_EQ(wordAt(slot, 248), 1) << "the difficulty chosen";
    Game::SaveFile written;
    ASSERT_TRUE(written.load(saves + "/SLOT1.SAV"));
    EXPECT_EQ(written.title(), "1)Scene 1 In Progress");
    Game::GameSettings settings;
    ASSERT_TRUE(settings.load(saves + "/Settings.dat"));
    EXPECT_EQ(settings.options[Game::OptionWord::Brightness], 8);
    EXPECT_EQ(settings.options[Game::OptionWord::Difficulty], 1);
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;

    // The second run: brightness 8 (term 0.8). Load game, the load page's bar on slot 0, then on slot
    // 1, whose new game starts scene 1.
    const MenuRun second = runMenus(
        "second", saves,
        {{20, {"Down", "Down", "Return"}}, {25, {"Return"}}, {35, {"Down"}}, {45, {"Return"}}}, {32, 42}, 80);
    const std::string& log2 = second.run.output;
    ASSERT_TRUE(second.run.exited) << log2;
    EXPECT_TRUE(second.run.exitedWithZero()) << log2;
    EXPECT_TRUE(second.allSent) << log2;
    const TestSupport::ScreenCapture slot0 = second.captures.read(32), slot1 = second.captures.read(42);
    ASSERT_EQ(slot0.error, "") << log2;
    ASSERT_EQ(slot1.error, "") << log2;
    EXPECT_TRUE(near(pixelAt(slot0, 0.145f, 0.22f), grey(167)));
    EXPECT_FALSE(near(pixelAt(slot0, 0.145f, 0.28f), grey(167)));
    EXPECT_TRUE(near(pixelAt(slot1, 0.145f, 0.28f), grey(167)));
    EXPECT_FALSE(near(pixelAt(slot1, 0.145f, 0.22f), grey(167)));
    EXPECT_NE(log2.find("session: level level01\n"), std::string::npos) << log2;
}

// The brightness page from a stored brightness of 0, then 6 and 20: the test squares and the page's
// background all brighten as the setting rises, as the picture of a level does.
TEST_F(NewGamePagesRun, BrightnessPageBrightensWithTheSetting) {
    const std::string saves = out.file("saves");
    std::filesystem::create_directories(saves);
    Game::GameSettings darkest;
    darkest.options[Game::OptionWord::Brightness] = 0;
    ASSERT_TRUE(darkest.save(saves + "/Settings.dat"));
    const std::vector<std::string> six(6, "Right"), fourteen(14, "Right");
    const MenuRun run =
        runMenus("brightness", saves, {{20, {"Return"}}, {30, six}, {40, fourteen}}, {28, 38, 48}, 55);
    const std::string& log = run.run.output;
    ASSERT_TRUE(run.run.exited) << log;
    EXPECT_TRUE(run.allSent) << log;
    struct Place {
        const char* what;
        float x, y;
    };
    const Place places[] = {
        {"dark square", 0.636f, 0.37f}, {"light square", 0.83f, 0.37f}, {"background", 0.5f, 0.97f}};
    int previous[3] = {-1, -1, -1};
    for (long frame : {28L, 38L, 48L}) {
        const TestSupport::ScreenCapture capture = run.captures.read(frame);
        ASSERT_EQ(capture.error, "") << log;
        for (int i = 0; i < 3; ++i) {
            const Rgb seen = pixelAt(capture, places[i].x, places[i].y);
            const int level = std::max({seen[0], seen[1], seen[2]});
            EXPECT_GT(level, previous[i])
                << places[i].what << " at frame " << frame << ": " << TestSupport::colourText(seen);
            previous[i] = level;
        }
    }
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
}

// Scene select on a fresh save folder (term 0.9): the first scene's picture, the second closed; with
// --unlock-all the second shows its own. Choosing a scene before any game opens the brightness page
// first, and back returns to scene select.
TEST_F(NewGamePagesRun, SceneSelectShowsTheScenesAndLeadsIntoANewGame) {
    const MenuRun run =
        runMenus("scenes", out.file("saves"), {{20, {"Down", "Return"}}, {30, {"Return"}}, {40, {"Escape"}}},
                 {28, 38, 48}, 55);
    const std::string& log = run.run.output;
    ASSERT_TRUE(run.run.exited) << log;
    EXPECT_TRUE(run.run.exitedWithZero()) << log;
    EXPECT_TRUE(run.allSent) << log;
    const TestSupport::ScreenCapture scenes = run.captures.read(28), brightness = run.captures.read(38),
                                     back = run.captures.read(48);
    ASSERT_EQ(scenes.error, "") << log;
    ASSERT_EQ(brightness.error, "") << log;
    ASSERT_EQ(back.error, "") << log;
    EXPECT_TRUE(near(pixelAt(scenes, 0.275f, 0.24f), {0, 0, 205})) << "scene 1 selected: 200 at the term 0.9";
    EXPECT_TRUE(near(pixelAt(scenes, 0.725f, 0.24f), {106, 0, 0})) << "scene 2 closed: 96 at the term 0.9";
    EXPECT_TRUE(near(pixelAt(brightness, 0.83f, 0.37f), grey(137)));
    EXPECT_TRUE(near(pixelAt(back, 0.275f, 0.24f), {0, 0, 205}));
    EXPECT_EQ(log.find("session: level "), std::string::npos) << log;
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;

    const MenuRun unlocked =
        runMenus("unlocked", out.file("saves2"), {{20, {"Down", "Return"}}}, {28}, 32, {"--unlock-all"});
    ASSERT_TRUE(unlocked.run.exited) << unlocked.run.output;
    EXPECT_TRUE(unlocked.allSent) << unlocked.run.output;
    const TestSupport::ScreenCapture open = unlocked.captures.read(28);
    ASSERT_EQ(open.error, "") << unlocked.run.output;
    EXPECT_TRUE(near(pixelAt(open, 0.725f, 0.24f), {0, 106, 0})) << "scene 2's own picture";
}

} // namespace
