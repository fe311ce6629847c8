#include "Game/Saves/save_file.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct Counts {
    uint32_t red = 0;  // the "REC" text and its dot, top left
    uint32_t grey = 0; // the time code, bottom
};

Counts overlayPixels(const TestSupport::ScreenCapture& capture, const uint32_t window[4]) {
    Counts counts;
    for (uint32_t y = window[1]; y < window[1] + window[3] && y < capture.height; ++y)
        for (uint32_t x = window[0]; x < window[0] + window[2] && x < capture.width; ++x) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            const float fx = float(x - window[0]) / float(window[2]);
            const float fy = float(y - window[1]) / float(window[3]);
            if (fx < 0.3f && fy < 0.2f && p[0] > 200 && p[1] < 80 && p[2] < 80)
                ++counts.red;
            if (fx > 0.38f && fx < 0.9f && fy > 0.88f && p[0] > 190 && p[0] < 245 &&
                std::abs(p[0] - p[1]) < 10 && std::abs(p[0] - p[2]) < 10)
                ++counts.grey;
        }
    return counts;
}

struct SessionOverlayRun : TestSupport::SampleRootRun {
    SessionOverlayRun() : SampleRootRun(Keys::Pressed) {}
};

// The camcorder switch puts the red "REC" at the top left and the grey time code at the bottom; F5
// writes the scene's save, F8 steps the lighting and F9 frees the camera.
TEST_F(SessionOverlayRun, CamcorderOverlayAndDebugKeys) {
    const std::string save = out.file("f5.sav");
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
    env.push_back("TAVOMIRE_CAMCORDER=1");
    const std::vector<std::string> arguments{"--game-root", root,          "--windowed",   "--size",
                                             "320x240",     "--skip-menu", "--validation", "--no-cutscene",
                                             "--save-out",  save};
    // The frame before the keys shows the overlay, once the sample's greeting has left the top left
    // (its box would darken the "REC" there); the next frame gets the keys.
    const long keyFrame = TestSupport::frameAt(6.5);
    const TestSupport::FrameCaptures captures{out.file("frame"), {keyFrame - 1}};
    TestSupport::HeldFrames held(out.file("go"));
    held.at(keyFrame, [] { return TestSupport::pressKeys({"F5", "F8", "F9"}); });
    env.push_back("TAVOMIRE_TEST_FRAMES=" + std::to_string(keyFrame + 5));
    env.push_back(captures.environment());
    env.push_back(held.environment());
    const auto run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments, env, out.file("engine.log"),
                                                    [&](const std::string& log) {
                                                        held.release(log);
                                                        return false;
                                                    });
    EXPECT_TRUE(held.allSent());
    const TestSupport::ScreenCapture capture = captures.read(keyFrame - 1);
    ASSERT_EQ(capture.error, "") << run.output;
    const Counts seen = overlayPixels(capture, TestSupport::wholePicture(capture).data());
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    EXPECT_GT(seen.red, 0u) << "the red REC";
    EXPECT_GT(seen.grey, 0u) << "the grey time code";
    EXPECT_NE(log.find("session: F5 wrote " + save + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("session: lighting dynamic\n"), std::string::npos) << log;
    EXPECT_NE(log.find("session: camera free-fly (debug)\n"), std::string::npos) << log;
    Game::SaveFile file;
    ASSERT_TRUE(file.load(save));
    EXPECT_EQ(file.title(), "F5)SCENE 1-(IN PROGRESS");
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("LeakSanitizer"), std::string::npos) << log;
}

} // namespace
