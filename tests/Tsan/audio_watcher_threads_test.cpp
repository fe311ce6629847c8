#include "Audio/audio_engine.h"
#include "tests/Audio/al_test_helpers.h"
#include "tests/support/tone_request.h"

#include <gtest/gtest.h>

// The main thread plays, moves, stops and re-weights voices while the watcher frees the ones that
// finished; whenever every voice is busy the main thread waits for the watcher, so the two keep
// meeting over the voice arrays.
TEST(AudioWatcherThreads, MainThreadCallsAndTheWatcherShareTheVoicesSafely) {
    Audio::AudioEngine engine;
    ASSERT_TRUE(AudioTest::initQuietly(engine).ok());

    const std::vector<int16_t> tone = TestSupport::sineTone16(220, 1, 0.02f, 4000.0f); // 10 ms
    auto anyVoiceFree = [&] {
        for (uint32_t v = 0; v < Audio::AudioEngine::kVoices; ++v)
            if (engine.voicePriority(v) == 0.0f)
                return true;
        return false;
    };
    int played = 0;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(AudioTest::waitFor(anyVoiceFree, std::chrono::seconds(10))) << "iteration " << i << [&] {
            std::string states;
            for (uint32_t v = 0; v < Audio::AudioEngine::kVoices; ++v)
                states += " " + std::to_string(AudioTest::sourceState(engine.sources[v]) - AL_INITIAL) + "/" +
                          std::to_string(engine.voicePriority(v));
            return states;
        }();
        const int32_t voice = engine.play(TestSupport::toneRequest(tone, 1, 22050, 1.0f + float(i % 3)));
        if (voice < 0)
            continue;
        ++played;
        const auto v = static_cast<uint32_t>(voice);
        engine.setVoiceGain(v, 0.5f + 0.1f * float(i % 5));
        engine.setVoicePosition(v, {float(i % 7), 0.0f, 1.0f});
        engine.setCategoryVolume(static_cast<uint8_t>(i % 2), 0.5f + 0.05f * float(i % 10));
        engine.setListener({0.0f, float(i % 3), 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
        if (i % 4 == 0)
            engine.stopVoice(v);
        if (i % 50 == 25) {
            engine.setPaused(true);
            engine.setPaused(false);
        }
        if (i % 100 == 99)
            engine.setMasterVolume(0.9f);
    }
    EXPECT_GT(played, 250);
    engine.stopAll();
    engine.shutdown();
}
