/*
 * Drives the engine's streaming path with the engine opened by OpenEngineTest. openStream sets
 * channels, rate and gain and makes streamSource; queueStream converts float frames into the
 * 16-bit samples kept in streamPcm and queues them as the buffers listed in streamBuffers;
 * closeStream empties both. The tests read those engine fields and query OpenAL directly to check
 * them. A stream must be opened before blocks are queued, and queueing on a closed stream is
 * expected to do nothing.
 */
#include "Audio/audio_engine.h"
#include "tests/Audio/al_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using AudioTest::sourceGain;
using AudioTest::sourceState;
using AudioTest::waitFor;

namespace {

constexpr int32_t kStreamRate = 22050;

class AudioStreamTest : public AudioTest::OpenEngineTest {
protected:
    // AL_BUFFERS_QUEUED counts played and unplayed buffers alike, so this can be compared with the
    // length of the engine's own list.
    ALint queued() {
        ALint count = 0;
        alGetSourcei(engine.streamSource, AL_BUFFERS_QUEUED, &count);
        return count;
    }
};

TEST_F(AudioStreamTest, SamplesAreScaledClampedAndTruncated) {
    struct Case {
        float sample;
        float gain;
        int16_t stored;
    };
    // The values show scaling by 32767, truncation toward zero and a clamp to ±32767. For example,
    // 0.5 gives 16383.5 and is stored as 16383, and -1 stays at -32767 rather than -32768. For the
    // odd gain, 500 × 0.0010261673 = 0.51308, and × 32767 that is 16812.2, stored as 16812. NaN is
    // stored as 0.
    const Case cases[] = {
        {0.5f, 1.0f, 16383},
        {-0.5f, 1.0f, -16383},
        {1.0f, 1.0f, 32767},
        {-1.0f, 1.0f, -32767},
        {2.0f, 1.0f, 32767},
        {-2.0f, 1.0f, -32767},
        {0.6f, 2.0f, 32767},
        {-0.6f, 2.0f, -32767},
        {500.0f, 0.0010261673f, 16812},
        {std::numeric_limits<float>::infinity(), 1.0f, 32767},
        {-std::numeric_limits<float>::infinity(), 1.0f, -32767},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sample << " x " << c.gain);
        // Reopening for every case leaves streamPcm holding only this case's sample, which the
        // size check relies on, and applies the case's gain.
        engine.openStream(1, kStreamRate, c.gain);
        engine.queueStream(&c.sample, 1);
        ASSERT_EQ(engine.streamPcm.size(), 1u);
        EXPECT_EQ(engine.streamPcm[0], c.stored);
    }
}

TEST_F(AudioStreamTest, OneMonoFrameQueuesATwoByteBufferAndStartsTheSource) {
    engine.openStream(1, kStreamRate, 1.0f);
    ASSERT_NE(engine.streamSource, 0u);
    EXPECT_EQ(sourceState(engine.streamSource), AL_INITIAL);
    const float sample = 0.25f;
    engine.queueStream(&sample, 1);
    ASSERT_EQ(engine.streamBuffers.size(), 1u);
    ALint size = 0;
    alGetBufferi(engine.streamBuffers[0], AL_SIZE, &size);
    // One mono frame of 16-bit samples is 2 bytes; the stereo block below is 4 frames × 2 channels
    // × 2 bytes = 16.
    EXPECT_EQ(size, 2);
    EXPECT_NE(sourceState(engine.streamSource), AL_INITIAL); // playing, or already played out

    std::vector<float> stereo(8, 0.1f);
    engine.openStream(2, kStreamRate, 1.0f);
    engine.queueStream(stereo.data(), 4);
    alGetBufferi(engine.streamBuffers[0], AL_SIZE, &size);
    EXPECT_EQ(size, 16);
    ALint channels = 0;
    alGetBufferi(engine.streamBuffers[0], AL_CHANNELS, &channels);
    EXPECT_EQ(channels, 2);
}

TEST_F(AudioStreamTest, PauseAndResumeFollowTheEngineButADryStreamWaitsForItsNextBlock) {
    engine.openStream(1, kStreamRate, 1.0f);
    // One second of mono at 22,050 Hz, long enough that the source is still playing while the
    // pause checks run.
    std::vector<float> second(kStreamRate, 0.1f);
    engine.queueStream(second.data(), second.size());
    engine.setPaused(true);
    EXPECT_EQ(sourceState(engine.streamSource), AL_PAUSED);
    engine.setPaused(false);
    EXPECT_EQ(sourceState(engine.streamSource), AL_PLAYING);
    engine.setPaused(true);
    engine.queueStream(second.data(), second.size()); // a block starts a paused stream
    EXPECT_EQ(sourceState(engine.streamSource), AL_PLAYING);

    // One sample lasts about 45 microseconds, so this stream plays out and reaches AL_STOPPED on
    // its own.
    engine.openStream(1, kStreamRate, 1.0f);
    const float one = 0.1f;
    engine.queueStream(&one, 1);
    ASSERT_TRUE(
        waitFor([&] { return sourceState(engine.streamSource) == AL_STOPPED; }, std::chrono::seconds(5)));
    engine.setPaused(true);
    engine.setPaused(false);
    // Resuming the engine does not restart a stream that has run dry; only its next block does.
    EXPECT_EQ(sourceState(engine.streamSource), AL_STOPPED);
    engine.queueStream(second.data(), second.size());
    EXPECT_EQ(sourceState(engine.streamSource), AL_PLAYING);
}

TEST_F(AudioStreamTest, OpenWithoutChannelsOrRateKeepsTheOldStream) {
    engine.openStream(2, kStreamRate, 0.5f);
    const uint32_t source = engine.streamSource;
    ASSERT_NE(source, 0u);
    const float block[2] = {0.1f, 0.2f};
    engine.queueStream(block, 1);
    // Each pair has a channel count or rate that is zero or negative. Such an open must change
    // nothing, not even the gain, although 4.0 is passed.
    for (auto [channels, rate] :
         {std::pair{0, kStreamRate}, std::pair{2, 0}, std::pair{-1, kStreamRate}, std::pair{2, -5}}) {
        engine.openStream(channels, rate, 4.0f);
        EXPECT_EQ(engine.streamSource, source);
        EXPECT_EQ(engine.streamChannels, 2);
        EXPECT_EQ(engine.streamRate, kStreamRate);
        EXPECT_EQ(engine.streamGain, 0.5f);
        EXPECT_EQ(engine.streamBuffers.size(), 1u);
    }

    // A valid open replaces the source and drops what was queued.
    engine.openStream(1, 44100, 1.0f);
    EXPECT_NE(engine.streamSource, 0u);
    EXPECT_TRUE(engine.streamBuffers.empty());
    EXPECT_EQ(queued(), 0);
    // The new source takes this open's gain of 1.0, not the old stream's 0.5.
    EXPECT_FLOAT_EQ(sourceGain(engine.streamSource), 1.0f);
}

TEST_F(AudioStreamTest, ClosingTwiceIsHarmlessAndQueueingAfterwardsDoesNothing) {
    engine.openStream(1, kStreamRate, 1.0f);
    const float sample = 0.5f;
    engine.queueStream(&sample, 1);
    engine.closeStream();
    EXPECT_EQ(engine.streamSource, 0u);
    EXPECT_TRUE(engine.streamBuffers.empty());
    // The second close, the queue and the pause calls must neither fail nor recreate the stream;
    // the test passes when they return.
    engine.closeStream();
    engine.queueStream(&sample, 1);
    EXPECT_TRUE(engine.streamBuffers.empty());
    engine.setPaused(true);
    engine.setPaused(false);
}

TEST_F(AudioStreamTest, EmptyOrMissingBlocksAreIgnored) {
    engine.openStream(2, kStreamRate, 1.0f);
    const float block[2] = {0.1f, 0.2f};
    engine.queueStream(nullptr, 10);
    engine.queueStream(block, 0);
    engine.queueStream(block, std::numeric_limits<uint64_t>::max()); // no such block can exist
    EXPECT_TRUE(engine.streamBuffers.empty());
    // None of the three ignored calls may start the source, so it stays AL_INITIAL as after a
    // plain open.
    EXPECT_EQ(sourceState(engine.streamSource), AL_INITIAL);
}

// Fed a little ahead of the playing position, as the cut-scene player does, the queue stays short:
// played buffers are deleted on every call. Same-sized blocks reuse the conversion storage.
TEST_F(AudioStreamTest, PlayedBuffersAreDeletedSoTheQueueStaysBounded) {
    constexpr int32_t rate = 192000; // a fast rate keeps the run short: 1,000 blocks in about 0.25 s
    // At 192,000 Hz, 48 frames last 0.25 ms.
    constexpr uint64_t frames = 48;
    engine.openStream(2, rate, 1.0f);
    std::vector<float> block(frames * 2, 0.05f);
    engine.queueStream(block.data(), frames);
    // Every later block of the same size must be converted into this same storage, which is
    // checked inside the loop.
    const int16_t* storage = engine.streamPcm.data();
    size_t longest = 0;
    for (int i = 1; i < 1000; ++i) {
        ASSERT_TRUE(waitFor(
            [&] {
                ALint processed = 0;
                alGetSourcei(engine.streamSource, AL_BUFFERS_PROCESSED, &processed);
                // Queued minus processed is the number of unplayed buffers. Waiting until fewer
                // than 128 remain keeps the feed only a little ahead of playback, so the bound
                // below measures deletion, not the feed rate.
                return queued() - processed < 128;
            },
            std::chrono::seconds(5)));
        engine.queueStream(block.data(), frames);
        longest = std::max(longest, engine.streamBuffers.size());
        ASSERT_EQ(engine.streamPcm.data(), storage);
    }
    EXPECT_LE(longest, 300u); // without the deletion it would reach 1,000
    // The list must match OpenAL's queue exactly, so each buffer the engine drops has also been
    // unqueued from the source.
    EXPECT_EQ(static_cast<ALint>(engine.streamBuffers.size()), queued());
}

} // namespace
