/*
 * Tests the session's sound-bank helpers. Script names resolve to bank samples in three ways:
 * "#<index>", an exact name, or a family name drawn at random from its numbered variants. Playing
 * a sample returns its length whether or not a voice is free or the engine is open, and listener
 * volume falls off with distance and walls. The fixtures write a bank of 0.5 s tones to a
 * temporary directory and load it in SetUp, and each test shares one variant cache across all of
 * its calls.
 */
#include "Game/Session/session_sfx.h"

#include "Assets/sfx_bank.h"
#include "Audio/audio_engine.h"
#include "Game/Sound/script_audio.h"
#include "tests/Audio/al_test_helpers.h"
#include "tests/Game/World/collision_fixture.h"
#include "tests/support/sfx_bank_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Game::SfxPlay;
using Game::SfxVariantCache;

// A written bank: a 0.5 s tone at 22050 Hz under several names, "#" itself a name.
class SfxBankTest : public testing::Test {
protected:
    void SetUp() override {
        // 22050 bytes make 11025 samples, so at 22050 Hz each tone lasts 11025 / 22050 = 0.5 s.
        const std::vector<uint8_t> halfSecond(22050, 0x10); // 11025 samples
        std::vector<TestSupport::SfxSample> samples;
        for (const char* name : {"SFX_FIRST", "STEP_1", "STEP_2", "STEP_3", "#", "STEP_5", "SFX_SILENT_RATE"})
            samples.push_back({name, halfSecond, 22050});
        // Only the last name, SFX_SILENT_RATE, gets a rate of 0, so no length can be worked out
        // for it and playing it returns 0.
        samples.back().sampleRate = 0;
        TestSupport::writeSfxBank(dir.path() / "sfx", samples);
        ASSERT_TRUE(bank.load(dir.file("sfx")));
    }

    TestSupport::TempDir dir;
    Assets::SfxBank bank;
    SfxVariantCache variants;
};

TEST_F(SfxBankTest, NamesResolveToBankSamples) {
    struct Case {
        const char* name;
        const char* sample; // "" plays nothing
        const char* log;
    };
    // There are seven names with indices 0 to 6, so "#7" is one past the end. The all-nines index
    // overflows and plays nothing. A leading-zero index like "#00003" still reads as 3.
    const Case cases[] = {
        {"#0", "SFX_FIRST", ""},
        {"#00003", "STEP_3", ""},
        {"#", "#", ""},
        {"#7", "", ""}, // the count of names
        {"#-5", "", ""},
        {"#99999999999999999999", "", ""},
        {"#x", "SFX_FIRST", ""}, // no digits read as 0
        {"STEP_2", "STEP_2", ""},
        {"step_2", "", "session: no SFX 'step_2'\n"}, // names are exact
        {"nope", "", "session: no SFX 'nope'\n"},
        {"nope", "", ""}, // once per name
    };
    for (const Case& c : cases) {
        // Stderr is captured for each case on its own, so the single "no SFX" line for the second
        // "nope" shows up only once.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Game::resolveSfxName(bank, c.name, variants), c.sample) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log) << c.name;
    }
}

TEST_F(SfxBankTest, AFamilyPicksAmongItsConsecutiveVariants) {
    std::set<std::string> picked;
    // 200 draws make it all but certain that every variant turns up. The family stops at the first
    // missing number (STEP_4), and the cache records the count of 3.
    for (int i = 0; i < 200; ++i)
        picked.insert(Game::resolveSfxName(bank, "STEP", variants));
    EXPECT_EQ(picked, (std::set<std::string>{"STEP_1", "STEP_2", "STEP_3"})); // STEP_5 is past the gap
    EXPECT_EQ(variants.at("STEP"), 3);
}

TEST_F(SfxBankTest, ClosedEngineStillGivesTheLength) {
    // An engine that was never opened still yields the bank's length, and the caller's voice is
    // set to -1.
    Audio::AudioEngine closed;
    int32_t voice = 5;
    SfxPlay play;
    play.voice = &voice;
    EXPECT_FLOAT_EQ(Game::playBankSample(closed, &bank, variants, false, "SFX_FIRST", play), 0.5f);
    EXPECT_EQ(voice, -1);
    EXPECT_EQ(Game::playBankSample(closed, &bank, variants, false, "SFX_SILENT_RATE", play), 0.0f);
    EXPECT_EQ(Game::playBankSample(closed, nullptr, variants, false, "SFX_FIRST", play), 0.0f);
    Assets::SfxBank unloaded;
    testing::internal::CaptureStderr();
    // With an unloaded bank the unknown name is not logged, unlike "nope" in the name cases.
    EXPECT_EQ(Game::playBankSample(closed, &unloaded, variants, false, "nothing", play), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // no bank: nothing logged
}

class SfxVoices : public AudioTest::OpenEngineTest {
protected:
    void SetUp() override {
        AudioTest::OpenEngineTest::SetUp();
        std::vector<TestSupport::SfxSample> samples = {{"TONE", std::vector<uint8_t>(22050, 0x10), 22050}};
        TestSupport::writeSfxBank(dir.path() / "sfx", samples);
        ASSERT_TRUE(bank.load(dir.file("sfx")));
    }
    // Reads back the frequency of the buffer on the voice's source, which is how pitch shows up
    // here.
    ALint bufferRate(int32_t voice) {
        ALint buffer = 0;
        alGetSourcei(engine.sources[size_t(voice)], AL_BUFFER, &buffer);
        ALint rate = 0;
        alGetBufferi(ALuint(buffer), AL_FREQUENCY, &rate);
        return rate;
    }

    TestSupport::TempDir dir;
    Assets::SfxBank bank;
    SfxVariantCache variants;
};

TEST_F(SfxVoices, PitchLoopAndLog) {
    struct Case {
        float pitch;
        ALint rate;
    };
    // Pitch 2 gives 22050 × 2 = 44100, and 1.0625 gives 23428.125, which is truncated to 23428.
    // Pitch 3 would give 66150 but reads back as 48000.
    for (const Case& c : {Case{1.0f, 22050}, Case{2.0f, 44100}, Case{3.0f, 48000}, Case{1.0625f, 23428}}) {
        int32_t voice = -1;
        SfxPlay play;
        play.priority = 1.0f;
        play.voice = &voice;
        play.pitch = c.pitch;
        EXPECT_FLOAT_EQ(Game::playBankSample(engine, &bank, variants, false, "TONE", play), 0.5f) << c.pitch;
        ASSERT_GE(voice, 0);
        EXPECT_EQ(bufferRate(voice), c.rate) << c.pitch;
        ALint looping = AL_FALSE;
        alGetSourcei(engine.sources[size_t(voice)], AL_LOOPING, &looping);
        EXPECT_EQ(looping, AL_TRUE);
        // Stopping the voice frees it, so the next case gets a voice again.
        engine.stopVoice(uint32_t(voice));
    }

    // Every voice busy at a higher priority: -1, and the length is still returned.
    for (uint32_t v = 0; v < Audio::AudioEngine::kVoices; ++v) {
        // kVoices plays at priority 2 take every voice, so a priority-1 play below finds none to
        // take.
        int32_t voice = -1;
        SfxPlay play;
        play.priority = 2.0f;
        play.voice = &voice;
        Game::playBankSample(engine, &bank, variants, false, "TONE", play);
    }
    // The voice starts at 3 to show that a failed play overwrites it with -1.
    int32_t voice = 3;
    SfxPlay play;
    play.priority = 1.0f;
    play.voice = &voice;
    testing::internal::CaptureStderr();
    // With the log flag set, "#0" is logged under its resolved name TONE, followed by the engine's
    // own line about the dropped play.
    EXPECT_FLOAT_EQ(Game::playBankSample(engine, &bank, variants, true, "#0", play), 0.5f);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[sound] TONE\n", 0),
              0u); // then the engine's drop
    EXPECT_EQ(voice, -1);
    testing::internal::CaptureStderr();
    Game::playBankSample(engine, &bank, variants, false, "TONE", play);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("[sound]"), std::string::npos);
}

TEST(ListenerVolume, DistanceRangeAndOcclusion) {
    using namespace CollisionFixture;
    World world;
    // A wall at x = 5, between the listener at the origin and x = 8.
    world.quad({5, 0, -10}, {5, 4, -10}, {5, 4, 10}, {5, 0, 10}, 0); // class 0: transmission 0.75
    Game::CollisionWorld collision;
    build(collision, world, {});
    const Math::Vector3 listener{0, 2, 0};
    // The expected gain of volume 100 at 8 m with a 30 m range, before any occlusion.
    const float open = float(Game::ScriptAudio::falloff(100, 30, 8)) / 127;
    struct Case {
        const char* what;
        const Math::Vector3* listener;
        float range;
        Math::Vector3 at;
        bool occlusion;
        float gain;
    };
    // The gain is -1 with no listener, and also at or beyond the range, so 30 m with a range of 30
    // already counts as out. At the listener the gain is the full 100/127. Passing through the
    // wall multiplies the gain by its 0.75 transmission, unless occlusion is off.
    const Case cases[] = {
        {"no camera", nullptr, 30, {1, 2, 0}, true, -1.0f},
        {"at the range", &listener, 30, {0, 2, 30}, true, -1.0f},
        {"beyond", &listener, 30, {0, 2, 31}, true, -1.0f},
        {"at the listener", &listener, 30, {0, 2, 0}, true, 100.0f / 127},
        {"behind the wall", &listener, 30, {8, 2, 0}, true, open * 0.75f},
        {"occlusion off", &listener, 30, {8, 2, 0}, false, open},
        {"this side", &listener, 30, {-8, 2, 0}, true, open},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Game::listenerVolume(c.listener, &collision, 100, c.range, c.at, c.occlusion), c.gain)
            << c.what;
}

} // namespace
