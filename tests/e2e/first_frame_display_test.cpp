#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using TestSupport::ColourBox;
using TestSupport::findColour;

// Where the engine's test picture puts its parts in a 320x240 window, in pixels from the window's
// top-left corner: red quad (0.1, 0.1)-(0.5, 0.5), half-transparent blue quad (0.3, 0.3)-(0.7, 0.7)
// over it, green text "TEST 42" from (0.1, 0.8), glyphs 0.0625 wide and high at 0.06 spacing.
// The tolerances leave room for a screen brightness of 0.9 to 1.
struct Expected {
    const char* what;
    uint8_t r, g, b;
    int tolerance;
    uint32_t x0, y0, x1, y1;
};
constexpr Expected kParts[] = {
    {"red quad", 255, 0, 0, 30, 32, 24, 159, 119},
    {"blue over red", 121, 0, 121, 14, 96, 72, 159, 119},
    {"text", 0, 255, 0, 30, 32, 192, 166, 206},
};

struct FirstFrame : TestSupport::SampleRootRun {};

TEST_F(FirstFrame, SampleRootDrawsTheTestPictureWithoutValidationErrors) {
    // The engine runs until the picture has been captured. The software driver stays loaded to the end
    // so that the leak checker can tell its memory from ours.
    TestSupport::ScreenCapture capture;
    ColourBox red;
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene",
         "--validation"},
        {"APPDATA=" + home.file("appdata"), "HOME=" + home.file("home"), "USERPROFILE=" + home.file("home"),
         "TAVOMIRE_TEST_PATTERN=1", "LD_PRELOAD=libvulkan_lvp.so", "ASAN_OPTIONS=verify_asan_link_order=0",
         "ALSOFT_DRIVERS=null"},
        out.file("engine.log"), [&](const std::string&) {
            capture = TestSupport::captureScreen();
            red = findColour(capture, 255, 0, 0, kParts[0].tolerance);
            return red.count > 0 && findColour(capture, 0, 255, 0, kParts[2].tolerance).count > 0;
        });
    const std::string& output = run.output;

    ASSERT_TRUE(run.exited) << "no exit after the quit request\n" << output;
    EXPECT_TRUE(run.exitedWithZero()) << "status " << run.status << "\n" << output;
    EXPECT_EQ(output.find("Validation Error"), std::string::npos) << output;
    ASSERT_GT(red.count, 0u) << "the test picture never appeared; " << capture.error << output;
    const uint32_t originX = red.x0 - kParts[0].x0;
    const uint32_t originY = red.y0 - kParts[0].y0;
    for (const Expected& part : kParts) {
        ColourBox box = findColour(capture, part.r, part.g, part.b, part.tolerance);
        ASSERT_GT(box.count, 0u) << part.what;
        EXPECT_NEAR(box.x0, originX + part.x0, 1) << part.what;
        EXPECT_NEAR(box.y0, originY + part.y0, 1) << part.what;
        EXPECT_NEAR(box.x1, originX + part.x1, 1) << part.what;
        EXPECT_NEAR(box.y1, originY + part.y1, 1) << part.what;
    }
}

} // namespace
