#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_effects.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Pixels of the sample's magenta sparks: strong red and blue, far less green. Nothing else in the
// sample level has that colour.
size_t magentaPixels(const TestSupport::ScreenCapture& capture) {
    size_t count = 0;
    for (size_t i = 0; i + 2 < capture.rgb.size(); i += 3) {
        const int r = capture.rgb[i], g = capture.rgb[i + 1], b = capture.rgb[i + 2];
        count += r > 150 && b > 150 && g < std::min(r, b) - 60 ? 1 : 0;
    }
    return count;
}

struct EffectShot {
    TestSupport::EngineWindowRun run;
    size_t magenta = 0;
    std::string captureError;
};

// Runs the sample level for three seconds (the sparks start once a second) and reads the magenta of
// the frames at 1.5, 2 and 3 s, the most of them.
EffectShot runSample(const std::string& root, const std::vector<std::string>& extraEnvironment) {
    TestSupport::TempDir home;
    const TestSupport::FrameCaptures captures{
        home.file("frame"),
        {TestSupport::frameAt(1.5), TestSupport::frameAt(2.0), TestSupport::frameAt(3.0)}};
    std::vector<std::string> environment =
        TestSupport::engineRunEnvironment(home.str(), captures.frames.back());
    environment.push_back(captures.environment());
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    EffectShot shot;
    shot.run = TestSupport::runEngineInWindow(TAVOMIRE_EXE,
                                              {"--game-root", root, "--windowed", "--size", "320x240",
                                               "--skip-menu", "--no-cutscene", "--validation"},
                                              environment, home.file("engine.log"),
                                              [](const std::string&) { return false; });
    for (long frame : captures.frames) {
        const TestSupport::ScreenCapture capture = captures.read(frame);
        if (!capture.error.empty())
            shot.captureError = capture.error;
        shot.magenta = std::max(shot.magenta, magentaPixels(capture));
    }
    return shot;
}

namespace {

struct ParticleEffects : TestSupport::SampleRootRun {};

} // namespace

// The effect switch starts the sample root's looping spark effect in front of the player; its magenta
// sprites show in the window, which without the switch has no magenta at all.
TEST_F(ParticleEffects, TheEffectSwitchDrawsTheSampleSparks) {
    const EffectShot sparks =
        runSample(root, {std::string("TAVOMIRE_FX=") + TestSupport::sampleEffectName()});
    const std::string& output = sparks.run.output;
    EXPECT_TRUE(sparks.run.exitedWithZero()) << "status " << sparks.run.status << "\n" << output;
    EXPECT_EQ(TestSupport::countOf(output, "\nruntime: particle effects 2\n"), 1u) << output;
    EXPECT_EQ(output.find("Validation Error"), std::string::npos) << output;
    ASSERT_TRUE(sparks.captureError.empty()) << sparks.captureError;
    EXPECT_GT(sparks.magenta, 20u);

    const EffectShot plain = runSample(root, {});
    EXPECT_TRUE(plain.run.exitedWithZero()) << plain.run.output;
    ASSERT_TRUE(plain.captureError.empty()) << plain.captureError;
    EXPECT_EQ(plain.magenta, 0u);
}

} // namespace
