// The sample game played by keyboard from the main menu to its end: a new game through the brightness,
// difficulty and slot pages, scene 1 completed by walking into the yard's exit, its results and a save,
// scene 2 (the list's last story scene) completed by walking into its exit, its results and a save, the
// game-complete page, the credits scrolled to their end and back on the main menu, and the save written
// after scene 1 loaded from the load page into scene 2.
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
#include <map>
#include <string>
#include <vector>

namespace {

using TestSupport::pixelAt;
using TestSupport::Rgb;
using TestSupport::ScreenCapture;

// The frames of the run (1/30 s of game time each) at which keys are sent. Scene 1 starts at frame 21
// and shows its 3 s intro; the player walks into the yard's exit ahead, which completes the level once
// its program looks, 5 s in. Scene 2 starts after the first save and shows its 1.5 s intro before the
// walk. The save after scene 2 leads to the game-complete page, and its Return to the credits, which
// rise for 1150 frames before the main menu is back.
constexpr long kPlay = 20, kYardWalk = 150, kResults1 = 370, kSave1 = 385, kWalk = 460, kResults2 = 800,
               kSave2 = 815, kCredits = 840, kLoadPage = 2020, kLoadChoice = 2035, kSlot = 2050, kLoad = 2065,
               kLast = 2150;
// The yard's walk: 1.3 s of running from a standstill, which ends inside the exit.
constexpr long kYardWalkEnd = kYardWalk + 40;
// The alley's walk: 4 s of running at the sample's 5 m/s, past the exit 16 m ahead.
constexpr long kWalkEnd = kWalk + 120;
// Pictures: the main menu, scene 1's yard, its results, scene 2's alley, its results, the game-complete
// page, the credits 5 s and 17 s in, and the main menu after them.
constexpr long kMenu = 19, kYard = 140, kResultsPage1 = 340, kAlley = 440, kResultsPage2 = 780,
               kGameComplete = 830, kCreditsLow = kCredits + 150, kCreditsHigh = kCredits + 500,
               kMenuAgain = 2010;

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

struct WholeGameRun : TestSupport::SampleRootRun {
    WholeGameRun() : SampleRootRun(Keys::Pressed) {}
};

TEST_F(WholeGameRun, PlaysBothScenesFromTheMainMenuAndTheFirstSaveLoadsIntoSceneTwo) {
    const std::string saves = out.file("saves");
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), kLast);
    const TestSupport::FrameCaptures captures{out.file("frame"),
                                              {kMenu, kYard, kResultsPage1, kAlley, kResultsPage2,
                                               kGameComplete, kCreditsLow, kCreditsHigh, kMenuAgain}};
    env.push_back(captures.environment());
    const std::map<long, std::pair<const char*, std::vector<std::string>>> keys = {
        {kPlay, {"key", {"Return", "Return", "Return", "Return"}}}, // play, brightness, difficulty, slot 0
        {kYardWalk, {"keydown", {"w"}}},
        {kYardWalkEnd, {"keyup", {"w"}}},
        {kResults1, {"key", {"Return"}}},
        {kSave1, {"key", {"Down", "Return"}}}, // slot 1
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

    // The story in order: scene 1 completed, scene 2 started and completed by its exit, the game-complete
    // page and the credits (no scene after the last), and scene 2 again from the save of slot 1 (a save
    // without a checkpoint starts its next scene afresh).
    std::vector<std::string> story = {"session: level level01\n",
                                      "main: frame " + std::to_string(kYardWalkEnd) + " waits for ",
                                      "[script] level completed\n",
                                      "session: level complete, fading out\n",
                                      "main: scene 1 complete, starting scene 2\n",
                                      "session: level level02\n",
                                      "[script] game text 'ALLEYHI'\n",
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
    // The player starts facing the crates: crate01, 3 m to his right and 2 m ahead, shows its wood brown
    // over a tenth of the picture's width in its lower right part.
    const auto crateBrown = [](const uint8_t* p) {
        return p[0] > p[1] + 25 && p[1] > p[2] + 25 && p[0] < p[1] + 80;
    };
    size_t widest = 0;
    for (const std::vector<std::string>& run : glyphsIn(pictures[kYard], 0.5f, 0.6f, 1, 1, crateBrown))
        widest = std::max(widest, run.size());
    EXPECT_GE(widest, size_t(pictures[kYard].width / 10)) << "crate01 in view";
    // The yard and the alley under their skies, above the walls.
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
    // The credits rise over black: their lines first in the lower part, later in the upper part only.
    const auto glyphCount = [&](long frame, float y0, float y1) {
        return glyphsIn(pictures[frame], 0, y0, 1, y1, brightText).size();
    };
    for (long frame : {kCreditsLow, kCreditsHigh})
        EXPECT_TRUE(TestSupport::near(pixelAt(pictures[frame], 0.5f, 0.02f), {0, 0, 0})) << frame;
    EXPECT_GE(glyphCount(kCreditsLow, 0.7f, 0.948f), 3u);
    EXPECT_EQ(glyphCount(kCreditsLow, 0.052f, 0.6f), 0u);
    EXPECT_GE(glyphCount(kCreditsHigh, 0.052f, 0.6f), 3u);
    EXPECT_EQ(glyphCount(kCreditsHigh, 0.7f, 0.948f), 0u);
    EXPECT_TRUE(TestSupport::near(pixelAt(pictures[kMenuAgain], 0.25f, 0.75f), shown({0, 0, 160})))
        << "the main page";
}

} // namespace
