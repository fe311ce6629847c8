// Coronas, torches and prop animations in the running game: the sample's bright lamp draws its flare
// where the camera sees it, the hunter's pistol torch lights up (and the player's with the pistol
// given), and lamp03's program makes switch01 swing.
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_coronas.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/sample_world_centre.h"
#include "tests/support/screen_brightness.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using TestSupport::countOf;

struct Shot {
    TestSupport::EngineWindowRun run;
    std::array<int, 3> centre{-1, -1, -1}; // the window's centre pixel once the lines were there
};

// A run with the debug camera 17 m in front of lamp03's hotspot, facing it level, for five seconds.
Shot runFacingTheLamp(const std::string& root, const std::string& logPath, const std::string& home,
                      std::vector<std::string> extra) {
    const std::string level = root + "levels/" + TestSupport::sampleLevelName() + "/";
    const std::array<float, 3> c = TestSupport::worldCentre(level);
    const auto& p = TestSupport::kSampleCoronaLampFile;
    const auto& h = TestSupport::kSampleLampHotspot;
    const float x = p[0] - c[0] + h[0], y = p[2] - c[1] + h[1], z = -p[1] - c[2] + h[2] - 17.0f;
    std::vector<std::string> arguments{
        "--game-root",   root,
        "--windowed",    "--size",
        "320x240",       "--skip-menu",
        "--no-cutscene", "--ai-log",
        "--camera",      std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + ",180,0"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // The centre pixel is read two seconds in; by five seconds the coronas, the torch count and the
    // lever's clip are logged.
    const long frame = TestSupport::frameAt(2.0);
    const TestSupport::FrameCaptures captures{logPath + ".frame", {frame}};
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home, TestSupport::frameAt(5.0));
    environment.push_back(captures.environment());
    Shot shot;
    shot.run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments, environment, logPath,
                                              [](const std::string&) { return false; });
    const TestSupport::ScreenCapture capture = captures.read(frame);
    if (!capture.error.empty() || capture.width == 0 || capture.height == 0)
        return shot;
    const uint8_t* px = &capture.rgb[(size_t(capture.height / 2) * capture.width + capture.width / 2) * 3];
    shot.centre = {px[0], px[1], px[2]};
    return shot;
}

// Sets lamp03's brightness word (its last, 255.0) to 0 in the sample's second instance file.
bool darkenTheLamp(const std::string& root) {
    const std::string path = root + "levels/" + TestSupport::sampleLevelName() + "/entity2.inst";
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const uint32_t words[2] = {std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(255.0f)};
    char pattern[8];
    std::memcpy(pattern, words, 8); // little-endian, as the file stores them
    const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 8);
    if (at == bytes.end())
        return false;
    std::fill(at + 4, at + 8, 0);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return true;
}

struct Coronas : TestSupport::SampleRootRun {};

TEST_F(Coronas, TheBrightLampFlaresTorchesLightAndTheLeverSwings) {
    const Shot bright = runFacingTheLamp(root, out.file("bright.log"), home.str(), {});
    const std::string& log = bright.run.output;
    EXPECT_TRUE(bright.run.exitedWithZero()) << "status " << bright.run.status << "\n" << log;
    EXPECT_EQ(countOf(log, "session: coronas 3\n"), 1u) << log;
    EXPECT_EQ(countOf(log, "session: litter quads 32\n"), 1u) << log; // built once, in the first frame
    EXPECT_EQ(countOf(log, "session: torches lit 1\n"), 1u) << log;
    EXPECT_LT(log.find("session: coronas 3\n"), log.find("session: torches lit 1\n")) << log;
    EXPECT_EQ(countOf(log, "session: prop Gen_Switch plays Lever_Swing (loop) at ("), 1u) << log;
    EXPECT_EQ(log.find("has no model to animate"), std::string::npos) << log;

    // The same view with the lamp's brightness at 0, the pistol given to the player: no flare at the
    // centre, two torches.
    ASSERT_TRUE(darkenTheLamp(root));
    const Shot dark = runFacingTheLamp(root, out.file("dark.log"), home.str(), {"--give", "Glock_(CT)"});
    EXPECT_TRUE(dark.run.exitedWithZero()) << "status " << dark.run.status << "\n" << dark.run.output;
    EXPECT_EQ(countOf(dark.run.output, "session: torches lit 2\n"), 1u) << dark.run.output;
    EXPECT_EQ(countOf(dark.run.output, "session: coronas 3\n"), 1u) << dark.run.output;

    // The flare adds its colour, the lamp's warm white scaled so its red is 25-29, on top of the
    // picture behind it; the screen raises the flare's colour on its own, so the drawn one is read back
    // from the difference.
    ASSERT_GE(bright.centre[0], 0);
    ASSERT_GE(dark.centre[0], 0);
    const auto added = [&](int channel) {
        return TestSupport::drawnLevel(bright.centre[channel] - dark.centre[channel]);
    };
    const double red = added(0), green = added(1), blue = added(2);
    EXPECT_GE(red, 23) << bright.centre[0] << " vs " << dark.centre[0];
    EXPECT_LE(red, 31);
    EXPECT_NEAR(green, red * 0.85, 3.0);
    EXPECT_NEAR(blue, red * 0.6, 3.0);
}

} // namespace
