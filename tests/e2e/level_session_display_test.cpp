/*
 * End-to-end tests run the engine on a freshly generated sample root in a 320x240 window and check
 * its log and its frame captures. SampleSession builds the root and works out expected log lines
 * from the level's own animation and intro files. LevelSessionRun skips without a display or
 * xdotool and creates a new session for each test. The first test sends Escape at a chosen frame
 * and compares magenta intro pixels before and after it, and checks that the load lines come in
 * order. The second test compares the mean lit colour of one frame with and without fog.
 */
#include "Assets/bink_file.h"
#include "Assets/ifp_file.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_level.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

using TestSupport::TempDir;

using TestSupport::kXdotool;

struct SampleSession {
    TempDir out, home;
    std::string root, level, folder;

    // Fills root, level and folder, which run, speedsLine and introLine all read. A failed
    // generation is only recorded as a failure, so tests check HasFailure before using the
    // session.
    SampleSession() {
        EXPECT_TRUE(TestSupport::generateSampleRoot(out));
        root = TestSupport::sampleRootFolder(out);
        level = TestSupport::sampleLevelName();
        folder = root + "levels/" + level + "/";
    }

    // The fixed arguments always include --skip-menu and --validation, with the caller's extra
    // arguments after them. The caller's environment entries are appended after the base
    // environment for this session's home, and ready is passed straight to runEngineInWindow.
    TestSupport::EngineWindowRun run(const std::vector<std::string>& extra,
                                     const std::vector<std::string>& environment,
                                     const std::function<bool(const std::string&)>& ready) {
        std::vector<std::string> arguments{"--game-root", root,          "--windowed",  "--size",
                                           "320x240",     "--skip-menu", "--validation"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
        env.insert(env.end(), environment.begin(), environment.end());
        return TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments, env, out.file("engine.log"), ready);
    }

    // The speeds line from the root speeds of the level's travelling clips.
    std::string speedsLine() const {
        auto file = Assets::loadIfp(folder + "allanims.ifp");
        EXPECT_TRUE(file);
        // A missing clip file or clip records a failure and yields a speed of 0, so the line is
        // still built and the log comparison fails visibly instead of crashing.
        const auto speed = [&](const char* clip) {
            const Assets::IfpClip* found = file ? file.value().findClip(clip) : nullptr;
            EXPECT_NE(found, nullptr) << clip;
            return found ? found->rootSpeed() : 0.0f;
        };
        std::ostringstream line;
        line << "session: speeds move " << speed("Run_Fwd") << " run " << speed("Sprint_Fwd") << " sneak "
             << speed("Sneak_Walk_Fwd") << " sneak-run " << speed("Sneak_Run_Fwd") << " m/s";
        return line.str();
    }

    // The cut-scene line from the intro's own header.
    std::string introLine() const {
        const std::string path = folder + level + ".bik";
        const std::vector<uint8_t> bytes = TestSupport::readBytes(path);
        Assets::BinkFile bink;
        EXPECT_TRUE(bink.parse(bytes.data(), bytes.size()));
        std::ostringstream line;
        // The fps value is the header's rate fraction as a double, so 30000/1001 gives about
        // 29.97. Audio reads "yes" when the header has at least one audio track.
        line << "cutscene: " << path << " " << bink.width << "x" << bink.height
             << " frames=" << bink.frameCount
             << " fps=" << double(bink.rateNumerator) / double(bink.rateDenominator)
             << " audio=" << (bink.audioTracks > 0 ? "yes" : "no");
        return line.str();
    }
};

// Pixels of the intro's magenta inside the window.
uint32_t magentaPixels(const TestSupport::ScreenCapture& capture, const uint32_t window[4]) {
    uint32_t count = 0;
    // window holds x, y, width and height. Both loops also stop at the capture's own size, so a
    // box reaching past the capture is cut off.
    for (uint32_t y = window[1]; y < window[1] + window[3] && y < capture.height; ++y)
        for (uint32_t x = window[0]; x < window[0] + window[2] && x < capture.width; ++x) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            // A pixel counts as magenta when red and blue are both above 200 and green is below
            // 80.
            count += p[0] > 200 && p[1] < 80 && p[2] > 200;
        }
    return count;
}

// The mean colour of the window's lit pixels: the level's geometry in front of the black sky.
std::array<double, 3> litMean(const TestSupport::ScreenCapture& capture, const uint32_t window[4]) {
    std::array<double, 3> sum{};
    uint32_t count = 0;
    for (uint32_t y = window[1]; y < window[1] + window[3] && y < capture.height; ++y)
        for (uint32_t x = window[0]; x < window[0] + window[2] && x < capture.width; ++x) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            // Pixels whose channels sum to less than 12 are taken as the black sky and left out of
            // the mean.
            if (p[0] + p[1] + p[2] < 12)
                continue;
            ++count;
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += p[c];
        }
    for (double& channel : sum)
        channel /= count ? count : 1;
    return sum;
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

class LevelSessionRun : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so sample is only created when both the
    // display and xdotool are present.
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display";
        if (!std::filesystem::exists(kXdotool))
            GTEST_SKIP() << "needs xdotool";
        sample = std::make_unique<SampleSession>();
    }
    std::unique_ptr<SampleSession> sample;
};

// The sample level loads with its lines in order, opens its intro, which shows at once and ends on
// Escape without pausing the game; the interrupt unloads the level and the engine ends cleanly.
TEST_F(LevelSessionRun, SampleLevelLoadsPlaysItsIntroAndEndsOnEscape) {
    // Stops here if generating the sample root recorded a failure in the constructor.
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> lines = {"session: level " + sample->level, sample->speedsLine(),
                                            "session: lighting mixed", sample->introLine()};

    // The intro shows from the first frames; frame 21 gets Escape; two frames later it is gone.
    const long escapeFrame = 21;
    // Frames 5 to 20 come before Escape and frames 22 and 24 after it. The run is limited to the
    // last capture frame, 24.
    const TestSupport::FrameCaptures captures{sample->out.file("frame"),
                                              {5, 10, 15, 20, escapeFrame + 1, escapeFrame + 3}};
    TestSupport::HeldFrames held(sample->out.file("go"));
    held.at(escapeFrame, [] { return TestSupport::pressKeys({"Escape"}); });
    const auto run = sample->run({},
                                 {"TAVOMIRE_TEST_FRAMES=" + std::to_string(captures.frames.back()),
                                  captures.environment(), held.environment()},
                                 [&](const std::string& log) {
                                     // Every log chunk goes to held so that it can release the
                                     // held frame. Returning false means the callback never ends
                                     // the run early.
                                     held.release(log);
                                     return false;
                                 });
    EXPECT_TRUE(held.allSent());
    uint32_t videoPixels = 0, afterEscape = 0;
    std::string captureError;
    for (long frame : captures.frames) {
        const TestSupport::ScreenCapture capture = captures.read(frame);
        captureError += capture.error;
        const uint32_t pixels = magentaPixels(capture, TestSupport::wholePicture(capture).data());
        // Captures before the Escape frame set the intro's peak, and the rest set the peak after
        // Escape.
        if (frame < escapeFrame)
            videoPixels = std::max(videoPixels, pixels);
        else
            afterEscape = std::max(afterEscape, pixels);
    }
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;

    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = log.find(line + "\n", at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << log;
        // Each search starts at the previous match, so the lines must appear in this order. A
        // missing line leaves the position unchanged, so the lines after it are still searched.
        at = found == std::string::npos ? at : found;
    }
    // The sample has its HUD art, director speech and clip tables; it has no music.
    for (const char* missing : {"art missing", "no director speech", "cannot read", "no checkpoint"})
        EXPECT_EQ(log.find(std::string("session: ") + missing), std::string::npos) << missing << "\n" << log;
    EXPECT_EQ(TestSupport::countOf(log, "session: no music for " + sample->level + "\n"), 1u) << log;

    // The intro must cover more than half of the 76800 window pixels, which is more than 38400.
    EXPECT_GT(videoPixels, 320u * 240u / 2) << "the intro fills the window " << captureError;
    EXPECT_EQ(afterEscape, 0u) << "Escape ends the intro";
    EXPECT_EQ(TestSupport::countOf(log, "menu: "), 1u) << "the front end's load line alone\n" << log;

    const size_t loaded = log.find("[assets] level loaded: " + sample->folder + " entities=");
    ASSERT_NE(loaded, std::string::npos) << log;
    // The entity count is the text between "entities=" and the end of that log line. The unload
    // line must free exactly that many entities.
    const std::string entities = log.substr(log.find("entities=", loaded) + 9,
                                            log.find('\n', loaded) - log.find("entities=", loaded) - 9);
    EXPECT_NE(log.find("[assets] level unloaded: freed " + entities + " entities\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("LeakSanitizer"), std::string::npos) << log;
}

// TAVOMIRE_FOG pulls the level's walls and floor toward the fog colour (the weather's sky).
TEST_F(LevelSessionRun, FogSwitchTurnsTheWallTowardTheFog) {
    ASSERT_FALSE(HasFailure());
    // The fog colour used for the comparison is the sample's sky colour.
    const auto& sky = TestSupport::kSampleYardSky; // the sample's WINDY sky
    const std::array<double, 3> fog{double(sky[0]), double(sky[1]), double(sky[2])};
    std::array<std::array<double, 3>, 2> means{};
    // The first pass runs with TAVOMIRE_FOG empty (clear) and the second with fog from 5 to 30.
    // Each pass captures frame 5 into its own folder.
    for (int foggy = 0; foggy < 2; ++foggy) {
        const TestSupport::FrameCaptures captures{sample->out.file(foggy ? "foggy" : "clear"), {5}};
        const auto run = sample->run(
            {"--no-cutscene"},
            {foggy ? "TAVOMIRE_FOG=5,30" : "TAVOMIRE_FOG=", "TAVOMIRE_TEST_FRAMES=5", captures.environment()},
            [](const std::string&) { return false; });
        ASSERT_TRUE(run.exitedWithZero()) << run.output;
        const TestSupport::ScreenCapture capture = captures.read(5);
        ASSERT_EQ(capture.error, "") << run.output;
        means[size_t(foggy)] = litMean(capture, TestSupport::wholePicture(capture).data());
    }
    // The foggy mean colour must lie closer to the fog colour in RGB distance than the clear one.
    EXPECT_LT(distance(means[1], fog), distance(means[0], fog))
        << "without (" << means[0][0] << ", " << means[0][1] << ", " << means[0][2] << "), with ("
        << means[1][0] << ", " << means[1][1] << ", " << means[1][2] << ")";
}

} // namespace
