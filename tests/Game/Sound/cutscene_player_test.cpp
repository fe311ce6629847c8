// The cut-scene player headless: a renderer that was never opened (its calls do nothing) and an
// audio engine on OpenAL's null backend.

#include "Game/Sound/cutscene_player.h"

#include "Audio/audio_engine.h"
#include "Renderer/vulkan_renderer.h"
#include "tests/support/bink_video_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using Game::CutscenePlayer;
using namespace TestSupport;

namespace {

// Grey frame i has luma 30 + 20 × i.
uint8_t lumaOf(int frame) {
    // Frame i's luma steps by 20, so every frame of a short movie has a distinct grey; frame 11
    // gives 250, still within a byte.
    return uint8_t(30 + 20 * frame);
}
uint8_t greyOf(int frame) {
    // Expands limited-range luma to the full-range grey the overlay holds, rounding to nearest.
    // For frame 0: (30 − 16) × 1.164 + 0.5 = 16.8, truncated to 16.
    return uint8_t((float(lumaOf(frame)) - 16.0f) * 1.164f + 0.5f);
}

// Builds a 32 × 16 Bink file in which every frame is flat grey with neutral chroma 128. Only frame
// 0 is a key frame. The audio packets come from a generator seeded with 5, so the same arguments
// always give the same bytes.
std::vector<uint8_t> greyMovie(int frames, bool withAudio, uint32_t rate = 30) {
    BinkMovie movie;
    movie.revision = 'i';
    movie.width = 32;
    movie.height = 16;
    movie.rateNumerator = rate;
    if (withAudio)
        movie.tracks = {BinkTrack{22050, 0x1000, 0, 0}};
    std::mt19937 random(5);
    for (int f = 0; f < frames; ++f) {
        BinkVideoPicture picture{{binkFillPlane(8, lumaOf(f)), binkFillPlane(2, 128), binkFillPlane(2, 128)}};
        BinkFrame frame;
        frame.keyFrame = f == 0;
        frame.video = writeBinkVideoPacket('i', 32, 16, picture);
        if (withAudio)
            frame.audio = {writeBinkAudioPacket({{randomBinkAudioChannel(random, 1024, 23, 8)}}, 960)};
        movie.frames.push_back(std::move(frame));
    }
    return writeBinkFile(movie);
}

struct Fixture : ::testing::Test {
    TempDir dir;
    Renderer::VulkanRenderer renderer; // never opened
    Audio::AudioEngine audio;
    // Selects OpenAL Soft's null backend without overriding a value already set (the last argument
    // is 0), so the audio tests need no sound device.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 0); }
};

// The picture of the player's overlay image: its first pixel's red value.
uint8_t shownGrey(const CutscenePlayer& player) {
    // at(0) throws on an empty image, which fails the test instead of reading past the end.
    return player.frameImage.pixels.at(0);
}

using CutscenePlayerTest = Fixture;

TEST_F(CutscenePlayerTest, OneFrameFileEndsWhenItsDuePositionReachesOne) {
    const std::string path = dir.write("one.bik", greyMovie(1, false));
    CutscenePlayer player;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.open(path, renderer));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "cutscene: " + path + " 32x16 frames=1 fps=30 audio=no\n");
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(shownGrey(player), greyOf(0));
    EXPECT_TRUE(player.update(0.02f, renderer, audio));  // first update: elapsed stays 0
    EXPECT_TRUE(player.update(0.02f, renderer, audio));  // due 0.6
    // At 30 fps, two 0.02 s steps give 0.04 × 30 = 1.2, past the only frame, so update reports
    // that the file has ended.
    EXPECT_FALSE(player.update(0.02f, renderer, audio)); // due 1.2
    EXPECT_FALSE(player.playing());
    EXPECT_FALSE(player.update(0.02f, renderer, audio));
    EXPECT_FALSE(player.hasAudio);
    // With no audio track, no sound thread is started.
    EXPECT_FALSE(player.audioThread.joinable());
}

TEST_F(CutscenePlayerTest, OpenFailuresAreLogged) {
    const std::string missing = dir.file("missing.bik");
    const std::string notBink = dir.write("text.bik", std::string("not a movie at all, just some words"));
    std::vector<uint8_t> broken = greyMovie(2, false);
    BinkMovie damaged;
    damaged.frames.resize(1);
    // The header is valid, but the only video packet is eight 0xFF bytes, so open fails at
    // decoding frame 0 rather than at parsing.
    damaged.frames[0].video = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::string badFrame = dir.write("bad.bik", writeBinkFile(damaged));
    struct Case {
        std::string path, line;
    } cases[] = {
        {missing, "cutscene: cannot open " + missing + "\n"},
        {notBink, "cutscene: not a supported Bink file: " + notBink + "\n"},
        {badFrame, "cutscene: frame 0 failed to decode\n"},
    };
    for (const Case& c : cases) {
        CutscenePlayer player;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(player.open(c.path, renderer));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_FALSE(player.playing());
        EXPECT_FALSE(player.update(0.1f, renderer, audio));
        // Closing after a failed open must do nothing harmful, because every case closes.
        player.close(renderer, audio);
    }
}

// A 64-byte header naming a 16384 × 16384 picture with an alpha plane: refused with the open error
// before the decoder's planes and bundles or the overlay picture are sized.
TEST_F(CutscenePlayerTest, HugePictureIsRefusedBeforeAnythingIsSized) {
    BinkMovie movie;
    movie.width = 16384;
    movie.height = 16384;
    movie.videoFlags = Assets::BinkFile::kAlphaPlaneFlag;
    movie.frames.resize(1);
    movie.frames[0].video = std::vector<uint8_t>(8, 0);
    const std::vector<uint8_t> file = writeBinkFile(movie);
    // The file must hold no more than the header, so the refusal comes from the header's size
    // fields alone.
    ASSERT_LE(file.size(), 64u);
    const std::string path = dir.write("huge.bik", file);
    CutscenePlayer player;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(player.open(path, renderer));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cutscene: not a supported Bink file: " + path + "\n");
    // Zero capacities show that nothing was reserved for the decoder's planes, its bundles or the
    // overlay picture before the refusal.
    EXPECT_EQ(player.video.bundleStorage.capacity(), 0u);
    EXPECT_EQ(player.video.previous.data.capacity(), 0u);
    EXPECT_EQ(player.video.next.data.capacity(), 0u);
    EXPECT_EQ(player.frameImage.pixels.capacity(), 0u);
    EXPECT_FALSE(player.update(0.1f, renderer, audio));
    player.close(renderer, audio);
}

// With 8 frames queued and frame 5 due, frames 1 to 4 are dropped and frame 5 is shown.
TEST_F(CutscenePlayerTest, LateFramesAreDropped) {
    const std::string path = dir.write("twelve.bik", greyMovie(12, false, 10));
    CutscenePlayer player;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.open(path, renderer));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(player.update(0, renderer, audio));
    EXPECT_EQ(player.framesTaken, 1);
    // Waits for up to about 2 s, in 2 ms sleeps, until the decoding thread has filled the queue.
    // videoMutex is held only while its size is read.
    for (int wait = 0; wait < 1000; ++wait) {
        {
            std::lock_guard lock(player.videoMutex);
            if (player.videoQueue.size() == CutscenePlayer::kMaxQueuedFrames)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // At 10 fps, 0.55 s makes position 5.5 due. framesTaken counts frame 0 plus frames 1 to 5, so
    // it reaches 6.
    ASSERT_TRUE(player.update(0.55f, renderer, audio)); // due 5.5
    EXPECT_EQ(player.framesTaken, 6);
    EXPECT_EQ(shownGrey(player), greyOf(5));
    player.close(renderer, audio);
    EXPECT_FALSE(player.playing());
}

TEST_F(CutscenePlayerTest, SoundIsHandedOverAheadOfThePicture) {
    // Only this test opens the engine; the others hand the player a closed one.
    ASSERT_TRUE(audio.init().ok());
    const std::string path = dir.write("sound.bik", greyMovie(30, true));
    CutscenePlayer player;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.open(path, renderer));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "cutscene: " + path + " 32x16 frames=30 fps=30 audio=yes\n");
    ASSERT_TRUE(player.update(0, renderer, audio));
    // Frame 0's block (960 samples at 22050 Hz) is handed over at once; the sound thread, started by
    // this update, may already have queued more by the time the hand-over runs.
    EXPECT_GE(player.audioAhead, 960.0 / 22050.0 - 1e-9);
    EXPECT_LT(player.audioAhead, 0.3 + 960.0 / 22050.0);
    // Zero-length updates keep handing over blocks from the sound thread until at least 0.3 s is
    // ahead, for up to 200 tries.
    for (int i = 0; i < 200 && player.audioAhead < 0.3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        player.update(0, renderer, audio);
    }
    EXPECT_GE(player.audioAhead, 0.3);
    // The hand-over stops once 0.3 s is ahead, so it overshoots by less than one 960-sample block
    // of about 0.0435 s.
    EXPECT_LT(player.audioAhead, 0.3 + 960.0 / 22050.0);
    player.close(renderer, audio);
    audio.shutdown();
}

// Skipping while the producers wait on full queues wakes and joins them; a second close is harmless.
TEST_F(CutscenePlayerTest, CloseDuringTheFirstFramesJoinsBothThreads) {
    const std::string path = dir.write("long.bik", greyMovie(60, true));
    // Thirty runs, half of them with a 1 ms pause, close at different points in the threads'
    // start-up.
    for (int run = 0; run < 30; ++run) {
        CutscenePlayer player;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(player.open(path, renderer));
        testing::internal::GetCapturedStdout();
        player.update(0, renderer, audio);
        if (run % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        player.close(renderer, audio);
        EXPECT_FALSE(player.videoThread.joinable());
        EXPECT_FALSE(player.audioThread.joinable());
        player.close(renderer, audio);
        // Once closed, update reports nothing playing.
        EXPECT_FALSE(player.update(0.1f, renderer, audio));
    }
    // Destroyed while playing: the destructor joins.
    CutscenePlayer player;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.open(path, renderer));
    testing::internal::GetCapturedStdout();
    player.update(0, renderer, audio);
}

} // namespace
