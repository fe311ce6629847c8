// The launcher window of the real program under the X display: what it shows, and what Enter and
// Escape do.
#include "tests/support/built_paths.h"
#include "tests/support/dib_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using TestSupport::ColourBox;
using TestSupport::findColour;
using TestSupport::TempDir;

using TestSupport::kXdotool;

// The engine on the sample root with no option that skips the launcher, its output in a file.
class EngineProcess {
public:
    EngineProcess(const TempDir& home, const std::string& root, const std::string& log) : m_log(log) {
        m_pid = fork();
        if (m_pid == 0) {
            setenv("APPDATA", home.file("appdata").c_str(), 1);
            setenv("HOME", home.file("home").c_str(), 1);
            setenv("USERPROFILE", home.file("home").c_str(), 1);
            setenv("TAVOMIRE_TEST_FRAMES", "2", 1);
            setenv("LD_PRELOAD", "libvulkan_lvp.so", 1);
            setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            if (!std::freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0)
                _exit(127);
            execl(TAVOMIRE_EXE, TAVOMIRE_EXE, "--game-root", root.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~EngineProcess() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // Waits until the launcher's dialog shows painted, its banner included (a window is mapped
    // before its first picture reaches the screen); false when it does not or the engine ends first.
    bool waitForWindow() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline && !exited()) {
            if (TestSupport::runProcess(kXdotool, {"search", "--onlyvisible", "--name", "^Tavomire$"})
                        .exitCode == 0 &&
                findColour(TestSupport::captureScreen(), 250, 0, 250, 0).count == 900u)
                return true; // each look runs two programs, which paces the loop
        }
        return false;
    }
    // A key pressed on the focused launcher window.
    void press(const std::string& key) {
        TestSupport::runProcess(kXdotool,
                                {"search", "--name", "^Tavomire$", "windowfocus", "--sync", "key", key});
    }
    // The exit code, or -1 when the engine does not end in time.
    int wait() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!exited() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return m_exited && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }
    std::string output() const { return TestSupport::readText(m_log); }

private:
    bool exited() {
        if (!m_exited && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_exited = true;
        return m_exited;
    }

    std::string m_log;
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_exited = false;
};

class LauncherWindow : public TestSupport::SampleRootRun {
protected:
    LauncherWindow() : SampleRootRun(Keys::Pressed) {}
    void SetUp() override {
        SampleRootRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        videoCfg = home.file("appdata/Tavomire/video.cfg");
    }

    std::string videoCfg;
};

// The share of a rectangle (given in dialog units, scaled to the captured dialog) that is text-dark.
uint32_t darkPixels(const TestSupport::ScreenCapture& capture, const ColourBox& dialog, int x, int y, int w,
                    int h) {
    const double sx = dialog.width() / 272.0, sy = dialog.height() / 195.0;
    uint32_t count = 0;
    for (uint32_t py = dialog.y0 + uint32_t(y * sy); py < dialog.y0 + uint32_t((y + h) * sy); ++py)
        for (uint32_t px = dialog.x0 + uint32_t(x * sx); px < dialog.x0 + uint32_t((x + w) * sx); ++px) {
            const uint8_t* p = &capture.rgb[(size_t(py) * capture.width + px) * 3];
            count += p[0] < 60 && p[1] < 60 && p[2] < 60;
        }
    return count;
}

TEST_F(LauncherWindow, ShowsTheBannerAndTextsAndEnterPlays) {
    EngineProcess engine(home, root, out.file("engine.log"));
    ASSERT_TRUE(engine.waitForWindow()) << engine.output();

    const TestSupport::ScreenCapture capture = TestSupport::captureScreen();
    ASSERT_TRUE(capture.error.empty()) << capture.error;
    // The dialog's face fills its client area, centred on the screen.
    const ColourBox dialog = findColour(capture, 212, 208, 200, 0);
    ASSERT_GT(dialog.count, 0u);
    EXPECT_NEAR(double(dialog.x0 + dialog.x1) / 2, capture.width / 2.0, 2.0);
    EXPECT_NEAR(double(dialog.y0 + dialog.y1) / 2, capture.height / 2.0, 2.0);
    // The banner: three 30 x 30 bands at its natural size, inside the sunken edge of item 8.
    const TestSupport::DibPicture picture = TestSupport::samplePalettePicture();
    const ColourBox magenta = findColour(capture, 250, 0, 250, 0);
    const ColourBox yellow = findColour(capture, 250, 250, 0, 0);
    const ColourBox teal = findColour(capture, 0, 130, 130, 0);
    EXPECT_EQ(magenta.count, 900u);
    EXPECT_EQ(yellow.count, 900u);
    EXPECT_EQ(teal.count, 900u);
    EXPECT_EQ(std::tuple(magenta.width(), magenta.height()), std::tuple(30u, 30u));
    EXPECT_EQ(yellow.x0, magenta.x0 + 30);
    EXPECT_EQ(teal.x0, magenta.x0 + 60);
    EXPECT_EQ(uint32_t(picture.width), teal.x1 - magenta.x0 + 1);
    EXPECT_NEAR(magenta.x0, dialog.x0 + dialog.width() * 10.0 / 272 + 1, 2.0);
    EXPECT_NEAR(magenta.y0, dialog.y0 + dialog.height() * 9.0 / 195 + 1, 2.0);
    // Texts: "Play", "Quit", the group box's title and the two labels.
    for (auto [what, x, y, w, h] :
         {std::tuple("Play", 224, 12, 34, 16), std::tuple("Quit", 224, 42, 34, 16),
          std::tuple("Video Settings", 12, 99, 60, 8), std::tuple("Display Adapter:", 17, 122, 55, 10),
          std::tuple("Screen Mode:", 17, 155, 55, 10)})
        EXPECT_GT(darkPixels(capture, dialog, x, y, w, h), 15u) << what;

    engine.press("Return");
    EXPECT_EQ(engine.wait(), 0) << engine.output();
    const std::string output = engine.output();
    const std::string size = std::to_string(capture.width) + " x " + std::to_string(capture.height);
    EXPECT_NE(output.find("main: display "), std::string::npos) << output;
    EXPECT_NE(output.find("), " + size + " x 32 ( Fullscreen )\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("launcher: "), std::string::npos) << output;
    EXPECT_EQ(TestSupport::readText(videoCfg),
              "# The game launcher: the display adapter and screen mode (Game/video_modes)\n"
              "device 0\nindex 0\nmode " +
                  std::to_string(capture.width) + " " + std::to_string(capture.height) + " 32\n");
}

TEST_F(LauncherWindow, EscapeQuitsAndKeepsTheSavedChoice) {
    const std::string saved = "device 3\nindex 7\nmode 1024 768 16\n";
    home.write("appdata/Tavomire/video.cfg", saved);
    EngineProcess engine(home, root, out.file("engine.log"));
    ASSERT_TRUE(engine.waitForWindow()) << engine.output();
    engine.press("Escape");
    EXPECT_EQ(engine.wait(), 0) << engine.output();
    EXPECT_EQ(engine.output().find("main: display"), std::string::npos) << engine.output();
    EXPECT_EQ(TestSupport::readText(videoCfg), saved);
}

} // namespace
