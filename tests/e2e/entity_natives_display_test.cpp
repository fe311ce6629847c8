// The entity, trigger and player natives in the running game: the sample player's handlers send
// hunter01 into trig_a, walk the player to the gate and step crate01 through its level of detail.
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/sample_world_centre.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct EntityNativesRun : TestSupport::SampleRootRun {
    std::array<float, 3> centre() const {
        return TestSupport::worldCentre(root + "levels/" + TestSupport::sampleLevelName() + "/");
    }
};

// A stream's default form of a float, as the engine logs it.
std::string printed(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

TEST_F(EntityNativesRun, TheHunterEntersTheTriggerAndThePlayerWalksToTheGate) {
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
    environment.push_back("TAVOMIRE_RUN=player:TriggerWatch@1;player:WalkToGate@4");
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene", "--ai-log"},
        environment, out.file("walk.log"),
        [](const std::string& log) {
            return log.find("[script] the player is there\n") != std::string::npos;
        },
        std::chrono::seconds(240));
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    const std::string& log = run.output;

    // The gate node lies at file (-8, 0, 0): script (-8, 0, 0), engine that less the world's centre.
    const std::array<float, 3> c = centre();
    const std::string walks =
        "[script] the player walks to gate (" + printed(-8.0f - c[0]) + ", " + printed(0.0f - c[2]) + ")\n";
    const size_t enters = log.find("[trigger] hunter01 (class 31) enters trig_a\n");
    const size_t ignores = log.find("[script] crate02 ignores collisions\n");
    const size_t walking = log.find(walks);
    const size_t there = log.find("[script] the player is there\n");
    ASSERT_NE(enters, std::string::npos) << log;
    ASSERT_NE(ignores, std::string::npos) << log;
    ASSERT_NE(walking, std::string::npos) << walks << log;
    ASSERT_NE(there, std::string::npos) << log;
    EXPECT_LT(enters, ignores);
    EXPECT_LT(walking, there);
    EXPECT_EQ(TestSupport::countOf(log, "[script] crate02 ignores collisions\n"), 1u) << log;
    EXPECT_EQ(log.find("[script] unimplemented native"), std::string::npos) << log;
}

// The pixels of the window's middle third where two pictures differ by more than a little.
struct Box {
    std::vector<size_t> pixels; // indices into the picture
    uint32_t top = ~0u, bottom = 0;
};

bool differs(const TestSupport::ScreenCapture& a, const TestSupport::ScreenCapture& b, size_t pixel) {
    for (size_t k = 0; k < 3; ++k)
        if (std::abs(int(a.rgb[pixel * 3 + k]) - int(b.rgb[pixel * 3 + k])) > 24)
            return true;
    return false;
}

Box boxBetween(const TestSupport::ScreenCapture& shown, const TestSupport::ScreenCapture& hidden) {
    Box box;
    for (uint32_t y = shown.height / 3; y < shown.height * 2 / 3; ++y)
        for (uint32_t x = shown.width / 3; x < shown.width * 2 / 3; ++x) {
            const size_t pixel = size_t(y) * shown.width + x;
            if (differs(shown, hidden, pixel)) {
                box.pixels.push_back(pixel);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    return box;
}

// With the test camera 3 m in front of crate01 facing it: whole, then broken (its lower half only),
// hidden (the background) and shown whole again, one second apart.
TEST_F(EntityNativesRun, LevelsOfDetailHideAndShowTheCrate) {
    const std::array<float, 3> c = centre();
    // crate01 lies at file (3, -2, 0): script (3, 0, 2); its 1 m box spans +x, +y and +z from there.
    const float x = 3.5f - c[0], y = 0.5f - c[1], z = 2.0f - c[2] - 3.0f;
    // The handler starts 2 s in; its steps hold from 2, 3 and 4 s; the first picture is from before it.
    // The flickering lamp's 0.4 s cycle is at the same phase in all four pictures.
    const std::vector<long> frames{TestSupport::frameAt(1.2), TestSupport::frameAt(2.8),
                                   TestSupport::frameAt(3.6), TestSupport::frameAt(4.4)};
    const TestSupport::FrameCaptures captures{out.file("lod"), frames};
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str(), frames.back() + 2);
    environment.push_back(captures.environment());
    environment.push_back("TAVOMIRE_RUN=player:LodSteps@2");
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene", "--ai-log",
         "--camera", std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + ",180,0"},
        environment, out.file("lod.log"), [](const std::string&) { return false; },
        std::chrono::seconds(240));
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    EXPECT_EQ(TestSupport::countOf(run.output, "[script] crate01 collides again\n"), 3u) << run.output;

    const TestSupport::ScreenCapture before = captures.read(frames[0]);
    const TestSupport::ScreenCapture broken = captures.read(frames[1]);
    const TestSupport::ScreenCapture hidden = captures.read(frames[2]);
    const TestSupport::ScreenCapture shown = captures.read(frames[3]);
    for (const auto* capture : {&before, &broken, &hidden, &shown})
        ASSERT_TRUE(capture->error.empty() && capture->width > 0) << capture->error;

    const Box box = boxBetween(shown, hidden);
    ASSERT_GT(box.pixels.size(), 200u) << "the crate fills part of the middle third";
    const uint32_t middle = (box.top + box.bottom) / 2;
    const uint32_t quarter = (box.bottom - box.top) / 4;
    size_t upper = 0, upperLikeHidden = 0, lower = 0, lowerDrawn = 0, whole = 0;
    for (const size_t pixel : box.pixels) {
        whole += !differs(shown, before, pixel);
        const uint32_t row = uint32_t(pixel / shown.width);
        if (row < middle - quarter / 2) {
            ++upper;
            upperLikeHidden += !differs(broken, hidden, pixel);
        } else if (row > middle + quarter / 2) {
            ++lower;
            lowerDrawn += differs(broken, hidden, pixel);
        }
    }
    ASSERT_GT(upper, 0u);
    ASSERT_GT(lower, 0u);
    EXPECT_GT(upperLikeHidden * 10, upper * 9) << upperLikeHidden << " of " << upper << " above";
    EXPECT_GT(lowerDrawn * 10, lower * 9) << lowerDrawn << " of " << lower << " below";
    EXPECT_GT(whole * 10, box.pixels.size() * 9) << whole << " of " << box.pixels.size() << " as before";
}

} // namespace
