#include "tests/support/built_paths.h"
#include "tests/support/colour_assertions.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/sample_props.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TestSupport::pixelAt;
using TestSupport::Rgb;
namespace fs = std::filesystem;

using TestSupport::near;

// The pixels of the rectangle (fractions of the picture) for which `test` holds.
template <class Test>
size_t countPixels(const TestSupport::ScreenCapture& picture, float x0, float y0, float x1, float y1,
                   Test test) {
    size_t count = 0;
    const auto left = static_cast<uint32_t>(x0 * static_cast<float>(picture.width));
    const auto right =
        std::min<uint32_t>(static_cast<uint32_t>(x1 * static_cast<float>(picture.width)), picture.width);
    const auto top = static_cast<uint32_t>(y0 * static_cast<float>(picture.height));
    const auto bottom =
        std::min<uint32_t>(static_cast<uint32_t>(y1 * static_cast<float>(picture.height)), picture.height);
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = left; x < right; ++x) {
            const uint8_t* p = &picture.rgb[(size_t(y) * picture.width + x) * 3];
            count += test(Rgb{p[0], p[1], p[2]}) ? 1 : 0;
        }
    return count;
}

bool black(const Rgb& c) {
    return c[0] < 8 && c[1] < 8 && c[2] < 8;
}

// A glyph pixel of the menus' grey texts: bright, and as much red as green and blue.
bool greyGlyph(const Rgb& c) {
    return c[0] > 80 && std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12;
}

struct Step {
    long frame;
    std::vector<std::string> keys;
};

struct EngineRun {
    TestSupport::EngineWindowRun run;
    TestSupport::FrameCaptures captures;
    bool allSent = false;
};

// Runs of the engine on the sample root under the test clock (a frame is 1/30 s of game time): keys
// sent at held frames and pictures of named frames. Every channel on screen is the drawn one raised to
// 0.9, the brightness term at the default brightness.
struct PauseResultsRun : TestSupport::SampleRootRun {
    PauseResultsRun() : SampleRootRun(Keys::Pressed) {}

    EngineRun runEngine(const std::string& name, const std::string& gameRoot, const std::vector<Step>& steps,
                        const std::vector<long>& captureFrames, long frames,
                        std::vector<std::string> extra = {}) {
        EngineRun result;
        std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), frames);
        result.captures = TestSupport::FrameCaptures{out.file(name + "-frame"), captureFrames};
        env.push_back(result.captures.environment());
        TestSupport::HeldFrames keys(out.file(name + "-keys"));
        for (const Step& step : steps) {
            const std::vector<std::string> pressed = step.keys;
            keys.at(step.frame, [pressed] { return TestSupport::pressKeys(pressed); });
        }
        env.push_back(keys.environment());
        std::vector<std::string> arguments{
            "--game-root", gameRoot, "--windowed",    "--size",      "320x240",
            "--save-dir",  saves(),  "--no-cutscene", "--player-at", TestSupport::sampleSavePointAt()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        result.run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments, env, out.file(name + ".log"),
                                                    [&](const std::string& log) {
                                                        keys.release(log);
                                                        return false;
                                                    });
        result.allSent = keys.allSent();
        return result;
    }
    std::string saves() const { return out.file("saves"); }
};

// Where `line` first appears in the log after `from`; npos when it does not.
size_t after(const std::string& log, const std::string& line, size_t from) {
    return from == std::string::npos ? std::string::npos : log.find(line, from);
}

// A new game in slot 0, a checkpoint in save01, then the pause menu: its page over no level, the save
// page in its in-game colour, a save into slot 1, the quit question answered no and then yes, and a
// load of slot 1 that starts the level from its checkpoint.
TEST_F(PauseResultsRun, PauseMenuSavesQuitsAndTheSaveLoads) {
    const EngineRun run = runEngine("pause", root,
                                    {{20, {"Return", "Return", "Return", "Return"}},
                                     {60, {"Escape"}},
                                     {70, {"Up", "Up", "Return"}},
                                     {80, {"Down", "Return"}},
                                     {90, {"Down", "Return", "Return"}},
                                     {100, {"Return", "Up", "Return"}},
                                     {110, {"Down", "Down", "Return", "Return", "Return"}}},
                                    {58, 62, 72, 82, 92, 102}, 130);
    const std::string& log = run.run.output;
    ASSERT_TRUE(run.run.exited) << log;
    EXPECT_TRUE(run.run.exitedWithZero()) << log;
    EXPECT_TRUE(run.allSent) << log;

    const size_t level = log.find("session: level level01\n");
    const size_t checkpoint = after(log, "session: save point - checkpoint taken", level);
    ASSERT_NE(checkpoint, std::string::npos) << log;
    const size_t loaded =
        after(log, "session: level level01 from save " + saves() + "/SLOT1.SAV\n", checkpoint);
    EXPECT_NE(loaded, std::string::npos) << log;
    EXPECT_NE(after(log, "session: started from a checkpoint (", loaded), std::string::npos) << log;
    EXPECT_EQ(TestSupport::countOf(log, "session: level "), 2u) << "no level between" << log;
    EXPECT_TRUE(fs::exists(saves() + "/SLOT0.SAV"));
    EXPECT_TRUE(fs::exists(saves() + "/SLOT1.SAV"));
    EXPECT_EQ(log.find("menu: could not write"), std::string::npos) << log;
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;

    TestSupport::ScreenCapture pictures[6];
    const long frames[6] = {58, 62, 72, 82, 92, 102};
    for (size_t k = 0; k < 6; ++k) {
        pictures[k] = run.captures.read(frames[k]);
        ASSERT_EQ(pictures[k].error, "") << frames[k] << "\n" << log;
    }
    const auto& [inLevel, paused, savePage, backFromSave, stillPaused, mainPage] = pictures;
    // The in-game set's background (120, 0, 0) and no level behind it; the bar (150) on continue.
    const Rgb igame{129, 0, 0};
    EXPECT_FALSE(near(pixelAt(inLevel, 0.25f, 0.5f), igame)) << "the level itself";
    for (const auto* picture : {&paused, &backFromSave, &stillPaused}) {
        EXPECT_TRUE(near(pixelAt(*picture, 0.25f, 0.5f), igame));
        EXPECT_TRUE(near(pixelAt(*picture, 0.75f, 0.3f), igame));
    }
    EXPECT_TRUE(near(pixelAt(paused, 0.568f, 0.84f), {158, 158, 158}))
        << "the bar on CONTINU, right of its text";
    EXPECT_TRUE(near(pixelAt(savePage, 0.145f, 0.22f), {59, 59, 80})) << "the save page's bar over a level";
    EXPECT_TRUE(near(pixelAt(mainPage, 0.25f, 0.75f), {0, 0, 168})) << "the main page";
}

// --skip-menu: the player dies (F11) and the failed page shows over the level; Return retries from
// the checkpoint; F12 completes the level and its results follow on black (easy, grade 4: four filled
// marks and one hollow); Escape, Up, Return quit to the main page.
TEST_F(PauseResultsRun, FailedRetryAndResults) {
    const EngineRun run =
        runEngine("results", root,
                  {{40, {"F11"}}, {200, {"Return"}}, {230, {"F12"}}, {320, {"Escape", "Up", "Return"}}},
                  {190, 310, 325}, 330, {"--skip-menu"});
    const std::string& log = run.run.output;
    ASSERT_TRUE(run.run.exited) << log;
    EXPECT_TRUE(run.run.exitedWithZero()) << log;
    EXPECT_TRUE(run.allSent) << log;

    const size_t checkpoint = log.find("session: save point - checkpoint taken");
    const size_t died = after(log, "session: the player died\n", checkpoint);
    ASSERT_NE(died, std::string::npos) << log;
    const size_t retried = after(log, "session: level LEVEL01\n", died);
    EXPECT_NE(after(log, "session: started from a checkpoint (", retried), std::string::npos) << log;
    EXPECT_NE(after(log, "session: level complete, fading out\n", retried), std::string::npos) << log;
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;

    const TestSupport::ScreenCapture failed = run.captures.read(190), complete = run.captures.read(310),
                                     menu = run.captures.read(325);
    ASSERT_EQ(failed.error, "") << log;
    ASSERT_EQ(complete.error, "") << log;
    ASSERT_EQ(menu.error, "") << log;

    // The level stays drawn above the prompt band (below the sample's black sky, which fills the upper
    // part of the view), and the title's grey glyphs lie over it.
    const size_t above = countPixels(failed, 0, 0, 1, 0.8f, [](const Rgb&) { return true; });
    EXPECT_GT(countPixels(failed, 0, 0, 1, 0.8f, [](const Rgb& c) { return !black(c); }), above / 4);
    EXPECT_GT(countPixels(failed, 0, 0.5f, 1, 0.8f, [](const Rgb& c) { return !black(c); }),
              countPixels(failed, 0, 0.5f, 1, 0.8f, [](const Rgb&) { return true; }) / 2);
    EXPECT_GT(countPixels(failed, 0.2f, 0.41f, 0.8f, 0.45f, greyGlyph), 40u);

    // Black, and the FINAL row's marks ending at x 0.8, 0.0225 wide each at this aspect.
    EXPECT_TRUE(near(pixelAt(complete, 0.5f, 0.05f), {0, 0, 0}));
    std::array<size_t, 5> lit{};
    for (size_t k = 0; k < lit.size(); ++k) {
        const float x0 = 0.6875f + 0.0225f * static_cast<float>(k);
        lit[k] = countPixels(complete, x0 + 0.006f, 0.688f, x0 + 0.016f, 0.706f, greyGlyph);
    }
    for (size_t k = 0; k < 4; ++k)
        EXPECT_GT(lit[k], 6u) << "mark " << k << " filled";
    // The frame's filtered inner edge may reach a few pixels of the hollow mark.
    EXPECT_LT(lit[4] * 3, *std::min_element(lit.begin(), lit.begin() + 4)) << "mark 4 hollow: " << lit[4];
    EXPECT_GT(countPixels(complete, 0.6875f, 0.68f, 0.8f, 0.714f, greyGlyph), 40u);
    EXPECT_TRUE(near(pixelAt(menu, 0.25f, 0.75f), {0, 0, 168})) << "the main page";
}

// Twenty scenes, the sample level the last story scene: Escape on its results does nothing, Return
// leads to the save page and, once slot 0 is written, to the game-complete page; its Return starts
// the credits.
TEST_F(PauseResultsRun, LastSceneLeadsToTheCredits) {
    const std::string twenty = out.file("twenty");
    fs::copy(out.file("root"), twenty, fs::copy_options::recursive);
    std::string levels;
    for (int k = 1; k <= 19; ++k)
        levels += "LEVEL absent" + std::to_string(k) + "\r\n";
    levels += "LEVEL LEVEL01\r\n";
    std::ofstream(twenty + "/initscripts/LEVELS/levels.txt", std::ios::binary) << levels;

    const EngineRun run =
        runEngine("credits", twenty + "/",
                  {{40, {"F12"}}, {130, {"Escape"}}, {140, {"Return"}}, {150, {"Return"}}, {160, {"Return"}}},
                  {128, 135, 155, 310}, 312, {"--skip-menu"});
    const std::string& log = run.run.output;
    ASSERT_TRUE(run.run.exited) << log;
    EXPECT_TRUE(run.run.exitedWithZero()) << log;
    EXPECT_TRUE(run.allSent) << log;
    EXPECT_NE(log.find("menu: 20 scenes, "), std::string::npos) << log;
    EXPECT_NE(log.find("session: level complete, fading out\n"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(saves() + "/SLOT0.SAV")) << log;
    EXPECT_EQ(log.find("main: scene "), std::string::npos) << "no scene after the last" << log;

    const TestSupport::ScreenCapture results = run.captures.read(128), escaped = run.captures.read(135),
                                     gameComplete = run.captures.read(155), credits = run.captures.read(310);
    for (const auto* picture : {&results, &escaped, &gameComplete, &credits})
        ASSERT_EQ(picture->error, "") << log;
    // Escape opened no question: where its text would stand the page stays as it was.
    auto questionArea = [](const TestSupport::ScreenCapture& picture) {
        return countPixels(picture, 0.3f, 0.42f, 0.7f, 0.47f, [](const Rgb& c) { return !black(c); });
    };
    EXPECT_EQ(questionArea(escaped), questionArea(results));
    EXPECT_TRUE(near(pixelAt(escaped, 0.5f, 0.05f), {0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(gameComplete, 0.25f, 0.75f), {0, 100, 100})) << "the set background";
    // Five seconds into the credits: black bands, and the lines rising from the bottom.
    EXPECT_TRUE(near(pixelAt(credits, 0.5f, 0.02f), {0, 0, 0}));
    EXPECT_GT(countPixels(credits, 0, 0.7f, 1, 0.948f, [](const Rgb& c) { return !black(c); }), 20u);
    EXPECT_EQ(countPixels(credits, 0, 0.1f, 1, 0.6f, [](const Rgb& c) { return !black(c); }), 0u);
}

} // namespace
