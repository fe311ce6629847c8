#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>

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
    // The picture the engine presented at frame 3, read back from the swapchain with the validation
    // layer on. The software driver stays loaded to the end so that the leak checker can tell its
    // memory from ours.
    const TestSupport::FrameCaptures captures{out.file("frame"), {3}};
    std::vector<std::string> environment{"APPDATA=" + home.file("appdata"),
                                         "HOME=" + home.file("home"),
                                         "USERPROFILE=" + home.file("home"),
                                         "TAVOMIRE_TEST_PATTERN=1",
                                         "LD_PRELOAD=libvulkan_lvp.so",
                                         "ASAN_OPTIONS=verify_asan_link_order=0",
                                         "ALSOFT_DRIVERS=null",
                                         captures.environment()};
    for (const std::string& entry : TestSupport::testClock(3))
        environment.push_back(entry);
    const auto run = TestSupport::runEngineInWindow(TAVOMIRE_EXE,
                                                    {"--game-root", root, "--windowed", "--size", "320x240",
                                                     "--skip-menu", "--no-cutscene", "--validation"},
                                                    environment, out.file("engine.log"),
                                                    [](const std::string&) { return false; });
    const std::string& output = run.output;

    ASSERT_TRUE(run.exited) << "no exit after the quit request\n" << output;
    EXPECT_TRUE(run.exitedWithZero()) << "status " << run.status << "\n" << output;
    EXPECT_EQ(output.find("Validation Error"), std::string::npos) << output;
    EXPECT_NE(output.find("main: frame 3 captured to " + out.file("frame") + "3.ppm\n"), std::string::npos)
        << output;
    const TestSupport::ScreenCapture capture = captures.read(3);
    ASSERT_EQ(capture.error, "") << output;
    // The capture is the window's own picture: the parts sit at their places from its corner.
    EXPECT_EQ(capture.width, 320u);
    EXPECT_EQ(capture.height, 240u);
    for (const Expected& part : kParts) {
        ColourBox box = findColour(capture, part.r, part.g, part.b, part.tolerance);
        ASSERT_GT(box.count, 0u) << part.what;
        EXPECT_NEAR(box.x0, part.x0, 1) << part.what;
        EXPECT_NEAR(box.y0, part.y0, 1) << part.what;
        EXPECT_NEAR(box.x1, part.x1, 1) << part.what;
        EXPECT_NEAR(box.y1, part.y1, 1) << part.what;
    }
}

// Malformed switches of automated runs end the run at once with a message that names them.
TEST_F(FirstFrame, MalformedTestSwitchIsRefused) {
    for (const char* entry :
         {"TAVOMIRE_TEST_STEP=fast", "TAVOMIRE_CAPTURE=3", "TAVOMIRE_TEST_WAIT=x:/tmp/go"}) {
        const auto run =
            TestSupport::runEngineInWindow(TAVOMIRE_EXE, {"--game-root", root, "--windowed", "--skip-menu"},
                                           {"HOME=" + home.file("home"), "ALSOFT_DRIVERS=null", entry},
                                           out.file("bad.log"), [](const std::string&) { return false; });
        ASSERT_TRUE(run.exited) << entry;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << entry << "\n" << run.output;
        const std::string name = std::string(entry).substr(0, std::string(entry).find('='));
        EXPECT_NE(run.output.find("main: " + name + " must be"), std::string::npos) << run.output;
    }
}

} // namespace
