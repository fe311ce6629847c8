#include "Assets/bink_audio.h"
#include "Audio/audio_engine.h"
#include "Game/Sound/cutscene_player.h"
#include "Renderer/overlay_screen.h"
#include "Renderer/rgba_image.h"
#include "tests/support/bink_video_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace TestSupport;

// Remembers which picture is on screen, as the renderer's overlay would show it.
struct HeadlessScreen : Renderer::OverlayScreen {
    void setOverlayImage(const Renderer::RgbaImage& image) override { shown = image.id; }
    void clearOverlayImage() override { shown = 0; }
    uint32_t shown = 0;
};

// 48 frames of 16 × 16 grey with a block of sound each: more frames than either queue holds, so
// both decoding threads come to wait on a full queue.
std::vector<uint8_t> smallMovieWithSound() {
    BinkMovie movie;
    movie.width = 16;
    movie.height = 16;
    // The lowest rates have the shortest blocks (512 samples), the cheapest to decode.
    constexpr uint16_t kRate = 8000;
    movie.tracks = {BinkTrack{kRate, Assets::BinkAudioDecoder::kDctFlag, 0, 0}};
    Assets::BinkAudioDecoder layout;
    layout.init(kRate, Assets::BinkAudioDecoder::kDctFlag);
    for (int f = 0; f < 48; ++f) {
        BinkVideoPicture picture{
            {binkFillPlane(4, uint8_t(40 + 3 * f)), binkFillPlane(1, 128), binkFillPlane(1, 128)}};
        BinkFrame frame;
        frame.keyFrame = f == 0;
        frame.video = writeBinkVideoPacket('i', 16, 16, picture);
        const BinkAudioChannel sound =
            constantBinkAudioChannel(100.0 + f, uint32_t(layout.frameLength), uint32_t(layout.bandCount));
        frame.audio = {writeBinkAudioPacket({{sound}}, uint32_t(layout.blockSamples))};
        movie.frames.push_back(std::move(frame));
    }
    return writeBinkFile(movie);
}

// Ends the program with a message when the runs stop making progress: a join that never returns
// would otherwise hold the test until the suite's timeout.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread([this, limit] {
              int seen = -1;
              auto since = std::chrono::steady_clock::now();
              while (!done) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
                  const int now = run.load();
                  if (now != seen) {
                      seen = now;
                      since = std::chrono::steady_clock::now();
                  } else if (std::chrono::steady_clock::now() - since > limit) {
                      std::fprintf(stderr, "run %d did not finish: a decoding thread was never joined\n",
                                   now);
                      std::_Exit(1);
                  }
              }
          }) {}
    ~Watchdog() {
        done = true;
        thread.join();
    }
    std::atomic<int> run{0};

private:
    std::atomic<bool> done{false};
    std::thread thread;
};

} // namespace

// Waits until a decoding thread has filled its queue and is about to block on it.
template <typename Queue> void waitUntilFull(std::mutex& mutex, const Queue& queue, size_t limit) {
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (queue.size() == limit)
                return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// Skip (`close`) at different moments of the first frames: while both threads decode, after they
// were given a moment, right after a frame was taken off a full queue (the video thread is waking
// to refill it) and after a few frames of play; now and then with the sound thread waiting on a
// full queue. Every close joins both threads and takes the picture off the screen.
TEST(CutscenePlayerThreads, SkipDuringTheFirstFramesAlwaysJoinsBothThreads) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    TempDir dir;
    const std::string path = dir.write("skip.bik", smallMovieWithSound());
    Audio::AudioEngine audio;
    ASSERT_TRUE(audio.init().ok());
    HeadlessScreen screen;
    std::ostringstream log; // the open line of every run
    struct Restore {
        std::streambuf* standardOutput;
        ~Restore() { std::cout.rdbuf(standardOutput); }
    } restore{std::cout.rdbuf(log.rdbuf())};
    Watchdog watchdog(std::chrono::seconds(20));

    using Game::CutscenePlayer;
    for (int run = 0; run < 1000; ++run) {
        watchdog.run = run;
        log.str({});
        CutscenePlayer player;
        ASSERT_TRUE(player.open(path, screen)) << "run " << run;
        ASSERT_EQ(screen.shown, player.frameImage.id);
        ASSERT_TRUE(player.hasAudio);
        ASSERT_TRUE(player.update(0, screen, audio));
        switch (run % 20 == 19 ? 4 : run % 4) {
        case 0:
            break;
        case 1:
            for (int i = 0; i < run % 16; ++i)
                std::this_thread::yield();
            break;
        case 2:
            waitUntilFull(player.videoMutex, player.videoQueue, CutscenePlayer::kMaxQueuedFrames);
            ASSERT_TRUE(player.update(1.0f / 30, screen, audio));
            break;
        case 3:
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(player.update(1.0f / 30, screen, audio));
            break;
        case 4:
            waitUntilFull(player.audioMutex, player.audioQueue, CutscenePlayer::kMaxQueuedBlocks);
            break;
        }
        player.close(screen, audio);
        ASSERT_FALSE(player.videoThread.joinable()) << "run " << run;
        ASSERT_FALSE(player.audioThread.joinable()) << "run " << run;
        ASSERT_EQ(screen.shown, 0u) << "run " << run;
        ASSERT_FALSE(player.update(0.1f, screen, audio));
    }
    audio.shutdown();
}
