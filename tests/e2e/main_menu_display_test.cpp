#include "Renderer/pipeline_cache_file.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using TestSupport::colourText;
using TestSupport::nearColour;
using TestSupport::pixelAt;
using TestSupport::Rgb;

struct MainMenuRun : TestSupport::SampleRootRun {
    MainMenuRun() : SampleRootRun(Keys::Pressed) {}

    std::vector<std::string> arguments(std::vector<std::string> extra = {},
                                       std::string size = "320x240") const {
        std::vector<std::string> all{"--game-root", root,         "--windowed", "--size",
                                     size,          "--save-dir", saveFolder(), "--validation"};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }
    std::string saveFolder() const { return out.file("saves"); }
};

// The main page's colours where the issue names them, read from one capture of the window. Every
// channel is the drawn one raised to 0.9, the brightness term at the default brightness 6.
struct MenuPixels {
    Rgb logo, firstRow, secondRow, background, band, frame;
};

MenuPixels menuPixels(const TestSupport::ScreenCapture& frame) {
    auto at = [&](float fx, float fy) { return pixelAt(frame, fx, fy); };
    return {at(0.29f, 0.44f), at(0.574f, 0.42f), at(0.574f, 0.48f),
            at(0.25f, 0.75f), at(0.25f, 0.9f),   at(0.003f, 0.5f)};
}

constexpr Rgb kBar{158, 158, 158};
// The perf overlay's panel: black at alpha 170 over the page's blue (168 as shown) leaves a third of it.
constexpr Rgb kPanel{0, 0, 56};

bool menuShown(const MenuPixels& p) {
    return nearColour(p.logo, {186, 100, 0}) && nearColour(p.background, {0, 0, 168}) &&
           nearColour(p.band, {44, 44, 113}) && p.frame[1] > 200;
}

std::string describe(const MenuPixels& p) {
    return "logo " + colourText(p.logo) + " first row " + colourText(p.firstRow) + " second row " +
           colourText(p.secondRow) + " background " + colourText(p.background) + " band " +
           colourText(p.band) + " frame " + colourText(p.frame);
}

// The main page in its viewfinder frame; Down moves the selection bar one row (0.06) down; Escape asks
// to quit, Up selects "yes" and Return ends the program, which writes its settings on the way out.
TEST_F(MainMenuRun, MainPageMovesItsBarAndQuitsThroughTheQuestion) {
    // Frame 20 shows the menu; frame 21 gets Down, frame 30 shows the moved bar, frame 31 gets the
    // quit question's keys.
    const long downFrame = 21, movedFrame = 30, quitFrame = 31;
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
    const TestSupport::FrameCaptures captures{out.file("menu"), {downFrame - 1, movedFrame}};
    env.push_back(captures.environment());
    TestSupport::HeldFrames keys(out.file("keys"));
    keys.at(downFrame, [] { return TestSupport::pressKeys({"Down"}); });
    keys.at(quitFrame, [] { return TestSupport::pressKeys({"Escape", "Up", "Return"}); });
    env.push_back(keys.environment());
    const auto run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments(), env, out.file("engine.log"),
                                                    [&](const std::string& log) {
                                                        keys.release(log);
                                                        return false; // the program ends by itself
                                                    });
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    EXPECT_TRUE(keys.allSent()) << log;
    const TestSupport::ScreenCapture shown = captures.read(downFrame - 1), moved = captures.read(movedFrame);
    ASSERT_EQ(shown.error, "") << log;
    ASSERT_EQ(moved.error, "") << log;
    const MenuPixels first = menuPixels(shown), second = menuPixels(moved);
    EXPECT_TRUE(menuShown(first)) << describe(first);
    EXPECT_TRUE(nearColour(first.firstRow, kBar)) << describe(first);
    EXPECT_FALSE(nearColour(first.secondRow, kBar)) << describe(first);
    EXPECT_TRUE(nearColour(second.secondRow, kBar)) << describe(second);
    EXPECT_FALSE(nearColour(second.firstRow, kBar)) << describe(second);
    // The sample level list: the sample level, then the second level for scenes 2 to 20.
    EXPECT_NE(log.find("menu: 20 scenes, "), std::string::npos) << log;
    EXPECT_EQ(log.find("frontend assets incomplete"), std::string::npos) << log;
    EXPECT_EQ(log.find("session: level "), std::string::npos) << "no level was started\n" << log;
    EXPECT_TRUE(std::filesystem::exists(saveFolder() + "/Settings.dat"));
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("LeakSanitizer"), std::string::npos) << log;
}

// A garbage pipeline cache in the per-user folder is ignored: the program still reaches the main page
// and draws it, and leaves a cache of its own in the file's place, which the next run takes in.
TEST_F(MainMenuRun, AGarbagePipelineCacheIsIgnoredAndRewritten) {
    const long shownFrame = 20;
    const std::string cachePath = home.str() + "appdata/Tavomire/pipeline.cache";
    std::vector<uint8_t> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 131 + 7);
    TestSupport::writeBytes(cachePath, garbage);

    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), shownFrame);
    const TestSupport::FrameCaptures captures{out.file("menu"), {shownFrame}};
    env.push_back(captures.environment());
    auto run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments(), env, out.file("engine.log"),
                                              [](const std::string&) { return false; });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    EXPECT_NE(run.output.find("[Vulkan] pipeline cache " + cachePath + " ignored: "), std::string::npos)
        << run.output;
    const TestSupport::ScreenCapture shown = captures.read(shownFrame);
    ASSERT_EQ(shown.error, "") << run.output;
    EXPECT_TRUE(menuShown(menuPixels(shown))) << describe(menuPixels(shown));
    EXPECT_EQ(run.output.find("Validation Error"), std::string::npos) << run.output;

    // The new file holds driver data with a version-one header; that it names this device, the next
    // run shows by taking it in.
    const std::vector<uint8_t> rewritten = TestSupport::readBytes(cachePath);
    ASSERT_GE(rewritten.size(), 16u + 32u);
    EXPECT_NE(rewritten, garbage);
    Renderer::PipelineCacheIdentity named;
    const uint8_t* header = rewritten.data() + 16;
    named.vendorId = uint32_t(header[8]) | uint32_t(header[9]) << 8 | uint32_t(header[10]) << 16 |
                     uint32_t(header[11]) << 24;
    named.deviceId = uint32_t(header[12]) | uint32_t(header[13]) << 8 | uint32_t(header[14]) << 16 |
                     uint32_t(header[15]) << 24;
    std::copy(header + 16, header + 32, named.uuid.begin());
    EXPECT_EQ(Renderer::readPipelineCacheFile(cachePath, named).problem, "");

    run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments(),
                                         TestSupport::engineRunEnvironment(home.str(), 1),
                                         out.file("engine2.log"), [](const std::string&) { return false; });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    EXPECT_EQ(run.output.find("[Vulkan] pipeline cache"), std::string::npos) << run.output;
}

// Return on "PLAY" without a game leads through the brightness and difficulty pages and the save
// slots (the first is written) into the first scene of the level list.
TEST_F(MainMenuRun, PlayStartsTheFirstScene) {
    const long playFrame = 21;
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), playFrame + 30);
    const TestSupport::FrameCaptures captures{out.file("menu"), {playFrame - 1}};
    env.push_back(captures.environment());
    TestSupport::HeldFrames keys(out.file("keys"));
    keys.at(playFrame, [] { return TestSupport::pressKeys({"Return", "Return", "Return", "Return"}); });
    env.push_back(keys.environment());
    const auto run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments({"--no-cutscene"}), env,
                                                    out.file("engine.log"), [&](const std::string& log) {
                                                        keys.release(log);
                                                        return false;
                                                    });
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    EXPECT_TRUE(keys.allSent()) << log;
    const TestSupport::ScreenCapture shown = captures.read(playFrame - 1);
    ASSERT_EQ(shown.error, "") << log;
    EXPECT_TRUE(menuShown(menuPixels(shown))) << describe(menuPixels(shown));
    EXPECT_NE(log.find("session: level level01\n"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(saveFolder() + "/SLOT0.SAV"));
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
}

// The overlay's panel and its text, read from one capture of the window.
struct OverlayPixels {
    Rgb panel;
    uint32_t text = 0; // pixels of the light green text in the top left
};

OverlayPixels overlayPixels(const uint32_t window[4]) {
    const TestSupport::ScreenCapture capture = TestSupport::captureScreen();
    OverlayPixels pixels{{-1, -1, -1}, 0};
    // Below the frame's green top edge, which the panel darkens, and right of its left edge.
    for (uint32_t y = window[1] + window[3] / 50; y < window[1] + window[3] / 8 && y < capture.height; ++y)
        for (uint32_t x = window[0]; x < window[0] + window[2] / 2 && x < capture.width; ++x) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            if (p[1] >= 190 && p[1] > p[0] && x > window[0] + window[2] / 40)
                ++pixels.text;
        }
    const uint32_t x = window[0] + window[2] / 10, y = window[1] + window[3] * 4 / 100;
    if (x < capture.width && y < capture.height) {
        const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
        pixels.panel = {p[0], p[1], p[2]};
    }
    return pixels;
}

// --perf shows the overlay from the start (in a window large enough for its small text to keep its
// colour) and logs it every two seconds; F7 hides it and stops the
// lines, and F7 after more than two seconds hidden brings a line with the next window.
TEST_F(MainMenuRun, PerfOverlayShowsLogsAndToggles) {
    uint32_t window[4] = {};
    int stage = 0;
    OverlayPixels seen;
    size_t hiddenFrom = 0, shownAgainFrom = 0;
    size_t linesWhileHidden = 0;
    std::chrono::steady_clock::time_point hiddenAt;
    std::string keyLog;
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE, arguments({"--perf"}, "800x600"), TestSupport::engineRunEnvironment(home.str()),
        out.file("engine.log"),
        [&](const std::string& log) {
            if (!TestSupport::engineWindowGeometry(window))
                return false;
            if (stage == 0) {
                // Two lines two seconds of frames apart, and the panel on screen.
                if (TestSupport::countOf(log, "perf: | FPS ") < 2)
                    return false;
                seen = overlayPixels(window);
                if (!nearColour(seen.panel, kPanel) || seen.text == 0)
                    return false;
                keyLog += TestSupport::pressKeys({"F7"}) ? "F7 sent\n" : "F7 not sent\n";
                stage = 1;
            } else if (stage == 1) {
                // On a busy machine a frame can take longer than a log period: the hidden time starts
                // when a frame without the panel is on screen, so the program has handled the key.
                if (nearColour(overlayPixels(window).panel, kPanel))
                    return false;
                hiddenFrom = log.size();
                hiddenAt = std::chrono::steady_clock::now();
                stage = 2;
            } else if (stage == 2) {
                // The overlay counts frame time while hidden; after 4.5 s of it (two log periods) the next
                // window logs.
                linesWhileHidden = TestSupport::countOf(log.substr(hiddenFrom), "perf: ");
                if (std::chrono::steady_clock::now() - hiddenAt < std::chrono::milliseconds(4500))
                    return false;
                keyLog += TestSupport::pressKeys({"F7"}) ? "F7 sent\n" : "F7 not sent\n";
                shownAgainFrom = log.size();
                stage = 3;
            } else {
                return log.find("perf: | FPS ", shownAgainFrom) != std::string::npos;
            }
            return false;
        },
        std::chrono::seconds(180));
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    EXPECT_EQ(stage, 3) << "panel " << colourText(seen.panel) << ", " << seen.text << " text pixels\n"
                        << keyLog << log;
    EXPECT_TRUE(nearColour(seen.panel, kPanel)) << colourText(seen.panel);
    EXPECT_GT(seen.text, 0u);
    // A line may have been on its way while the key travelled; a shown overlay would have written more.
    EXPECT_LE(linesWhileHidden, 1u) << log.substr(hiddenFrom);
    EXPECT_NE(log.find("perf: | FPS ", shownAgainFrom), std::string::npos) << log;
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
}

} // namespace
