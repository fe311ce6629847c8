// The camera, cut-scene, sound and effect natives in the running game: the sample player's
// SampleCutscene shows the magenta sparks through the scripted camera, Space skips it, AllFamilies calls
// natives of every family, and the level's own zone plays the same cut-scene the first time the player
// enters it.
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/sample_natives.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/sample_world_centre.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The sample's magenta sparks: strong red and blue, far less green (nothing else in the sample level
// has that colour), their count and bounding box.
struct Magenta {
    size_t count = 0;
    uint32_t x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0;

    // The box's centre lies in the middle third of the picture, across and down.
    bool centredIn(const TestSupport::ScreenCapture& picture) const {
        const uint32_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        return count > 0 && cx >= picture.width / 3 && cx < picture.width * 2 / 3 &&
               cy >= picture.height / 3 && cy < picture.height * 2 / 3;
    }
};

Magenta magentaOf(const TestSupport::ScreenCapture& picture) {
    Magenta m;
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            const size_t i = (size_t(y) * picture.width + x) * 3;
            const int r = picture.rgb[i], g = picture.rgb[i + 1], b = picture.rgb[i + 2];
            if (r > 150 && b > 150 && g < std::min(r, b) - 60) {
                ++m.count;
                m.x0 = std::min(m.x0, x);
                m.y0 = std::min(m.y0, y);
                m.x1 = std::max(m.x1, x);
                m.y1 = std::max(m.y1, y);
            }
        }
    return m;
}

std::string boxText(const Magenta& m) {
    std::ostringstream text;
    text << m.count << " magenta pixels in (" << m.x0 << ", " << m.y0 << ") - (" << m.x1 << ", " << m.y1
         << ")";
    return text.str();
}

const std::vector<std::string> kArguments{"--windowed",  "--size",        "320x240",
                                          "--skip-menu", "--no-cutscene", "--ai-log"};

struct CutsceneNativesRun : TestSupport::SampleRootRun {
    explicit CutsceneNativesRun(Keys keys = Keys::None) : SampleRootRun(keys) {}

    // The sample level run in a window with the test clock; `frames` 0 runs until `ready` says so and
    // the engine then gets the interrupt.
    TestSupport::EngineWindowRun run(const std::vector<std::string>& extraEnvironment, long frames,
                                     const char* logName,
                                     const std::function<bool(const std::string&)>& ready,
                                     const std::vector<std::string>& extraArguments = {}) {
        std::vector<std::string> environment = frames > 0
                                                   ? TestSupport::engineRunEnvironment(home.str(), frames)
                                                   : TestSupport::engineRunEnvironment(home.str());
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<std::string> arguments{"--game-root", root};
        arguments.insert(arguments.end(), kArguments.begin(), kArguments.end());
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        return TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments, environment, out.file(logName), ready,
                                              std::chrono::seconds(300));
    }
};

// The cut-scene starts 1 s in and lasts 4 s; AllFamilies runs 8 s in. The picture 2 s into the
// cut-scene shows the sparks in the middle of the window, where the scripted camera looks at them; a
// run without the handlers has no magenta at that frame. The interrupt ends the run with exit code 0.
TEST_F(CutsceneNativesRun, SampleCutsceneShowsTheSparksAndAllFamiliesRunsThrough) {
    const long shot = TestSupport::frameAt(3.0);
    const TestSupport::FrameCaptures captures{out.file("cut"), {shot}};
    const auto played =
        run({"TAVOMIRE_RUN=player:SampleCutscene@1;player:AllFamilies@8", captures.environment()}, 0,
            "played.log", [](const std::string& log) {
                return log.find("[script] crate02 ignores collisions\n") != std::string::npos;
            });
    EXPECT_TRUE(played.exitedWithZero()) << "status " << played.status << "\n" << played.output;
    const std::string& log = played.output;
    EXPECT_NE(log.find("runtime: 0 natives the scripts call are not bound:\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("[script] unimplemented native"), std::string::npos) << log;
    const size_t cutscene = log.find("session: test: run player:SampleCutscene\n");
    const size_t families = log.find("session: test: run player:AllFamilies\n");
    ASSERT_NE(cutscene, std::string::npos) << log;
    ASSERT_NE(families, std::string::npos) << log;
    EXPECT_EQ(TestSupport::countOf(log, "[fx] samplesparks at (4, 5) y -0.5\n"), 1u) << log;
    EXPECT_GT(log.find("[fx] samplesparks at (4, 5) y -0.5\n"), cutscene) << log;
    // The director may speak line 30 by itself (the level's first kill): the handler's request comes after
    // its start.
    for (const char* line : {"session: director speech 30 -> ",
                             "session: front-end stream audio/PC/SCRIPTED/TRAIN/TRAIN1.RIB at 100\n",
                             "[script] crate02 ignores collisions\n"})
        EXPECT_NE(log.find(line, families), std::string::npos) << line << "\n" << log;

    const TestSupport::ScreenCapture cut = captures.read(shot);
    ASSERT_TRUE(cut.error.empty() && cut.width > 0) << cut.error;
    const Magenta sparks = magentaOf(cut);
    EXPECT_GT(sparks.count, 20u) << boxText(sparks);
    EXPECT_TRUE(sparks.centredIn(cut)) << boxText(sparks) << " in " << cut.width << "x" << cut.height;

    const TestSupport::FrameCaptures plainCaptures{out.file("plain"), {shot}};
    const auto plain =
        run({plainCaptures.environment()}, shot + 2, "plain.log", [](const std::string&) { return false; });
    EXPECT_TRUE(plain.exitedWithZero()) << plain.output;
    const TestSupport::ScreenCapture still = plainCaptures.read(shot);
    ASSERT_TRUE(still.error.empty() && still.width > 0) << still.error;
    EXPECT_EQ(magentaOf(still).count, 0u) << boxText(magentaOf(still));
    EXPECT_EQ(plain.output.find("[fx] samplesparks"), std::string::npos) << plain.output;
}

// Space 1 s into the cut-scene skips the rest of it: its handler runs to the end at once, so the sparks
// stop and the camera is back with the player, who starts facing north, away from them, by 2 s into it.
struct CutsceneSkipRun : CutsceneNativesRun {
    CutsceneSkipRun() : CutsceneNativesRun(Keys::Pressed) {}
};

TEST_F(CutsceneSkipRun, SpaceSkipsTheCutscene) {
    const long press = TestSupport::frameAt(2.0), shot = TestSupport::frameAt(3.0);
    const TestSupport::FrameCaptures captures{out.file("skip"), {shot}};
    TestSupport::HeldFrames held(out.file("go"));
    held.at(press, [] { return TestSupport::pressKeys({"space"}); });
    const auto skipped =
        run({"TAVOMIRE_RUN=player:SampleCutscene@1", captures.environment(), held.environment()}, shot + 2,
            "skip.log",
            [&](const std::string& log) {
                held.release(log);
                return false;
            },
            {"--player-at", "0,0,0"});
    EXPECT_TRUE(held.allSent());
    EXPECT_TRUE(skipped.exitedWithZero()) << skipped.output;
    const std::string& log = skipped.output;
    EXPECT_EQ(TestSupport::countOf(log, "[fx] samplesparks at (4, 5) y -0.5\n"), 1u) << log;
    EXPECT_EQ(TestSupport::countOf(log, "runtime: cut-scene skipped\n"), 1u) << log;
    EXPECT_LT(log.find("[fx] samplesparks at"), log.find("runtime: cut-scene skipped")) << log;

    const TestSupport::ScreenCapture after = captures.read(shot);
    ASSERT_TRUE(after.error.empty() && after.width > 0) << after.error;
    EXPECT_EQ(magentaOf(after).count, 0u) << boxText(magentaOf(after));
}

// The level's own zone: the test hook puts the player into it 1 s in, out again at 6.5 s and back in at
// 7.5 s. The first entry plays the cut-scene (the sparks in the middle of the picture 2 s later); the
// second plays nothing, as the level marked it played.
TEST_F(CutsceneNativesRun, TheLevelPlaysItsCutsceneTheFirstTimeThePlayerEntersTheZone) {
    const std::string folder = root + "levels/" + TestSupport::sampleLevelName() + "/";
    const std::array<float, 3> c = TestSupport::worldCentre(folder);
    const auto& zone = TestSupport::kSampleCutsceneZoneFile;
    std::ostringstream inside;
    inside << zone[0] - c[0] << "," << 0.0f - zone[1] - c[2];
    // Out again: 3 m from the zone's centre, across x.
    std::ostringstream outside;
    outside << zone[0] - c[0] - 3.0f << "," << 0.0f - zone[1] - c[2];
    const std::string movesOutAndIn =
        "TAVOMIRE_MOVE=1:" + inside.str() + ";6.5:" + outside.str() + ";7.5:" + inside.str();

    const long shot = TestSupport::frameAt(3.0), last = TestSupport::frameAt(9.5);
    const TestSupport::FrameCaptures captures{out.file("zone"), {shot, last}};
    const auto entered = run({movesOutAndIn, captures.environment()}, last + 2, "zone.log",
                             [](const std::string&) { return false; });
    EXPECT_TRUE(entered.exitedWithZero()) << entered.output;
    const std::string& log = entered.output;
    EXPECT_EQ(TestSupport::countOf(log, "session: test: moved to "), 3u) << log;
    EXPECT_EQ(TestSupport::countOf(log, "[fx] samplesparks at (4, 5) y -0.5\n"), 1u) << log;
    EXPECT_EQ(log.find("[script] unimplemented native"), std::string::npos) << log;

    const TestSupport::ScreenCapture cut = captures.read(shot);
    ASSERT_TRUE(cut.error.empty() && cut.width > 0) << cut.error;
    const Magenta sparks = magentaOf(cut);
    EXPECT_GT(sparks.count, 20u) << boxText(sparks);
    EXPECT_TRUE(sparks.centredIn(cut)) << boxText(sparks);
    const TestSupport::ScreenCapture again = captures.read(last);
    ASSERT_TRUE(again.error.empty() && again.width > 0) << again.error;
    EXPECT_EQ(magentaOf(again).count, 0u) << "no second cut-scene: " << boxText(magentaOf(again));
}

} // namespace
