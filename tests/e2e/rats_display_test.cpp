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

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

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

    // Runs the level with the player on the yard, facing west, for 2 s and then `watch` seconds,
    // capturing every half second of the watch; returns the most rat pixels seen.
    uint32_t watchYard(bool near, double watch, std::string& log) {
        TestSupport::FrameCaptures captures{out.file(near ? "near" : "far"), {}};
        for (double at = 2.5; at <= 2.0 + watch + 1e-6; at += 0.5)
            captures.frames.push_back(TestSupport::frameAt(at));
        std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), captures.frames.back());
        env.push_back(captures.environment());
        if (near)
            env.push_back("TAVOMIRE_RATS_NEAR=1");
        const std::string at = std::to_string(TestSupport::kSampleRatYardCentre[0]) + "," +
                               std::to_string(TestSupport::kSampleRatYardCentre[1]) + ",90";
        // The frames are read as they are written; the run may end at the first rat.
        uint32_t most = 0;
        size_t read = 0;
        const auto readWritten = [&](const std::string& text) {
            for (; read < captures.frames.size(); ++read) {
                const long frame = captures.frames[read];
                if (text.find("main: frame " + std::to_string(frame) + " captured to ") == std::string::npos)
                    break;
                const TestSupport::ScreenCapture capture = captures.read(frame);
                EXPECT_EQ(capture.error, "");
                most = std::max(most, ratPixels(capture, TestSupport::wholePicture(capture).data()));
            }
        };
        const auto run = TestSupport::runEngineInWindow(
            TAVOMIRE_EXE,
            {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene",
             "--player-at", at},
            env, out.file(near ? "near.log" : "far.log"), [&](const std::string& text) {
                readWritten(text);
                return most > 0;
            });
        log = run.output;
        readWritten(log);
        EXPECT_TRUE(run.exited) << log;
        EXPECT_TRUE(run.exitedWithZero()) << log;
        EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
        if (most == 0) {
            EXPECT_EQ(read, captures.frames.size()) << "every frame was captured\n" << log;
        }
        return most;
    }
};

TEST_F(RatsRun, NearRatsShowOnTheDarkYardAndFarOnesDoNot) {
    std::string log;
    EXPECT_GT(watchYard(true, 30.0, log), 0u) << "no rat within 30 s\n" << log;
    EXPECT_EQ(watchYard(false, 10.0, log), 0u) << log;
}

} // namespace
