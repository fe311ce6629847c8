#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TestSupport::TempDir;

constexpr int kMixRate = 44100;

// The left channel of the 16-bit stereo WAV that OpenAL's wave backend wrote.
std::vector<int16_t> leftChannel(const std::string& path) {
    const std::vector<uint8_t> bytes = TestSupport::readBytes(path);
    const uint8_t tag[] = {'d', 'a', 't', 'a'};
    size_t at = 12;
    while (at + 8 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) != 0) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        at += 8 + size;
    }
    std::vector<int16_t> left;
    for (size_t i = at + 8; i + 4 <= bytes.size(); i += 4) {
        int16_t sample = 0;
        std::memcpy(&sample, bytes.data() + i, 2);
        left.push_back(sample);
    }
    return left;
}

// Mean amplitude of one frequency over the last second (Goertzel).
double toneAmplitude(const std::vector<int16_t>& pcm, double hertz) {
    const size_t n = std::min<size_t>(pcm.size(), kMixRate);
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hertz / kMixRate);
    double a = 0.0, b = 0.0;
    for (size_t i = pcm.size() - n; i < pcm.size(); ++i) {
        const double next = pcm[i] + coefficient * a - b;
        b = a;
        a = next;
    }
    return n ? std::sqrt(a * a + b * b - coefficient * a * b) / double(n) : 0.0;
}

struct MusicRun {
    TestSupport::ProcessResult result;
    std::vector<int16_t> mix;
};

// The real program on the sample root for 80 frames with the wave backend recording the mix.
MusicRun runLevel(const std::string& level, const std::vector<std::string>& extraArguments,
                  const std::vector<std::string>& extraEnvironment = {}) {
    TempDir home, out;
    EXPECT_TRUE(TestSupport::generateSampleRoot(out));
    const std::string conf = out.write(
        "alsoft.conf", "[general]\nchannels=stereo\nsample-type=int16\nfrequency=44100\nhrtf=false\n"
                       "[wave]\nfile=" +
                           out.file("mix.wav") + "\n");
    std::vector<std::string> arguments = {"--game-root",
                                          TestSupport::sampleRootFolder(out),
                                          "--windowed",
                                          "--size",
                                          "320x240",
                                          "--skip-menu",
                                          "--no-cutscene",
                                          "--level",
                                          level};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<std::string> environment = {"APPDATA=" + home.file("appdata"),
                                            "HOME=" + home.file("home"),
                                            "USERPROFILE=" + home.file("home"),
                                            "TAVOMIRE_TEST_FRAMES=80",
                                            std::string("TAVOMIRE_TEST_STEP=") + TestSupport::kTestStepText,
                                            "ALSOFT_DRIVERS=wave",
                                            "ALSOFT_CONF=" + conf,
                                            "LD_PRELOAD=libvulkan_lvp.so",
                                            "ASAN_OPTIONS=verify_asan_link_order=0"};
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    MusicRun run;
    run.result = TestSupport::runProcess(TAVOMIRE_EXE, arguments, environment);
    run.mix = leftChannel(out.file("mix.wav"));
    // The recording goes on through the teardown, after the music stopped; on a loaded machine that
    // silence can outlast the second the tests measure, so it is cut off.
    while (!run.mix.empty() && std::abs(run.mix.back()) < 8)
        run.mix.pop_back();
    return run;
}

TEST(LevelMusic, CalmStemAndAmbienceSoundOnTheMusicLevel) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const MusicRun run = runLevel("estate_ext", {});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    // One interleave unit: 128 blocks of 1017 frames per channel at 22050 Hz; the stinger 64 blocks of
    // 2041 frames at 44100 Hz.
    EXPECT_NE(run.result.err.find("music: audio/PC/MUSIC/ESTATE_E/ESTATE_M.RIB 5.90367 s, 4 stems, 8, 9, "
                                  "10 / 11; _D 2.962 s, _L 5.90367 s\n"),
              std::string::npos)
        << run.result.err;
    ASSERT_GE(run.mix.size(), size_t(kMixRate));
    // The calm stem (220 Hz) and the level's ambience pair (660 Hz) play; the alert stems stay silent.
    EXPECT_GT(toneAmplitude(run.mix, 220), 200.0);
    EXPECT_GT(toneAmplitude(run.mix, 660), 200.0);
    EXPECT_LT(toneAmplitude(run.mix, 330), 50.0);
    EXPECT_LT(toneAmplitude(run.mix, 440), 50.0);
}

// A hunter alerted to the player (who cannot die) turns the music from the calm stem to an alert one.
TEST(LevelMusic, AProvokedHunterBringsInAnAlertStem) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const MusicRun run = runLevel("estate_ext", {}, {"TAVOMIRE_PROVOKE=hunter01", "TAVOMIRE_GOD=1"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    ASSERT_GE(run.mix.size(), size_t(kMixRate));
    const double calm = toneAmplitude(run.mix, 220);
    const double alert = std::max(toneAmplitude(run.mix, 330), toneAmplitude(run.mix, 440));
    EXPECT_GT(alert, 200.0) << "330 Hz " << toneAmplitude(run.mix, 330) << ", 440 Hz "
                            << toneAmplitude(run.mix, 440);
    EXPECT_LT(calm, alert) << "220 Hz " << calm;
}

TEST(LevelMusic, NoMusicOptionAndALevelWithoutMusic) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const MusicRun quiet = runLevel("estate_ext", {"--no-music"});
    ASSERT_EQ(quiet.result.exitCode, 0) << quiet.result.err;
    EXPECT_EQ(quiet.result.err.find("music: "), std::string::npos) << quiet.result.err;
    for (double hertz : {220.0, 660.0})
        EXPECT_LT(toneAmplitude(quiet.mix, hertz), 50.0) << hertz;

    const std::string level = TestSupport::sampleLevelName();
    const MusicRun plain = runLevel(level, {});
    ASSERT_EQ(plain.result.exitCode, 0) << plain.result.err;
    EXPECT_NE(plain.result.err.find("session: no music for " + level + "\n"), std::string::npos)
        << plain.result.err;
}

} // namespace
