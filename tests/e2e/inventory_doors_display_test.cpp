// The door and inventory natives and the inventory HUD in the running game: the player starts on the
// sample's pistol with the blade given; DoorTest unlocks and opens door01 and closes the graph's links
// near it, InventoryTest holds the blade, takes it away and then the pistol.
#include "tests/support/engine_window_run.h"
#include "tests/support/sample_program_copy.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_brightness.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TestSupport::ScreenCapture;
using TestSupport::shownColour;
using TestSupport::shownSum;

// Pixels within ±6 of the colour in the rectangle given in fractions of the picture.
uint32_t pixelsNear(const ScreenCapture& capture, float fx0, float fy0, float fx1, float fy1,
                    std::array<int, 3> rgb) {
    uint32_t count = 0;
    const auto px = [&](float f, uint32_t size) { return uint32_t(f * float(size)); };
    for (uint32_t y = px(fy0, capture.height); y < px(fy1, capture.height) && y < capture.height; ++y)
        for (uint32_t x = px(fx0, capture.width); x < px(fx1, capture.width) && x < capture.width; ++x) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            if (std::abs(p[0] - rgb[0]) <= 6 && std::abs(p[1] - rgb[1]) <= 6 && std::abs(p[2] - rgb[2]) <= 6)
                ++count;
        }
    return count;
}

// Light pixels (all channels above 120) in the rectangle: glyphs of the pick-up message.
uint32_t lightPixels(const ScreenCapture& capture, float fx0, float fy0, float fx1, float fy1) {
    uint32_t count = 0;
    for (uint32_t y = uint32_t(fy0 * float(capture.height)); y < uint32_t(fy1 * float(capture.height)); ++y)
        for (uint32_t x = uint32_t(fx0 * float(capture.width)); x < uint32_t(fx1 * float(capture.width));
             ++x) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            if (p[0] > 120 && p[1] > 120 && p[2] > 120)
                ++count;
        }
    return count;
}

// The rounds' glyphs: green (120, 200, 120) or grey (200, 200, 200) text as shown.
uint32_t roundGlyphs(const ScreenCapture& capture) {
    return pixelsNear(capture, 0.8f, 0.7f, 0.97f, 0.74f, shownColour({120, 200, 120})) +
           pixelsNear(capture, 0.8f, 0.7f, 0.97f, 0.74f, shownColour({200, 200, 200}));
}

// The straps of BELT_RIGHT and BELT_LEFT, and the held item's icon tint (48, 48, 32) added onto them.
constexpr TestSupport::Rgb kRightStrap{62, 98, 120}, kLeftStrap{98, 133, 49}, kIconTint{48, 48, 32};

// The frame captured last before `at` in the log ("main: frame N captured to"), 0 when none.
long lastCaptureBefore(const std::string& log, size_t at) {
    long frame = 0;
    const std::string mark = "main: frame ";
    for (size_t p = log.find(mark); p != std::string::npos && p < at; p = log.find(mark, p + 1)) {
        const size_t end = log.find('\n', p);
        if (log.substr(p, end - p).find(" captured to ") != std::string::npos)
            frame = std::atol(log.c_str() + p + mark.size());
    }
    return frame;
}

struct InventoryDoorsRun : TestSupport::SampleRootRun {};

TEST_F(InventoryDoorsRun, DoorOpensAndTheInventoryEmpties) {
    const std::string program = TestSupport::programWithSampleConstants(out);
    // Every quarter second for seven seconds.
    TestSupport::FrameCaptures captures{out.file("hud"), {}};
    for (long frame = 8; frame <= 210; frame += 8)
        captures.frames.push_back(frame);
    const std::string lastCapture = "main: frame " + std::to_string(captures.frames.back()) + " captured";
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
    env.push_back("TAVOMIRE_RUN=player:DoorTest@2;player:InventoryTest@4");
    env.push_back(captures.environment());
    const auto run =
        TestSupport::runEngineInWindow(program,
                                       {"--game-root", root, "--windowed", "--size", "640x480", "--skip-menu",
                                        "--no-cutscene", "--player-at", "2,-2", "--give", "Blade_(CT)"},
                                       env, out.file("engine.log"), [&](const std::string& log) {
                                           return log.find(lastCapture) != std::string::npos;
                                       });
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << "ended by the interrupt\n" << log;

    const std::vector<std::string> lines = {
        "[runtime] picked up Glock_(CT) (CT_GLOCK 40) +", "[script] door door01 unlocked\n",
        "[script] graph links closed: ", "[runtime] Blade_(CT) taken from the inventory\n",
        "[runtime] Glock_(CT) taken from the inventory\n"};
    std::vector<size_t> at;
    for (const std::string& line : lines) {
        at.push_back(log.find(line, at.empty() ? 0 : at.back()));
        ASSERT_NE(at.back(), std::string::npos) << line << " (in this order)\n" << log;
    }
    const std::string graphLine = log.substr(at[2], log.find('\n', at[2]) - at[2]);
    EXPECT_NE(graphLine.find(" near door01 ("), std::string::npos) << graphLine;
    EXPECT_EQ(log.find("[script] unimplemented native"), std::string::npos) << log;

    // A capture logged before a line shows the frame before it; the second capture after it surely
    // shows what the line did, whichever way the frame orders its update and its drawing.
    const long pickedBefore = lastCaptureBefore(log, at[0]);
    const long pickedBy = pickedBefore + 16;
    const long inventoryTest = lastCaptureBefore(log, at[3]);
    const long emptied = lastCaptureBefore(log, at[4]) + 16;
    bool sawHeld = false, sawMessage = false, sawEmpty = false;
    for (const long frame : captures.frames) {
        const ScreenCapture capture = captures.read(frame);
        ASSERT_EQ(capture.error, "") << frame;
        const uint32_t message = lightPixels(capture, 0.8f, 0.553f, 1.0f, 0.58f);
        if (frame >= pickedBefore + 38 && frame <= pickedBefore + 90) {
            EXPECT_GT(message, 0u) << "message glyphs at frame " << frame;
            sawMessage = true;
        }
        if (frame >= pickedBy + 150) {
            EXPECT_EQ(message, 0u) << "message gone at frame " << frame;
        }
        if (frame > pickedBy && frame <= inventoryTest) {
            // The pistol on the blue-grey strap of BELT_RIGHT, with its rounds.
            EXPECT_GT(pixelsNear(capture, 0.835f, 0.62f, 0.875f, 0.7f, shownColour(kRightStrap)), 20u)
                << frame;
            EXPECT_GT(pixelsNear(capture, 0.885f, 0.61f, 0.96f, 0.7f, shownSum(kRightStrap, kIconTint)), 20u)
                << frame;
            EXPECT_GT(roundGlyphs(capture), 0u) << frame;
            sawHeld = true;
        }
        if (frame >= emptied) {
            // Fists on the green strap of BELT_LEFT, no rounds.
            EXPECT_GT(pixelsNear(capture, 0.835f, 0.62f, 0.875f, 0.7f, shownColour(kLeftStrap)), 20u)
                << frame;
            EXPECT_GT(pixelsNear(capture, 0.885f, 0.61f, 0.96f, 0.7f, shownSum(kLeftStrap, kIconTint)), 20u)
                << frame;
            EXPECT_EQ(roundGlyphs(capture), 0u) << frame;
            sawEmpty = true;
        }
    }
    EXPECT_TRUE(sawHeld && sawMessage && sawEmpty) << pickedBefore << " " << inventoryTest << " " << emptied;
}

} // namespace
