/*
 * Runs the engine in a 320 x 240 window on the sample root through two menu scenarios, sending key
 * presses and clicks at chosen frames, then checks the log, captured frames and the bytes of
 * Settings.dat. runEngine builds the environment, registers each MenuStep with a HeldFrames, and
 * passes every piece of log text to it while the engine runs; it returns the run, the captures and
 * whether every step went out. The remap test runs twice on one save folder, so the second run is
 * compared against the bytes the first wrote. The bonus test writes its own Settings.dat before
 * launching.
 */
#include "Game/Saves/game_settings.h"
#include "tests/support/built_paths.h"
#include "tests/support/colour_assertions.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using TestSupport::pixelAt;
using TestSupport::Rgb;

using TestSupport::near;

// The pixels between two heights (fractions of the picture) with as much red as green and some blue:
// grey text over the yellow picture, whose own pixels have no blue.
size_t greyTextPixelsBetween(const TestSupport::ScreenCapture& picture, float y0, float y1) {
    size_t count = 0;
    // Fractions become rows by truncation: at height 240, 0.88 gives row 211 (211.2) and 0.92
    // gives row 220 (220.8), so rows 211 to 220 inclusive are scanned.
    const auto first = static_cast<uint32_t>(y0 * static_cast<float>(picture.height));
    const auto last = static_cast<uint32_t>(y1 * static_cast<float>(picture.height));
    // The height check keeps a fraction of 1 or more from reading past the last row.
    for (uint32_t y = first; y <= last && y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = &picture.rgb[(size_t(y) * picture.width + x) * 3];
            // Blue above 40 with red and green less than 8 apart counts as grey; the yellow
            // picture fails the blue test.
            if (p[2] > 40 && std::abs(int(p[0]) - int(p[1])) < 8)
                ++count;
        }
    return count;
}

// Key presses and clicks at held frames.
struct MenuStep {
    long frame;
    // Returns the result of the press, which HeldFrames records for allSent.
    std::function<bool()> send;
};

MenuStep keysAt(long frame, std::vector<std::string> keys) {
    // The keys are captured by value, so the lambda still holds them when the frame comes, after
    // the argument is gone.
    return {frame, [keys] { return TestSupport::pressKeys(keys); }};
}

// A left click in the middle of the engine's 320 x 240 window.
MenuStep clickAt(long frame) {
    return {frame, [] {
                // Moves the pointer to 160,120 relative to the window given as %1, then clicks
                // button 1.
                return TestSupport::pressKeys({"--window", "%1", "160", "120", "click", "1"}, "mousemove");
            }};
}

struct RemapMenuRun {
    TestSupport::EngineWindowRun run;
    TestSupport::FrameCaptures captures;
    // Stays false unless HeldFrames reports every step sent.
    bool allSent = false;
};

// Reads the word-th little-endian 32-bit word: word 14 is bytes 56 to 59, low byte first; at()
// throws if the file is shorter.
int32_t settingsWord(const std::vector<uint8_t>& bytes, size_t word) {
    const size_t at = word * 4;
    return static_cast<int32_t>(uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 |
                                uint32_t(bytes.at(at + 2)) << 16 | uint32_t(bytes.at(at + 3)) << 24);
}

// Runs of the engine on the sample root (brightness 6 by default: every channel on screen is the drawn
// one raised to 0.9).
struct RemapBonusRun : TestSupport::SampleRootRun {
    RemapBonusRun() : SampleRootRun(Keys::Pressed) {}

    RemapMenuRun runEngine(const std::string& name, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extraEnvironment,
                           const std::vector<MenuStep>& steps, const std::vector<long>& captureFrames,
                           long frames) {
        RemapMenuRun result;
        // frames sets how long the run lasts.
        std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), frames);
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        result.captures = TestSupport::FrameCaptures{out.file(name + "-frame"), captureFrames};
        // The capture variable is added only when frames are asked for; the cancel run asks for
        // none.
        if (!captureFrames.empty())
            env.push_back(result.captures.environment());
        // Each run gets its own key file, named after the run, so the two remap runs share nothing
        // but the save folder.
        TestSupport::HeldFrames held(out.file(name + "-keys"));
        for (const MenuStep& step : steps)
            held.at(step.frame, step.send);
        env.push_back(held.environment());
        std::vector<std::string> all{"--game-root", root, "--windowed", "--size", "320x240"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // The callback always returns false, so the run never stops early and lasts the full frame
        // count.
        result.run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, all, env, out.file(name + ".log"),
                                                    [&](const std::string& log) {
                                                        held.release(log);
                                                        return false;
                                                    });
        result.allSent = held.allSent();
        return result;
    }
};

// The remapping page at start: forward gets Q beside its W, backward the left mouse button, and an
// Escape during a capture binds nothing; the keys reach Settings.dat, taken from the actions that
// held them. A second run binds Z and cancels, which leaves the table as the first run left it.
TEST_F(RemapBonusRun, RemapPageBindsKeysAndAClickAndCancelRestores) {
    const std::string saves = out.file("saves");
    // Frame 18 is captured before the first step at 20; each later step opens a capture on a row
    // and binds or abandons it, and the last step leaves the page.
    const RemapMenuRun first =
        runEngine("remap", {"--save-dir", saves}, {"TAVOMIRE_REMAP=1"},
                  {keysAt(20, {"Return", "q"}), keysAt(25, {"Down", "Return"}), clickAt(27),
                   keysAt(30, {"Down", "Return", "Escape"}), keysAt(35, {"Escape"}),
                   keysAt(40, {"Escape", "Escape", "Escape", "Up", "Return"})},
                  {18}, 60);
    const std::string& log = first.run.output;
    ASSERT_TRUE(first.run.exited) << log;
    EXPECT_TRUE(first.run.exitedWithZero()) << log;
    EXPECT_TRUE(first.allSent) << log;
    const TestSupport::ScreenCapture page = first.captures.read(18);
    ASSERT_EQ(page.error, "") << log;
    EXPECT_TRUE(near(pixelAt(page, 0.5f, 0.2f), {0, 100, 100})) << "the settings pages' background";
    EXPECT_TRUE(near(pixelAt(page, 0.02f, 0.27f), {158, 158, 158})) << "the bar on the first row";
    EXPECT_NE(log.find("menu: MFWD bound to KEYQ\n"), std::string::npos) << log;
    EXPECT_NE(log.find("menu: MBACK bound to PCLMB\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("menu: MLEFT bound"), std::string::npos) << log;
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;

    const std::vector<uint8_t> settings = TestSupport::readBytes(saves + "/Settings.dat");
    // 704 bytes is 176 words; a shorter file would make settingsWord throw.
    ASSERT_EQ(settings.size(), 704u) << log;
    EXPECT_EQ(settingsWord(settings, 14), 'W');
    // Words 52 and 53 hold the second slots of forward and backward, while words 14 and 16 are
    // first slots.
    EXPECT_EQ(settingsWord(settings, 52), 'Q') << "forward's second slot";
    EXPECT_EQ(settingsWord(settings, 53), 10000) << "backward's second slot";
    EXPECT_EQ(settingsWord(settings, 1), 0) << "Q taken from looking back";
    EXPECT_EQ(settingsWord(settings, 6), 0) << "the left button taken from the first action";
    EXPECT_EQ(settingsWord(settings, 16), 'A') << "the capture that Escape ended left left alone";

    // Binds Z, then cancels, in a shorter 50-frame run; the log still reports the Z binding.
    const RemapMenuRun second = runEngine("cancel", {"--save-dir", saves}, {"TAVOMIRE_REMAP=1"},
                                          {keysAt(20, {"Return", "z"}), keysAt(25, {"Up", "Right", "Return"}),
                                           keysAt(30, {"Escape", "Escape", "Escape", "Up", "Return"})},
                                          {}, 50);
    const std::string& log2 = second.run.output;
    ASSERT_TRUE(second.run.exited) << log2;
    EXPECT_TRUE(second.run.exitedWithZero()) << log2;
    EXPECT_TRUE(second.allSent) << log2;
    EXPECT_NE(log2.find("menu: MFWD bound to KEYZ\n"), std::string::npos) << log2;
    const std::vector<uint8_t> after = TestSupport::readBytes(saves + "/Settings.dat");
    ASSERT_EQ(after.size(), 704u) << log2;
    // Only the first 304 bytes (76 words) are compared, the keyboard table, so the remaining words
    // may differ.
    EXPECT_TRUE(std::equal(settings.begin(), settings.begin() + 304, after.begin()))
        << "cancel put the keyboard table back";
}

// A level finished with the best grade (F12 at normal difficulty) opens scene 1's bonus picture: the
// list shows its cell picture and scene 2 closed, the picture page the picture with the reward line.
TEST_F(RemapBonusRun, FinishedSceneOpensItsBonusPicture) {
    const std::string saves = out.file("saves");
    Game::GameSettings normal;
    // Difficulty 1 is the normal difficulty the test comment names.
    normal.options[Game::OptionWord::Difficulty] = 1;
    const auto bytes = normal.toBytes();
    std::filesystem::create_directories(saves);
    // Written before the engine starts, so the run begins with these settings; the folder must
    // exist first.
    std::ofstream(saves + "/Settings.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    // F12 at frame 20 finishes the level; frames 138, 143 and 148 each fall three frames after a
    // step and before the next, showing the list, the picture, and the list again.
    const RemapMenuRun run = runEngine("bonus", {"--save-dir", saves, "--skip-menu", "--no-cutscene"}, {},
                                       {keysAt(20, {"F12"}), keysAt(130, {"Escape", "Up", "Return"}),
                                        keysAt(135, {"Down", "Down", "Down", "Down", "Return"}),
                                        keysAt(140, {"Return"}), keysAt(145, {"Escape"})},
                                       {138, 143, 148}, 152);
    const std::string& log = run.run.output;
    ASSERT_TRUE(run.run.exited) << log;
    EXPECT_TRUE(run.run.exitedWithZero()) << log;
    EXPECT_TRUE(run.allSent) << log;
    const TestSupport::ScreenCapture list = run.captures.read(138), picture = run.captures.read(143),
                                     back = run.captures.read(148);
    ASSERT_EQ(list.error, "") << log;
    ASSERT_EQ(picture.error, "") << log;
    ASSERT_EQ(back.error, "") << log;
    EXPECT_TRUE(near(pixelAt(list, 0.275f, 0.24f), {0, 0, 205})) << "scene 1's cell, selected";
    EXPECT_TRUE(near(pixelAt(list, 0.725f, 0.24f), {106, 0, 0})) << "scene 2 closed";
    EXPECT_TRUE(near(pixelAt(picture, 0.5f, 0.4f), {186, 186, 0})) << "the picture in grey 180";
    EXPECT_TRUE(near(pixelAt(picture, 0.05f, 0.95f), {66, 66, 0})) << "the picture under the band";
    // At least 20 grey pixels in rows 0.88 to 0.92 of the picture stand for the reward line's
    // glyphs.
    EXPECT_GE(greyTextPixelsBetween(picture, 0.88f, 0.92f), 20u) << "the reward line's glyphs";
    EXPECT_TRUE(near(pixelAt(back, 0.275f, 0.24f), {0, 0, 205})) << "back on the list";
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
}

} // namespace
