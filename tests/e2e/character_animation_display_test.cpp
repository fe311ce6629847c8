/*
 * Runs the engine in its character-only rig and checks both its log and a captured frame.
 * CharacterRig builds the command line and environment on top of SampleRootRun's root, home and
 * out folders. It appends the caller's arguments and environment after its defaults and hands the
 * engine log to a readiness callback. litPixels finds the box of bright pixels inside the picture
 * area of a capture. One test drives a custom keymap with timed key presses and checks the
 * figure's shape. The other runs the installed keymap and expects no warnings.
 */
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

class CharacterRig : public TestSupport::SampleRootRun {
protected:
    CharacterRig() : SampleRootRun(Keys::Pressed) {}
    TestSupport::EngineWindowRun run(std::vector<std::string> extra,
                                     const std::vector<std::string>& environment,
                                     const std::function<bool(const std::string&)>& ready) {
        // Caller arguments follow these defaults, so a caller can add options such as --keymap
        // after the fixed ones.
        std::vector<std::string> arguments{"--game-root", root,      "--windowed",
                                           "--size",      "320x240", "--character-only"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
        // Test-specific variables come after the standard run environment.
        env.insert(env.end(), environment.begin(), environment.end());
        return TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments, env, out.file("engine.log"), ready);
    }
};

// The box of the window's lit pixels (the figure on the rig's dark background).
TestSupport::ColourBox litPixels(const TestSupport::ScreenCapture& capture, const uint32_t window[4]) {
    TestSupport::ColourBox box;
    for (uint32_t y = window[1]; y < window[1] + window[3] && y < capture.height; ++y)
        for (uint32_t x = window[0]; x < window[0] + window[2] && x < capture.width; ++x) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            // A pixel whose channel sum is below 90 counts as background; for example (30, 30, 29)
            // sums to 89 and is skipped, while (30, 30, 30) is counted.
            if (p[0] + p[1] + p[2] < 90)
                continue;
            // The first lit pixel sets all four edges, and each later one can only widen the box.
            box.x0 = box.count ? std::min(box.x0, x) : x;
            box.y0 = box.count ? std::min(box.y0, y) : y;
            box.x1 = box.count ? std::max(box.x1, x) : x;
            box.y1 = box.count ? std::max(box.y1, y) : y;
            ++box.count;
        }
    return box;
}

TEST_F(CharacterRig, KeymapActionsPlayAndAMissingClipIsReported) {
    // Three ACTION lines and two KEY lines, matching the "3 actions, 2 key bindings" log expected
    // below. The action broken points at a clip named Nope, which the engine should report.
    const std::string keymap = out.write("rig keys.txt", "# test keys\n"
                                                         "ACTION idle Idle 0\n"
                                                         "ACTION wave Wave 1\n"
                                                         "ACTION broken Nope 1\n"
                                                         "KEY W wave\n"
                                                         "KEY b broken\n");
    // Frame 30 shows the figure; b goes down at frame 31 and up at frame 40.
    const TestSupport::FrameCaptures captures{out.file("frame"), {30}};
    // The held frames release the b key down at frame 31 and up at frame 40.
    TestSupport::HeldFrames held(out.file("go"));
    held.at(31, [] { return TestSupport::pressKeys({"b"}, "keydown"); });
    held.at(40, [] { return TestSupport::pressKeys({"b"}, "keyup"); });
    const auto result =
        run({"--keymap", keymap}, {"TAVOMIRE_TEST_FRAMES=45", captures.environment(), held.environment()},
            [&](const std::string& log) {
                held.release(log);
                return false;
            });
    EXPECT_TRUE(held.allSent());
    const TestSupport::ScreenCapture capture = captures.read(30);
    const std::array<uint32_t, 4> window = TestSupport::wholePicture(capture);
    const std::string& output = result.output;
    EXPECT_TRUE(result.exitedWithZero()) << "status " << result.status << "\n" << output;
    EXPECT_NE(output.find("[keymap] loaded " + keymap + ": 3 actions, 2 key bindings\n"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("[anim] unknown base action"), std::string::npos) << output;
    // idle must load cleanly; only broken may produce a clip error.
    EXPECT_EQ(output.find("for action 'idle'"), std::string::npos) << output;
    EXPECT_NE(output.find("[anim] clip 'Nope' missing or incompatible for action 'broken'\n"),
              std::string::npos)
        << output;

    ASSERT_TRUE(capture.error.empty()) << capture.error;
    const TestSupport::ColourBox figure = litPixels(capture, window.data());
    ASSERT_GT(figure.count, 200u) << "no figure in the window";
    // The figure must be centred within 5% of the picture width. For a 320-wide picture that means
    // 160 ± 16, narrower than 106 pixels and taller than half the height.
    const double centre = window[0] + window[2] / 2.0;
    EXPECT_NEAR((figure.x0 + figure.x1) / 2.0, centre, window[2] * 0.05);
    EXPECT_LT(figure.width(), window[2] / 3) << "a standing figure, narrower than it is tall";
    EXPECT_GT(figure.height(), window[3] / 2);
}

// No keymap argument is passed, so the engine loads its installed keymap, which must produce no
// keymap line errors, animation lines or session warnings.
TEST_F(CharacterRig, TheInstalledKeymapRunsQuietly) {
    const auto result = run({}, {"TAVOMIRE_TEST_FRAMES=5"}, [](const std::string&) { return false; });
    const std::string& output = result.output;
    EXPECT_TRUE(result.exitedWithZero()) << "status " << result.status << "\n" << output;
    EXPECT_NE(output.find("[keymap] loaded "), std::string::npos) << output;
    EXPECT_EQ(output.find("[keymap] line"), std::string::npos) << output;
    EXPECT_EQ(output.find("[anim] "), std::string::npos) << output;
    EXPECT_EQ(output.find("session: WARNING"), std::string::npos) << output;
}

} // namespace
