#include "tests/support/run_process.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using TestSupport::ColourBox;
using TestSupport::findColour;
using TestSupport::TempDir;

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

TEST(FirstFrame, SampleRootDrawsTheTestPictureWithoutValidationErrors) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    TempDir home, out;
    auto made = TestSupport::runProcess(TAVOMIRE_SAMPLE_ROOT_EXE, {out.file("root")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string root = out.str() + "root/";

    // The engine runs until the interrupt, which SDL turns into the window's quit event; it is sent
    // once the picture has been captured. The software driver stays loaded to the end so that the leak
    // checker can tell its memory from ours.
    const std::string log = out.file("engine.log");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("APPDATA", home.file("appdata").c_str(), 1);
        setenv("HOME", home.file("home").c_str(), 1);
        setenv("USERPROFILE", home.file("home").c_str(), 1);
        setenv("TAVOMIRE_TEST_PATTERN", "1", 1);
        setenv("LD_PRELOAD", "libvulkan_lvp.so", 1);
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        if (!std::freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0)
            _exit(127);
        execl(TAVOMIRE_EXE, TAVOMIRE_EXE, "--game-root", root.c_str(), "--windowed", "--size", "320x240",
              "--skip-menu", "--validation", static_cast<char*>(nullptr));
        _exit(127);
    }

    TestSupport::ScreenCapture capture;
    ColourBox red;
    int status = 0;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        capture = TestSupport::captureScreen();
        red = findColour(capture, 255, 0, 0, kParts[0].tolerance);
        if (red.count > 0 && findColour(capture, 0, 255, 0, kParts[2].tolerance).count > 0)
            break;
    }
    if (!exited) {
        kill(pid, SIGINT);
        const auto quitDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!exited && std::chrono::steady_clock::now() < quitDeadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            exited = waitpid(pid, &status, WNOHANG) == pid;
        }
        if (!exited) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    const std::string output = TestSupport::readText(log);

    ASSERT_TRUE(exited) << "no exit after the quit request\n" << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << output;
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
