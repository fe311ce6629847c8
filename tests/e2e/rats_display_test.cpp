// Rats in the running game: with the switch that brings them near, they appear around the player on
// the sample's dark yard and show in the picture in their dark magenta; without it they would appear
// 27 m away, where the sample has no dark floor, so none shows.
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_rats.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Pixels of the window whose red and blue both stand above green by more than 40: the magenta rat
// tinted by the yard's grey.
uint32_t ratPixels(const TestSupport::ScreenCapture& capture, const uint32_t window[4]) {
    uint32_t count = 0;
    for (uint32_t y = window[1]; y < window[1] + window[3] && y < capture.height; ++y)
        for (uint32_t x = window[0]; x < window[0] + window[2] && x < capture.width; ++x) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            if (p[0] > p[1] + 40 && p[2] > p[1] + 40)
                ++count;
        }
    return count;
}

struct RatsRun : TestSupport::SampleRootRun {

    // Runs the level with the player on the yard, facing west, capturing the window from 2 s after
    // the level is ready until rat pixels show or `watch` has passed; returns the most seen.
    uint32_t watchYard(bool near, std::chrono::seconds watch, std::string& log) {
        std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
        if (near)
            env.push_back("TAVOMIRE_RATS_NEAR=1");
        const std::string at = std::to_string(TestSupport::kSampleRatYardCentre[0]) + "," +
                               std::to_string(TestSupport::kSampleRatYardCentre[1]) + ",90";
        uint32_t window[4] = {};
        uint32_t most = 0;
        Clock::time_point ready{};
        const auto run = TestSupport::runEngineInWindow(
            TAVOMIRE_EXE,
            {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene",
             "--player-at", at},
            env, out.file(near ? "near.log" : "far.log"), [&](const std::string& text) {
                if (text.find("session: lighting") == std::string::npos ||
                    !TestSupport::engineWindowGeometry(window))
                    return false;
                if (ready == Clock::time_point{})
                    ready = Clock::now();
                const auto since = Clock::now() - ready;
                if (since < std::chrono::seconds(2))
                    return false;
                most = std::max(most, ratPixels(TestSupport::captureScreen(), window));
                return most > 0 || since > watch;
            });
        log = run.output;
        EXPECT_TRUE(run.exited) << log;
        EXPECT_TRUE(run.exitedWithZero()) << log;
        EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
        return most;
    }
};

TEST_F(RatsRun, NearRatsShowOnTheDarkYardAndFarOnesDoNot) {
    std::string log;
    EXPECT_GT(watchYard(true, std::chrono::seconds(30), log), 0u) << "no rat within 30 s\n" << log;
    EXPECT_EQ(watchYard(false, std::chrono::seconds(10), log), 0u) << log;
}

} // namespace
