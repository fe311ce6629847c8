// The in-game HUD of the sample level in the running game: the greeting typed out in the game-text box,
// the two-minute timer, the health and stamina bars, the action icon and crate01's blue mark on the
// radar; the greeting gone after its six seconds.
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/sample_hud.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_brightness.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using TestSupport::shownColour;
using TestSupport::shownSum;

struct HudDisplay : TestSupport::SampleRootRun {};

using Pixel = std::function<bool(const uint8_t* rgb)>;

// Pixels of the capture's picture within the rectangle (fractions of the picture) that pass the test.
uint32_t countPixels(const TestSupport::ScreenCapture& capture, float x0, float x1, float y0, float y1,
                     const Pixel& test) {
    const std::array<uint32_t, 4> w = TestSupport::wholePicture(capture);
    uint32_t count = 0;
    for (uint32_t y = w[1] + uint32_t(y0 * float(w[3]));
         y < w[1] + uint32_t(y1 * float(w[3])) && y < capture.height; ++y)
        for (uint32_t x = w[0] + uint32_t(x0 * float(w[2]));
             x < w[0] + uint32_t(x1 * float(w[2])) && x < capture.width; ++x)
            count += test(&capture.rgb[(size_t(y) * capture.width + x) * 3]);
    return count;
}

// Within 6 of the colour on every channel.
Pixel near(const TestSupport::Rgb& c) {
    return [=](const uint8_t* p) {
        return std::abs(p[0] - c[0]) <= 6 && std::abs(p[1] - c[1]) <= 6 && std::abs(p[2] - c[2]) <= 6;
    };
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Colours on screen are the HUD's as the default brightness shows them; a bar's fill adds its colour to
// the frame's beneath it.
TEST_F(HudDisplay, SampleLevelHud) {
    const long shownFrame = TestSupport::frameAt(1.0), goneFrame = TestSupport::frameAt(8.5);
    const TestSupport::FrameCaptures captures{out.file("hud"), {shownFrame, goneFrame}};
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), goneFrame + 2);
    env.push_back(captures.environment());
    env.push_back("TAVOMIRE_CONTEXT=5");
    const TestSupport::EngineWindowRun run =
        TestSupport::runEngineInWindow(TAVOMIRE_EXE,
                                       {"--game-root", root, "--windowed", "--size", "640x480", "--skip-menu",
                                        "--no-cutscene", "--validation"},
                                       env, out.file("engine.log"), [](const std::string&) { return false; });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_TRUE(run.exitedWithZero()) << "status " << run.status << "\n" << run.output;
    EXPECT_EQ(run.output.find("Validation Error"), std::string::npos) << run.output;
    EXPECT_EQ(
        count(run.output, std::string("[script] game text '") + TestSupport::kSampleHudHelloKey + "'\n"), 1u)
        << run.output;
    ASSERT_NE(run.output.find("session: lighting"), std::string::npos) << run.output;

    const TestSupport::ScreenCapture shown = captures.read(shownFrame);
    ASSERT_EQ(shown.error, "") << run.output;
    const Pixel yellow = near(shownColour({250, 230, 40}));
    const TestSupport::Rgb health{112, 145, 69}, stamina{167, 158, 89};
    EXPECT_GT(countPixels(shown, 0.05f, 0.45f, 0.05f, 0.45f, yellow), 0u) << "the greeting's yellow words";
    EXPECT_GT(countPixels(shown, 0.42f, 0.58f, 0.04f, 0.07f, near(shownColour({230, 230, 230}))), 0u)
        << "the timer";
    EXPECT_GT(countPixels(shown, 0.929f, 0.941f, 0.77f, 0.957f, near(shownSum(health, health))), 0u)
        << "health fill";
    EXPECT_GT(countPixels(shown, 0.9446f, 0.9563f, 0.77f, 0.957f, near(shownSum(stamina, stamina))), 0u)
        << "stamina fill";
    const uint32_t icon =
        countPixels(shown, 0.845f, 0.917f, 0.775f, 0.98f, near(shownColour({160, 160, 160})));
    const uint32_t iconArea =
        countPixels(shown, 0.845f, 0.917f, 0.775f, 0.98f, [](const uint8_t*) { return true; });
    EXPECT_GT(icon * 2, iconArea) << "the action icon's rectangle, mostly its grey";
    EXPECT_GT(countPixels(shown, 0.036f, 0.217f, 0.716f, 0.957f,
                          [](const uint8_t* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 60; }),
              0u)
        << "crate01's blue mark on the radar";

    const TestSupport::ScreenCapture gone = captures.read(goneFrame);
    ASSERT_EQ(gone.error, "") << run.output;
    EXPECT_EQ(countPixels(gone, 0.05f, 0.45f, 0.05f, 0.45f, yellow), 0u) << "the greeting has gone";
}

} // namespace
