// Blood and gore in the running game: a pool spreads under a killed hunter and shows in the picture, a
// script bursts the other hunter's head, and the gun effects report a dictionary without their
// textures.
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_gore.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Pixels of the window close to the pool's colour (bright green and blue, little red).
uint32_t poolPixels(const TestSupport::ScreenCapture& capture, const uint32_t window[4]) {
    // Counts pixels inside window, given as x, y, width and height, clipped to the capture's size
    // so a window larger than the picture reads no bytes past its edge.
    uint32_t count = 0;
    for (uint32_t y = window[1]; y < window[1] + window[3] && y < capture.height; ++y)
        for (uint32_t x = window[0]; x < window[0] + window[2] && x < capture.width; ++x) {
            // The capture holds 3 bytes per pixel, row by row, in red, green, blue order.
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            // Red times four must stay below both green and blue: (10, 60, 70) counts, since 40 <
            // 60 and 40 < 70, but (20, 60, 70) does not, since 80 > 60.
            if (p[1] > 40 && p[2] > 40 && p[0] * 4 < p[1] && p[0] * 4 < p[2])
                ++count;
        }
    return count;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character past each match, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct GoreRun : TestSupport::SampleRootRun {
    std::vector<std::string> arguments() const {
        // A small window that skips the menu and cutscene, so play starts on the level at once.
        return {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene"};
    }
};

TEST_F(GoreRun, PoolUnderTheKilledHunterAndABurstHead) {
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
    env.push_back("TAVOMIRE_KILL=hunter01@2");
    env.push_back("TAVOMIRE_FOCUS=hunter01:4:1.5:0");
    // Frame 10 before the kill at 2 s; the pool spreads for a while; the head bursts 4 s in.
    const TestSupport::FrameCaptures captures{out.file("gore"),
                                              {10, TestSupport::frameAt(3.5), TestSupport::frameAt(5.0)}};
    // The run lasts exactly until the last captured frame.
    env.push_back("TAVOMIRE_TEST_FRAMES=" + std::to_string(captures.frames.back()));
    env.push_back(captures.environment());
    const auto run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments(), env, out.file("gore.log"),
                                                    [](const std::string&) { return false; });
    const TestSupport::ScreenCapture first = captures.read(captures.frames[0]);
    ASSERT_EQ(first.error, "") << run.output;
    // Frame 10 comes before the kill, so this is the baseline of pool-coloured pixels already in
    // the scene.
    const uint32_t before = poolPixels(first, TestSupport::wholePicture(first).data());
    uint32_t after = 0;
    for (size_t i = 1; i < captures.frames.size(); ++i) {
        const TestSupport::ScreenCapture later = captures.read(captures.frames[i]);
        ASSERT_EQ(later.error, "") << run.output;
        // Only the best of the later frames counts, so the pool need show clearly in just one of
        // them.
        after = std::max(after, poolPixels(later, TestSupport::wholePicture(later).data()));
    }
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    const size_t at = log.find("session: blood pool at (");
    ASSERT_NE(at, std::string::npos) << log;
    // The line is kept with its newline; without one, substr takes the rest of the log.
    const std::string line = log.substr(at, log.find('\n', at) - at + 1);
    EXPECT_NE(line.find(") y "), std::string::npos) << line;
    EXPECT_EQ(line.find("no floor"), std::string::npos) << line;
    // The whole pool line, position included, appears just once, so the pool is placed a single
    // time.
    EXPECT_EQ(occurrences(log, line), 1u) << log;
    EXPECT_NE(log.find("session: hunter02's head bursts\n"), std::string::npos) << log;
    // With the effects' dictionary present, no gun fx report is printed.
    EXPECT_EQ(log.find("gun fx: "), std::string::npos) << log;
    EXPECT_GT(after, before + 50) << "the pool's colour in the picture (pixels before " << before << ")";
}

TEST_F(GoreRun, GunEffectsReportAMissingDictionary) {
    // Without this dictionary, the gun effects cannot find their two textures.
    std::filesystem::remove(root + "levels/GLOBAL/SFX/sfx_pc.txd");
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE, arguments(), TestSupport::engineRunEnvironment(home.str(), 3), out.file("nofx.log"),
        [](const std::string&) { return false; });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    EXPECT_NE(run.output.find("gun fx: sfx_pc.txd lacks fx_streak / fx_fire1\n"), std::string::npos)
        << run.output;
}

} // namespace
