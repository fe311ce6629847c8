// The director and the intro's subtitles in the running game: subtitle text over the intro video, the
// milestones and the first kill's line, the director counters kept through F5 saves, and the fade to
// black when the level is complete.
#include "Game/Saves/save_file.h"
#include "Game/Session/director_stats.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_director.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

// Pixels of the window's bottom band that are light and not the video's magenta: the subtitle's
// glyphs.
uint32_t subtitlePixels(const TestSupport::ScreenCapture& capture, const uint32_t window[4]) {
    // The band runs from 82% of the window's height to its bottom, clipped to the capture; for a
    // window at y 0 and 240 high, that is rows 196 to 239. Only red and green are tested, so
    // magenta (strong red and blue, weak green) is left out.
    uint32_t count = 0;
    for (uint32_t y = window[1] + window[3] * 82 / 100; y < window[1] + window[3] && y < capture.height; ++y)
        for (uint32_t x = window[0]; x < window[0] + window[2] && x < capture.width; ++x) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            if (p[0] > 150 && p[1] > 150)
                ++count;
        }
    return count;
}

// Each pixel adds its R+G+B sum, so the mean lies between 0 and 765. Only the pixels inside the
// capture count, and a window wholly outside it gives 0.
double meanLevel(const TestSupport::ScreenCapture& capture, const uint32_t window[4]) {
    double sum = 0.0;
    size_t n = 0;
    for (uint32_t y = window[1]; y < window[1] + window[3] && y < capture.height; ++y)
        for (uint32_t x = window[0]; x < window[0] + window[2] && x < capture.width; ++x, ++n) {
            const uint8_t* p = &capture.rgb[(size_t(y) * capture.width + x) * 3];
            sum += p[0] + p[1] + p[2];
        }
    return n ? sum / double(n) : 0.0;
}

// The 4 bytes are copied in host byte order. A block too short for them gives 0, so the equality
// checks below fail instead of reading past the end.
int32_t intAt(const std::vector<uint8_t>& block, size_t at) {
    int32_t value = 0;
    if (block.size() >= at + 4)
        std::memcpy(&value, &block[at], 4);
    return value;
}

struct DirectorSubtitlesRun : TestSupport::SampleRootRun {
    DirectorSubtitlesRun() : SampleRootRun(Keys::Pressed) {}
    // The switches every run shares come first and the test's own are appended after them.
    std::vector<std::string> arguments(std::vector<std::string> extra) const {
        std::vector<std::string> all{"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu"};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }
};

// Without --no-cutscene the intro video plays, which is where the subtitles are drawn.
TEST_F(DirectorSubtitlesRun, IntroSubtitlesShowOverTheVideo) {
    // The intro's first three seconds, every third frame captured.
    TestSupport::FrameCaptures captures{out.file("intro"), {}};
    // Thirty captures, one at each of frames 3, 6, … 90.
    for (long frame = 3; frame <= 90; frame += 3)
        captures.frames.push_back(frame);
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), 90);
    env.push_back(captures.environment());
    // The log callback never asks to stop early.
    const auto run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments({}), env, out.file("intro.log"),
                                                    [](const std::string&) { return false; });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    EXPECT_NE(run.output.find("session: video subtitles 2\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("runtime: level text loaded\n"), std::string::npos) << run.output;
    uint32_t seen = 0;
    for (long frame : captures.frames) {
        const TestSupport::ScreenCapture capture = captures.read(frame);
        ASSERT_EQ(capture.error, "") << run.output;
        // Only the largest count is kept, because a subtitle shows in some frames and not others;
        // one frame with glyphs is enough.
        seen = std::max(seen, subtitlePixels(capture, TestSupport::wholePicture(capture).data()));
    }
    EXPECT_GT(seen, 0u) << "subtitle text near the bottom over the video";
}

TEST_F(DirectorSubtitlesRun, FirstKillSpeaksAndTheCountersSurviveSaves) {
    const std::string save = out.file("f5.sav");
    // The hunter dies 2 s in; a second later F5 saves.
    const long saveFrame = TestSupport::frameAt(3.0);
    // The limit leaves five frames after the F5 press.
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str(), saveFrame + 5);
    env.push_back("TAVOMIRE_KILL=hunter01@2");
    TestSupport::HeldFrames held(out.file("go"));
    // F5 goes out once the engine reaches saveFrame; the log callback below lets held see how far
    // the engine has got.
    held.at(saveFrame, [] { return TestSupport::pressKeys({"F5"}); });
    env.push_back(held.environment());
    const auto first =
        TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments({"--no-cutscene", "--save-out", save}), env,
                                       out.file("kill.log"), [&](const std::string& log) {
                                           held.release(log);
                                           return false;
                                       });
    EXPECT_TRUE(held.allSent());
    const std::string& log = first.output;
    ASSERT_TRUE(first.exited) << log;
    EXPECT_TRUE(first.exitedWithZero()) << log;

    // The milestones the director draws for scene 0 with the level's hunters.
    const std::string prefix = "session: director milestones (scene 0, ";
    // The hunter count is read from the text right after the prefix.
    const size_t at = log.find(prefix);
    ASSERT_NE(at, std::string::npos) << log;
    int hunters = 0;
    std::istringstream(log.substr(at + prefix.size())) >> hunters;
    EXPECT_EQ(hunters, 2);
    Game::DirectorStats expected;
    // The logged milestones match only if this generator, seeded like this and passed to init with
    // the same scene and hunter count, draws the same values the engine drew.
    std::mt19937 generator(0x44495245);
    expected.init(0, hunters, generator, {});
    std::ostringstream line;
    line << prefix << hunters << " hunters)";
    // Each int8_t is widened to int, or the stream would print it as a character.
    const auto print = [&](const char* label, const auto& values) {
        line << " " << label;
        for (int8_t v : values)
            line << " " << int(v);
    };
    print("X", expected.xMilestones);
    print("KT", expected.ktMilestones);
    print("H", expected.hMilestones);
    print("S", expected.sMilestones);
    // The trailing newline makes the match cover the whole line and not just its start.
    EXPECT_NE(log.find(line.str() + "\n"), std::string::npos) << line.str() << "\n" << log;
    EXPECT_NE(log.find(" KT 1\n"), std::string::npos) << log;
    EXPECT_NE(
        log.find("session: director speech 30 -> " + std::string(TestSupport::kSampleKillSample) + "\n"),
        std::string::npos)
        << log;

    Game::SaveFile written;
    ASSERT_TRUE(written.load(save));
    // In the session block, offset 8 holds kills, 16 the level time and 28 points; one kill must
    // give 2 points.
    EXPECT_EQ(intAt(written.sessionBlock, 8), 1) << "kills";
    EXPECT_EQ(intAt(written.sessionBlock, 28), 2) << "points";
    // Kept so that the resumed run can be checked for a level time that has not gone back.
    const int32_t firstTime = intAt(written.sessionBlock, 16);
    EXPECT_GT(firstTime, 0);

    // Started from that save, a second F5 keeps the counters and the level time goes on; F12 completes
    // the level and the picture fades.
    const std::string second = out.file("f5b.sav");
    // Frame 10 shows the level; frame 11 gets F5 and F12; frame 41 is a second into the fade.
    const long keyFrame = 11, fadedFrame = keyFrame + TestSupport::frameAt(1.0);
    // The run ends at the faded frame, so that capture is the last frame drawn.
    std::vector<std::string> resumeEnv = TestSupport::engineRunEnvironment(home.str(), fadedFrame);
    const TestSupport::FrameCaptures captures{out.file("resume"), {keyFrame - 1, fadedFrame}};
    resumeEnv.push_back(captures.environment());
    TestSupport::HeldFrames keys(out.file("keys"));
    keys.at(keyFrame, [] { return TestSupport::pressKeys({"F5", "F12"}); });
    resumeEnv.push_back(keys.environment());
    const auto resumed =
        TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments({"--save", save, "--save-out", second}),
                                       resumeEnv, out.file("resume.log"), [&](const std::string& log) {
                                           keys.release(log);
                                           return false;
                                       });
    EXPECT_TRUE(keys.allSent());
    const TestSupport::ScreenCapture shown = captures.read(keyFrame - 1), faded = captures.read(fadedFrame);
    ASSERT_EQ(shown.error, "") << resumed.output;
    ASSERT_EQ(faded.error, "") << resumed.output;
    const double before = meanLevel(shown, TestSupport::wholePicture(shown).data());
    const double after = meanLevel(faded, TestSupport::wholePicture(faded).data());
    // A near-black picture before the keys would make the darker check below say nothing, so the
    // level must be drawn first.
    EXPECT_GT(before, 5.0) << "the level is drawn before the keys";
    ASSERT_TRUE(resumed.exited) << resumed.output;
    EXPECT_TRUE(resumed.exitedWithZero()) << resumed.output;
    EXPECT_NE(resumed.output.find("session: level complete, fading out\n"), std::string::npos)
        << resumed.output;
    Game::SaveFile again;
    ASSERT_TRUE(again.load(second)) << resumed.output;
    EXPECT_EQ(intAt(again.sessionBlock, 8), 1);
    EXPECT_EQ(intAt(again.sessionBlock, 28), 2);
    // The resumed save's time may not be below the first save's time.
    EXPECT_GE(intAt(again.sessionBlock, 16), firstTime);
    // For a mean of 120 before the keys, the faded frame's mean must be below 96.
    EXPECT_LT(after, before * 0.8) << "darker a second after the level was complete (frame " << fadedFrame
                                   << " against frame " << keyFrame - 1 << ")";
}

} // namespace
