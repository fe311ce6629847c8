/*
 * Tests for Audio::AudioEngine, mostly on an engine opened by OpenEngineTest, once on one never
 * opened. They cover voice allocation and stealing by priority across the 32 voices, refusal of
 * bad requests, and the watcher that frees finished voices. They also cover gain as the product of
 * request gain, category volume and master volume, placement from pan or position, pause and
 * resume, and restart and shutdown. Results are read straight from the OpenAL sources and from
 * voicePriority and gains, where priority 0 marks a free voice.
 */
#include "Audio/audio_engine.h"
#include "tests/Audio/al_test_helpers.h"
#include "tests/support/tone_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using AudioTest::sourceGain;
using AudioTest::sourceState;
using AudioTest::waitFor;
using TestSupport::toneRequest;

namespace {

constexpr int32_t kRate = 22050;

// An engine opened on the null backend, with a long tone that keeps looping voices busy.
class AudioEngineTest : public AudioTest::OpenEngineTest {
protected:
    // Starts a looping tone, which keeps its voice busy until stopped or stolen; returns the voice
    // index or -1.
    int32_t playLoop(float priority, uint8_t category = 0, float gain = 1.0f) {
        Audio::SoundRequest request = toneRequest(longTone, 1, kRate, priority, true, category);
        request.gain = gain;
        return engine.play(request);
    }

    // Fills all 32 voices with looping tones: priority 1 on the listed voices, 2 elsewhere.
    void fillVoices(const std::vector<uint32_t>& lowVoices) {
        // Each request is asserted to land on voice v in order, which holds only while every voice
        // starts free, since idle voices are taken lowest index first.
        for (uint32_t v = 0; v < Audio::AudioEngine::kVoices; ++v) {
            const bool low = std::find(lowVoices.begin(), lowVoices.end(), v) != lowVoices.end();
            ASSERT_EQ(playLoop(low ? 1.0f : 2.0f), static_cast<int32_t>(v));
        }
    }

    std::vector<int16_t> longTone = TestSupport::sineTone16(kRate, 1, 0.02f, 8000.0f);
};

TEST_F(AudioEngineTest, InitPrintsTheSuccessLineOnStandardOutput) {
    EXPECT_EQ(initOutput, "[audio] OpenAL initialized (32 sources, threaded)\n");
    EXPECT_TRUE(engine.isOpen());
    for (uint32_t source : engine.sources)
        EXPECT_NE(source, 0u);
}

// Who a request takes when every voice is busy (or looks busy).
TEST_F(AudioEngineTest, StealingTable) {
    struct Case {
        const char* what;
        std::vector<uint32_t> lowVoices; // priority 1; the others play at 2
        bool pauseAll;
        int32_t stopDirectly; // source stopped behind the engine's back, -1 none
        float request;
        int32_t expected;
        const char* log;
    };
    const Case cases[] = {
        {"higher request takes the priority-1 voice", {0}, false, -1, 2.0f, 0, ""},
        {"equal request is dropped",
         {0},
         false,
         -1,
         1.0f,
         -1,
         "[audio] all sources busy, dropping sound (priority=1)\n"},
        {"ties go to the lowest index", {7, 3, 20}, false, -1, 2.0f, 3, ""},
        {"fractional priority in the busy line",
         {},
         false,
         -1,
         0.5f,
         -1,
         "[audio] all sources busy, dropping sound (priority=0.5)\n"},
        {"paused voices count as busy", {5}, true, -1, 3.0f, 5, ""},
        {"a stopped voice is idle whatever its priority", {}, false, 9, 0.5f, 9, ""},
    };
    // Reinitializing frees every voice, so fillVoices starts from voice 0 in each case. A request
    // steals only a voice of strictly lower priority, the lowest index among ties. Paused voices
    // stay busy, while a source stopped outside the engine is idle even though its recorded
    // priority is 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(AudioTest::initQuietly(engine).ok());
        fillVoices(c.lowVoices);
        if (c.pauseAll)
            engine.setPaused(true);
        if (c.stopDirectly >= 0)
            alSourceStop(engine.sources[static_cast<size_t>(c.stopDirectly)]);

        testing::internal::CaptureStderr();
        const int32_t voice = playLoop(c.request);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
        EXPECT_EQ(voice, c.expected);
        // The taken voice records the request's priority and plays, even in the case where the
        // engine was paused before.
        if (voice >= 0) {
            EXPECT_EQ(engine.voicePriority(static_cast<uint32_t>(voice)), c.request);
            EXPECT_EQ(sourceState(engine.sources[static_cast<size_t>(voice)]), AL_PLAYING);
        }
    }
}

TEST_F(AudioEngineTest, NullDataOrZeroSizeReturnsMinusOneAndLogsNothing) {
    Audio::SoundRequest noData = toneRequest(longTone, 1, kRate, 1.0f);
    noData.data = nullptr;
    Audio::SoundRequest empty = toneRequest(longTone, 1, kRate, 1.0f);
    empty.size = 0;
    testing::internal::CaptureStderr();
    // Neither request reaches a voice: every source keeps its initial state, and unlike the busy
    // drop nothing is logged.
    EXPECT_EQ(engine.play(noData), -1);
    EXPECT_EQ(engine.play(empty), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (uint32_t v = 0; v < Audio::AudioEngine::kVoices; ++v)
        EXPECT_EQ(sourceState(engine.sources[v]), AL_INITIAL);
}

TEST_F(AudioEngineTest, BadPcmSizeIsAPlayErrorThatFreesTheVoice) {
    std::vector<int16_t> stereo = TestSupport::sineTone16(100, 2, 0.01f, 1000.0f);
    // Not a whole stereo frame; beyond OpenAL's 32-bit size (cut to 32 bits it would be 4 bytes).
    for (uint64_t size : {uint64_t(3), (uint64_t(1) << 32) + 4}) {
        SCOPED_TRACE(size);
        Audio::SoundRequest request = toneRequest(stereo, 2, kRate, 1.0f);
        request.size = size;
        testing::internal::CaptureStderr();
        EXPECT_EQ(engine.play(request), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[audio] play error 0xa003\n");
        // The voice picked for the failed request is released again: priority back to 0, source
        // not playing.
        EXPECT_EQ(engine.voicePriority(0), 0.0f);
        EXPECT_NE(sourceState(engine.sources[0]), AL_PLAYING);
    }
    // The lock was released on the error path.
    EXPECT_EQ(playLoop(1.0f), 0);
}

TEST_F(AudioEngineTest, WatcherFreesAFinishedVoice) {
    std::vector<int16_t> shortTone = TestSupport::sineTone16(kRate / 100, 1, 0.02f, 8000.0f);
    // A short tone: when its source stops on its own the watcher sets the voice's priority back to
    // 0, polled here for up to a second.
    const int32_t voice = engine.play(toneRequest(shortTone, 1, kRate, 1.0f));
    ASSERT_GE(voice, 0);
    EXPECT_EQ(engine.voicePriority(static_cast<uint32_t>(voice)), 1.0f);
    // Its 15 ms period plus the backend's mixing delay.
    EXPECT_TRUE(waitFor([&] { return engine.voicePriority(static_cast<uint32_t>(voice)) == 0.0f; },
                        std::chrono::seconds(1)));
}

TEST_F(AudioEngineTest, VoicesOutOfRangeAreIgnored) {
    const int32_t voice = playLoop(1.0f, 0, 0.5f);
    ASSERT_EQ(voice, 0);
    // Indices of 32 and above leave voice 0 unchanged in priority, state and gain.
    engine.stopVoice(32);
    engine.stopVoice(static_cast<uint32_t>(-1)); // a caller's "no voice"
    engine.setVoiceGain(40, 0.1f);
    engine.setVoicePosition(33, {5.0f, 0.0f, 0.0f});
    EXPECT_EQ(engine.voicePriority(0), 1.0f);
    EXPECT_EQ(sourceState(engine.sources[0]), AL_PLAYING);
    EXPECT_FLOAT_EQ(sourceGain(engine.sources[0]), 0.5f);
    // gains keeps the request's own gain, the factor later multiplied by category and master
    // volumes.
    EXPECT_FLOAT_EQ(engine.gains[0], 0.5f);

    engine.stopVoice(0);
    EXPECT_EQ(engine.voicePriority(0), 0.0f);
    EXPECT_EQ(sourceState(engine.sources[0]), AL_STOPPED);
}

TEST_F(AudioEngineTest, SecondInitRestartsTheEngine) {
    ASSERT_EQ(playLoop(3.0f), 0);
    std::string printed;
    // A second init while voice 0 loops closes and reopens the engine: the same success line,
    // every voice free, buffers cleared, sources back to initial, and playing works again.
    EXPECT_TRUE(AudioTest::initQuietly(engine, &printed).ok());
    EXPECT_EQ(printed, initOutput);
    EXPECT_TRUE(engine.isOpen());
    EXPECT_EQ(engine.voicePriority(0), 0.0f);
    EXPECT_EQ(engine.buffers[0], 0u);
    for (uint32_t v = 0; v < Audio::AudioEngine::kVoices; ++v)
        EXPECT_EQ(sourceState(engine.sources[v]), AL_INITIAL);
    EXPECT_EQ(playLoop(1.0f), 0);

    // Repeating shutdown does nothing more; afterwards sources are zeroed and play returns -1.
    engine.shutdown();
    engine.shutdown();
    EXPECT_FALSE(engine.isOpen());
    EXPECT_EQ(engine.sources[0], 0u);
    EXPECT_EQ(playLoop(1.0f), -1);
}

TEST_F(AudioEngineTest, CategoryAndMasterVolumesMultiplyIntoEveryGain) {
    ASSERT_EQ(playLoop(1.0f, 0, 0.5f), 0); // effects
    ASSERT_EQ(playLoop(1.0f, 1, 0.8f), 1); // music
    ASSERT_EQ(playLoop(1.0f, 9, 0.8f), 2); // an unknown category plays as music
    // The stream takes the effects category volume, as the steps below show.
    engine.openStream(2, kRate, 1.0f);
    const uint32_t stream = engine.streamSource;

    struct Step {
        const char* what;
        int kind; // 0 category volume, 1 master volume
        uint8_t category;
        float volume;
        float effects, music, unknown, stream;
    };
    const Step steps[] = {
        {"music muted", 0, 1, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f},
        {"effects and stream at a quarter", 0, 0, 0.25f, 0.125f, 0.0f, 0.0f, 0.25f},
        {"categories above 1 are ignored", 0, 2, 0.0f, 0.125f, 0.0f, 0.0f, 0.25f},
        {"music back", 0, 1, 0.5f, 0.125f, 0.4f, 0.4f, 0.25f},
        {"master halves everything", 1, 0, 0.5f, 0.0625f, 0.2f, 0.2f, 0.125f},
    };
    // After the quarter step, effects give 0.5 x 0.25 = 0.125, and halving master gives 0.0625;
    // music back at 0.5 gives 0.8 x 0.5 = 0.4, then 0.2. Category 9 follows music, while
    // setCategoryVolume on 2 changes nothing.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.kind == 0)
            engine.setCategoryVolume(s.category, s.volume);
        else
            engine.setMasterVolume(s.volume);
        EXPECT_FLOAT_EQ(sourceGain(engine.sources[0]), s.effects);
        EXPECT_FLOAT_EQ(sourceGain(engine.sources[1]), s.music);
        EXPECT_FLOAT_EQ(sourceGain(engine.sources[2]), s.unknown);
        EXPECT_FLOAT_EQ(sourceGain(stream), s.stream);
    }

    // A new request and a gain change pick up the stored volumes.
    engine.setVoiceGain(0, 1.0f);
    // The new gain 1 is applied as 1 x 0.25 x 0.5 = 0.125.
    EXPECT_FLOAT_EQ(sourceGain(engine.sources[0]), 0.125f);
    ASSERT_EQ(playLoop(1.0f, 1, 1.0f), 3);
    // A music request with gain 1 takes the next free voice, 3, at 1 x 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(sourceGain(engine.sources[3]), 0.25f);
}

TEST_F(AudioEngineTest, RequestPlacement) {
    struct Case {
        const char* what;
        bool positional;
        float pan;
        float maxDistance;
        Math::Vector3 position;
        ALint relative;
        float expectedMax; // positional only
        float x, y, z;
    };
    const Case cases[] = {
        {"pan 0 ahead", false, 0.0f, 0.0f, {}, AL_TRUE, 0.0f, 0.0f, 0.0f, -1.0f},
        {"pan 90 right", false, 90.0f, 0.0f, {}, AL_TRUE, 0.0f, 1.0f, 0.0f, 0.0f},
        {"pan below 0 at the listener", false, -1.0f, 0.0f, {}, AL_TRUE, 0.0f, 0.0f, 0.0f, 0.0f},
        {"positional, short range raised", true, 90.0f, 1.0f, {3, 4, 5}, AL_FALSE, 2.5f, 3.0f, 4.0f, 5.0f},
        {"positional, long range kept", true, 0.0f, 40.0f, {-1, 0, 2}, AL_FALSE, 40.0f, -1.0f, 0.0f, 2.0f},
    };
    // A non-positional request is placed relative to the listener with rolloff 0, one unit away in
    // the pan direction: pan 0 gives (0, 0, -1) and pan 90 gives (1, 0, 0). A negative pan puts it
    // at the listener. A positional request keeps its position, not relative, with rolloff 1; a
    // max distance of 1 is raised to 2.5 while 40 is kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Audio::SoundRequest request = toneRequest(longTone, 1, kRate, 1.0f, true);
        request.positional = c.positional;
        request.pan = c.pan;
        request.maxDistance = c.maxDistance;
        request.position = c.position;
        const int32_t voice = engine.play(request);
        ASSERT_GE(voice, 0);
        const ALuint source = engine.sources[static_cast<size_t>(voice)];
        ALint relative = -1;
        alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
        EXPECT_EQ(relative, c.relative);
        float x = 0, y = 0, z = 0, rolloff = -1, maxDistance = -1;
        alGetSource3f(source, AL_POSITION, &x, &y, &z);
        alGetSourcef(source, AL_ROLLOFF_FACTOR, &rolloff);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
        EXPECT_NEAR(z, c.z, 1e-6);
        EXPECT_EQ(rolloff, c.positional ? 1.0f : 0.0f);
        if (c.positional) {
            alGetSourcef(source, AL_MAX_DISTANCE, &maxDistance);
            EXPECT_EQ(maxDistance, c.expectedMax);
        }
    }
}

TEST_F(AudioEngineTest, PauseTouchesOnlyPlayingVoicesAndResumeOnlyPausedOnes) {
    ASSERT_EQ(playLoop(1.0f), 0);
    ASSERT_EQ(playLoop(1.0f), 1);
    // Voice 1 is stopped first, so pausing has to skip a stopped source; voice 2, never played,
    // stays initial.
    engine.stopVoice(1);
    engine.setPaused(true);
    EXPECT_EQ(sourceState(engine.sources[0]), AL_PAUSED);
    EXPECT_EQ(sourceState(engine.sources[1]), AL_STOPPED);
    EXPECT_EQ(sourceState(engine.sources[2]), AL_INITIAL);
    engine.setPaused(false);
    EXPECT_EQ(sourceState(engine.sources[0]), AL_PLAYING);
    EXPECT_EQ(sourceState(engine.sources[1]), AL_STOPPED);
    EXPECT_EQ(sourceState(engine.sources[2]), AL_INITIAL);

    // stopAll frees both voices and stops their sources.
    engine.stopAll();
    for (uint32_t v = 0; v < 2; ++v) {
        EXPECT_EQ(engine.voicePriority(v), 0.0f);
        EXPECT_EQ(sourceState(engine.sources[v]), AL_STOPPED);
    }
}

TEST(AudioEngineClosed, EveryCallIsHarmlessAndVolumesAreStillStored) {
    Audio::AudioEngine engine;
    std::vector<int16_t> tone = TestSupport::sineTone16(100, 1, 0.01f, 1000.0f);
    // With no init, play returns -1 and the other calls return quietly; the stream never gets a
    // source or queued samples.
    EXPECT_EQ(engine.play(toneRequest(tone, 1, kRate, 1.0f)), -1);
    engine.stopVoice(0);
    engine.stopAll();
    engine.setVoiceGain(0, 0.5f);
    engine.setVoicePosition(0, {1, 2, 3});
    engine.setPaused(true);
    engine.setListener({}, {0, 0, -1}, {0, 1, 0});
    engine.openStream(2, kRate, 1.0f);
    const float samples[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    engine.queueStream(samples, 2);
    engine.closeStream();
    EXPECT_EQ(engine.streamSource, 0u);
    EXPECT_TRUE(engine.streamPcm.empty());

    // Volumes are still stored while closed.
    engine.setCategoryVolume(1, 0.25f);
    engine.setMasterVolume(0.5f);
    EXPECT_EQ(engine.categoryVolumes[1].load(), 0.25f);
    EXPECT_EQ(engine.masterVolume.load(), 0.5f);
    engine.shutdown();
}

} // namespace
