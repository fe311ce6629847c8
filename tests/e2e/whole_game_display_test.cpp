// The sample game played by keyboard from the main menu to its end, as a newcomer plays it: a new game
// through the brightness, difficulty and slot pages, scene 1 completed by holding forward from its start
// into the yard's green exit, its results and a save, scene 2 (the list's last story scene) paused and
// completed by walking into its green gate, its results and a save, the game-complete page, the credits
// scrolled to their end and back on the main menu, and the save written after scene 1 loaded from the
// load page into scene 2. The pictures on the way are checked for texts that keep apart and cursor rows
// that can be read.
#include "tests/support/built_paths.h"
#include "tests/support/colour_assertions.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/sample_level.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/sample_second_level.h"
#include "tests/support/screen_brightness.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using TestSupport::pixelAt;
using TestSupport::Rgb;
using TestSupport::ScreenCapture;

// The frames of the run (1/30 s of game time each) at which keys are sent. PLAY opens the brightness
// page, whose Return leads through the difficulty and slot pages into scene 1 (frame 26), which shows
// its 3 s intro. Forward is held from scene 1's start on: once the intro has ended the player walks
// straight into the yard's exit and stops at the barrier behind it, and the level's program, which
// looks from 5 s after the intro on, completes the level. Scene 2 starts after the first save, shows its
// 1.5 s intro, is paused (Escape, Up to the quit row, Escape again) and walked through. The save after
// scene 2 leads to the game-complete page, and its Return to the credits, which rise for 1150 frames
// before the main menu is back.
constexpr long kPlay = 20, kNewGame = 25, kForward = 27, kForwardEnd = 300, kResults1 = 370, kSave1 = 385,
               kPause = 445, kPauseUp = 447, kResume = 452, kWalk = 460, kResults2 = 800, kSave2 = 815,
               kCredits = 840, kLoadPage = 2020, kLoadChoice = 2035, kSlot = 2050, kLoad = 2065, kLast = 2150;
// The alley's walk: 4 s of running at the sample's 5 m/s, past the exit 16 m ahead.
constexpr long kWalkEnd = kWalk + 120;
// Pictures: the main menu, the brightness page, the yard just after the intro, scene 1's results, the
// save page after it, scene 2's alley, its pause menu, its results, the game-complete page, the credits
// 5 s in and 5 s before their end, and the main menu after them.
constexpr long kMenu = 19, kBrightness = 23, kYard = 121, kResultsPage1 = 340, kSavePage = 380, kAlley = 440,
               kPausePage = 450, kResultsPage2 = 780, kGameComplete = 830, kCreditsLow = kCredits + 150,
               kCreditsLate = kCredits + 1000, kMenuAgain = 2010;
// The quit row of the pause menu over scene 2, which has no checkpoint: settings, quit and continue at
// y 0.68, 0.728 and 0.776.
constexpr float kPauseQuitY = 0.728f;

// A drawn colour as the screen shows it at the default brightness.
Rgb shown(std::array<uint8_t, 3> drawn) {
    return TestSupport::shownColour({drawn[0], drawn[1], drawn[2]});
}

// A pixel of the menus' grey or white texts.
bool greyText(const uint8_t* p) {
    return p[0] > 100 && std::abs(p[0] - p[1]) < 16 && std::abs(p[1] - p[2]) < 16;
}

// A pixel of any text on black.
bool brightText(const uint8_t* p) {
    return p[0] > 80 || p[1] > 80 || p[2] > 80;
}

// The glyphs of a line of text inside a rectangle (fractions of the picture): each a run of columns that
// hold text pixels, as its columns of text pixels (one bit string a column).
std::vector<std::vector<std::string>> glyphsIn(const ScreenCapture& picture, float x0, float y0, float x1,
                                               float y1, bool (*textPixel)(const uint8_t*)) {
    const auto left = uint32_t(x0 * float(picture.width)), right = uint32_t(x1 * float(picture.width));
    const auto top = uint32_t(y0 * float(picture.height)), bottom = uint32_t(y1 * float(picture.height));
    const auto lit = [&](uint32_t x, uint32_t y) {
        return textPixel(&picture.rgb[(size_t(y) * picture.width + x) * 3]);
    };
    std::vector<std::vector<std::string>> glyphs;
    std::vector<std::string> glyph;
    for (uint32_t x = left; x < right && x < picture.width; ++x) {
        std::string column;
        for (uint32_t y = top; y < bottom && y < picture.height; ++y)
            column += lit(x, y) ? '#' : '.';
        if (column.find('#') != std::string::npos) {
            glyph.push_back(column);
        } else if (!glyph.empty()) {
            glyphs.push_back(glyph);
            glyph.clear();
        }
    }
    if (!glyph.empty())
        glyphs.push_back(glyph);
    return glyphs;
}

// A pixel of the black text on a cursor bar.
bool darkText(const uint8_t* p) {
    return std::max({p[0], p[1], p[2]}) < 30;
}

// The brightest channel of the darkest pixel inside a rectangle: the core of black text.
int darkestIn(const ScreenCapture& picture, float x0, float y0, float x1, float y1) {
    int darkest = 255;
    for (auto y = uint32_t(y0 * float(picture.height)); y < uint32_t(y1 * float(picture.height)); ++y)
        for (auto x = uint32_t(x0 * float(picture.width)); x < uint32_t(x1 * float(picture.width)); ++x) {
            const uint8_t* p = &picture.rgb[(size_t(y) * picture.width + x) * 3];
            darkest = std::min(darkest, int(std::max({p[0], p[1], p[2]})));
        }
    return darkest;
}

// The pixels inside a rectangle that pass a test.
size_t countIn(const ScreenCapture& picture, float x0, float y0, float x1, float y1,
               const std::function<bool(const uint8_t*)>& test) {
    size_t count = 0;
    for (auto y = uint32_t(y0 * float(picture.height)); y < uint32_t(y1 * float(picture.height)); ++y)
        for (auto x = uint32_t(x0 * float(picture.width)); x < uint32_t(x1 * float(picture.width)); ++x)
            count += test(&picture.rgb[(size_t(y) * picture.width + x) * 3]) ? 1 : 0;
    return count;
}

// Two texts a page places in fixed columns on one line: the first starts at `first`, the second at
// `second`, and a strip of columns before `second` (from 0.025 to 0.008 before it) shows no text.
struct ColumnPair {
    const char* what;
    long frame;
    float y0, y1;        // the band of the line
    float first, second; // where the two texts start
    size_t firstGlyphs;  // at least this many glyphs from `first` up to the gap
    bool (*textPixel)(const uint8_t*);
};

struct WholeGameRun : TestSupport::SampleRootRun {
    WholeGameRun() : SampleRootRun(Keys::Pressed) {}
};

TEST_F(WholeGameRun, PlaysBothScenesFromTheMainMenuAndTheFirstSaveLoadsIntoSceneTwo) {
    const std::string saves = out.file("saves");
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), kLast);
    const TestSupport::FrameCaptures captures{out.file("frame"),
                                              {kMenu, kBrightness, kYard, kResultsPage1, kSavePage, kAlley,
                                               kPausePage, kResultsPage2, kGameComplete, kCreditsLow,
                                               kCreditsLate, kMenuAgain}};
    env.push_back(captures.environment());
    const std::map<long, std::pair<const char*, std::vector<std::string>>> keys = {
        {kPlay, {"key", {"Return"}}},                        // play: the brightness page
        {kNewGame, {"key", {"Return", "Return", "Return"}}}, // brightness, difficulty, slot 0
        {kForward, {"keydown", {"w"}}},
        {kForwardEnd, {"keyup", {"w"}}},
        {kResults1, {"key", {"Return"}}},
        {kSave1, {"key", {"Down", "Return"}}}, // slot 1
        {kPause, {"key", {"Escape"}}},
        {kPauseUp, {"key", {"Up"}}}, // from continue to quit
        {kResume, {"key", {"Escape"}}},
        {kWalk, {"keydown", {"w"}}},
        {kWalkEnd, {"keyup", {"w"}}},
        {kResults2, {"key", {"Return"}}},
        {kSave2, {"key", {"Down", "Return"}}},            // slot 2
        {kCredits, {"key", {"Return"}}},                  // from the game-complete page
        {kLoadPage, {"key", {"Down", "Down", "Return"}}}, // load game
        {kLoadChoice, {"key", {"Return"}}},               // load, not a new game
        {kSlot, {"key", {"Up"}}},                         // from slot 2, the last written, to slot 1
        {kLoad, {"key", {"Return"}}}};
    TestSupport::HeldFrames held(out.file("keys"));
    for (const auto& [frame, press] : keys) {
        held.at(frame, [sent = press] { return TestSupport::pressKeys(sent.second, sent.first); });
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

    // The story in order: scene 1 completed while forward is still held, scene 2 started, paused and
    // completed by its exit, the game-complete page and the credits (no scene after the last), and
    // scene 2 again from the save of slot 1 (a save without a checkpoint starts its next scene afresh).
    std::vector<std::string> story = {"session: level level01\n",
                                      "main: frame " + std::to_string(kForward) + " waits for ",
                                      "[script] level completed\n",
                                      "session: level complete, fading out\n",
                                      "main: frame " + std::to_string(kForwardEnd) + " waits for ",
                                      "main: scene 1 complete, starting scene 2\n",
                                      "session: level level02\n",
                                      "[script] game text 'ALLEYHI'\n",
                                      "main: frame " + std::to_string(kResume) + " waits for ",
                                      "[script] level completed\n",
                                      "session: level complete, fading out\n",
                                      "main: frame " + std::to_string(kCredits) + " waits for ",
                                      "main: frame " + std::to_string(kLoadPage) + " waits for ",
                                      "main: frame " + std::to_string(kLoad) + " waits for ",
                                      "session: level level02\n"};
    size_t at = 0;
    for (const std::string& line : story) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing in order: " << line << log;
    }
    EXPECT_EQ(TestSupport::countOf(log, "session: level level"), 3u) << log;
    for (const char* slot : {"/SLOT0.SAV", "/SLOT1.SAV", "/SLOT2.SAV"})
        EXPECT_TRUE(std::filesystem::exists(saves + slot)) << slot;
    EXPECT_EQ(TestSupport::countOf(log, "main: scene "), 1u) << "the second level is the last scene" << log;
    EXPECT_EQ(log.find("cannot open"), std::string::npos) << log;
    EXPECT_EQ(log.find("menu: could not write"), std::string::npos) << log;
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;

    std::map<long, ScreenCapture> pictures;
    for (long frame : captures.frames) {
        pictures[frame] = captures.read(frame);
        ASSERT_EQ(pictures[frame].error, "") << frame << "\n" << log;
    }
    // The main menu: the first two letters of "Scene Select" (the second row) are glyphs of their own.
    const std::vector<std::vector<std::string>> letters =
        glyphsIn(pictures[kMenu], 0.57f, 0.462f, 0.75f, 0.515f, greyText);
    ASSERT_GE(letters.size(), 2u) << "glyphs of the second row";
    EXPECT_NE(letters[0], letters[1]) << "'S' and 'C' drawn alike";

    // Texts the pages place in fixed columns keep apart: the brightness page's instructions end before
    // its test pattern (at x 0.578), the save page's cursor row shows "SCENE 1" before the scene's title
    // (x 0.3) and its state line "IN PROGRESS" before the difficulty (x 0.3).
    const ColumnPair pairs[] = {
        {"brightness: SET THE BRIGHTNESS", kBrightness, 0.232f, 0.25f, 0.1f, 0.578f, 14, greyText},
        {"brightness: SO THAT THE LEFT SQUARE", kBrightness, 0.292f, 0.31f, 0.1f, 0.578f, 18, greyText},
        {"save page: SCENE 1 | SAMPLE SCENE THE YARD", kSavePage, 0.192f, 0.214f, 0.15f, 0.3f, 6, darkText},
        {"save page: IN PROGRESS | EASY", kSavePage, 0.732f, 0.754f, 0.05f, 0.3f, 10, greyText},
    };
    for (const ColumnPair& pair : pairs) {
        const ScreenCapture& picture = pictures[pair.frame];
        EXPECT_GE(
            glyphsIn(picture, pair.first, pair.y0, pair.second - 0.025f, pair.y1, pair.textPixel).size(),
            pair.firstGlyphs)
            << pair.what;
        EXPECT_TRUE(
            glyphsIn(picture, pair.second - 0.025f, pair.y0, pair.second - 0.008f, pair.y1, pair.textPixel)
                .empty())
            << pair.what << ": text runs into the next column";
    }
    EXPECT_GE(glyphsIn(pictures[kSavePage], 0.3f, 0.192f, 0.83f, 0.214f, darkText).size(), 15u)
        << "the title";
    EXPECT_GE(glyphsIn(pictures[kSavePage], 0.3f, 0.732f, 0.5f, 0.754f, greyText).size(), 4u) << "EASY";

    // Cursor rows that can be read. The save page over a finished level bars its cursor row in slate
    // (50, 50, 70) with black text: the text's core stands well below the bar.
    const Rgb slate = pixelAt(pictures[kSavePage], 0.8f, 0.204f);
    EXPECT_TRUE(TestSupport::near(slate, shown({50, 50, 70}))) << TestSupport::colourText(slate);
    EXPECT_LE(darkestIn(pictures[kSavePage], 0.15f, 0.192f, 0.6f, 0.214f) + 50,
              std::max({slate[0], slate[1], slate[2]}));
    // The pause menu with the cursor on its quit row: the grey bar (150) behind "QUIT" ends above the
    // continue row, whose letters stand apart in light grey.
    const ScreenCapture& pause = pictures[kPausePage];
    const Rgb bar = shown({150, 150, 150});
    const auto barGrey = [&](const uint8_t* p) {
        return TestSupport::nearColour({p[0], p[1], p[2]}, bar, 6);
    };
    EXPECT_GT(countIn(pause, 0.45f, kPauseQuitY + 0.004f, 0.55f, kPauseQuitY + 0.02f, barGrey), 20u)
        << "the bar behind QUIT";
    EXPECT_EQ(countIn(pause, 0.3f, kPauseQuitY + 0.049f, 0.7f, kPauseQuitY + 0.07f, barGrey), 0u)
        << "the bar reaches into the continue row";
    EXPECT_GE(glyphsIn(pause, 0.3f, kPauseQuitY + 0.049f, 0.7f, kPauseQuitY + 0.07f, greyText).size(), 8u)
        << "CONTINUE";

    // The yard just after its intro: the exit's green square on the floor ahead, and above the walls the
    // yard's sky.
    const Rgb green = shown(TestSupport::kSampleYardExitGreen);
    EXPECT_GT(countIn(pictures[kYard], 0.3f, 0.5f, 0.7f, 1.0f,
                      [&](const uint8_t* p) {
                          return TestSupport::nearColour({p[0], p[1], p[2]}, green, 12);
                      }),
              size_t(pictures[kYard].width * pictures[kYard].height / 100))
        << "the exit ahead";
    EXPECT_TRUE(
        TestSupport::near(pixelAt(pictures[kYard], 0.5f, 0.1f), shown(TestSupport::kSampleYardSky), 6));
    EXPECT_TRUE(
        TestSupport::near(pixelAt(pictures[kAlley], 0.5f, 0.15f), shown(TestSupport::kSampleAlleySky), 6));
    // Both results pages: black, with the title's glyphs in the upper part.
    for (long frame : {kResultsPage1, kResultsPage2}) {
        EXPECT_TRUE(TestSupport::near(pixelAt(pictures[frame], 0.5f, 0.05f), {0, 0, 0})) << frame;
        EXPECT_GE(glyphsIn(pictures[frame], 0.2f, 0.1f, 0.8f, 0.2f, brightText).size(), 8u)
            << frame << ": the title";
    }
    // The game-complete page: its frame's teal background, and the final score's line of glyphs.
    const Rgb teal = pixelAt(pictures[kGameComplete], 0.25f, 0.75f);
    EXPECT_TRUE(teal[1] > teal[0] + 40 && teal[2] > teal[0] + 40) << TestSupport::colourText(teal);
    EXPECT_GE(glyphsIn(pictures[kGameComplete], 0.2f, 0.44f, 0.8f, 0.5f, greyText).size(), 4u) << "the score";
    // The credits rise over black: their first lines in the lower part 5 s in; 5 s before the main menu
    // returns, their last lines still in the upper part.
    const auto glyphCount = [&](long frame, float y0, float y1) {
        return glyphsIn(pictures[frame], 0, y0, 1, y1, brightText).size();
    };
    for (long frame : {kCreditsLow, kCreditsLate})
        EXPECT_TRUE(TestSupport::near(pixelAt(pictures[frame], 0.5f, 0.02f), {0, 0, 0})) << frame;
    EXPECT_GE(glyphCount(kCreditsLow, 0.7f, 0.948f), 3u);
    EXPECT_EQ(glyphCount(kCreditsLow, 0.052f, 0.6f), 0u);
    EXPECT_GE(glyphCount(kCreditsLate, 0.1f, 0.35f), 10u) << "the last line";
    EXPECT_EQ(glyphCount(kCreditsLate, 0.4f, 0.948f), 0u);
    EXPECT_TRUE(TestSupport::near(pixelAt(pictures[kMenuAgain], 0.25f, 0.75f), shown({0, 0, 160})))
        << "the main page";
}

} // namespace
