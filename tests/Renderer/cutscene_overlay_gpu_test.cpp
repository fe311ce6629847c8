// A cut-scene played through the real renderer's overlay image, checked on the captured screen.

#include "Audio/audio_engine.h"
#include "Game/Sound/cutscene_player.h"
#include "Renderer/vulkan_renderer.h"
#include "gpu_fixture.h"
#include "tests/support/bink_video_writer.h"
#include "tests/support/screen_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace TestSupport;

using GpuTesting::kWindowHeight;
using GpuTesting::kWindowWidth;
constexpr uint32_t kMovieWidth = 32, kMovieHeight = 16;

struct Yuv {
    uint8_t y, cb, cr;
};
struct Rgb {
    uint8_t r, g, b;
};
// Each frame of the movie: a left and a right half, and the colours they convert to (worked out
// by hand from the conversion; none lies near a rounding step).
struct FrameColours {
    Yuv left, right;
    Rgb leftRgb, rightRgb;
};
constexpr FrameColours kFrames[] = {
    {{60, 100, 180}, {180, 160, 80}, {134, 20, 0}, {114, 217, 255}},
    {{120, 128, 128}, {150, 60, 200}, {121, 121, 121}, {255, 124, 19}},
    {{200, 80, 60}, {90, 200, 60}, {106, 255, 117}, {0, 113, 231}},
    {{120, 128, 128}, {150, 60, 200}, {121, 121, 121}, {255, 124, 19}},
};

// A plane of fill blocks whose left half of block columns has one value and right half another.
BinkPlane halvesPlane(int blocksWide, int blocksHigh, uint8_t left, uint8_t right) {
    BinkPlane plane = binkFillPlane(blocksWide * blocksHigh, left);
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = blocksWide / 2; bx < blocksWide; ++bx)
            plane.blocks[size_t(by * blocksWide + bx)].colours = {right};
    return plane;
}

// At 10 frames a second, without sound.
std::vector<uint8_t> halvesMovie() {
    BinkMovie movie;
    movie.width = kMovieWidth;
    movie.height = kMovieHeight;
    movie.rateNumerator = 10;
    const int lumaWide = binkBlocksWide(kMovieWidth, false), lumaHigh = binkBlocksHigh(kMovieHeight, false);
    const int chromaWide = binkBlocksWide(kMovieWidth, true), chromaHigh = binkBlocksHigh(kMovieHeight, true);
    for (const FrameColours& colours : kFrames) {
        const Yuv& l = colours.left;
        const Yuv& r = colours.right;
        BinkVideoPicture picture{{halvesPlane(lumaWide, lumaHigh, l.y, r.y),
                                  halvesPlane(chromaWide, chromaHigh, l.cb, r.cb),
                                  halvesPlane(chromaWide, chromaHigh, l.cr, r.cr)}};
        BinkFrame frame;
        frame.keyFrame = movie.frames.empty();
        frame.video = writeBinkVideoPacket('i', kMovieWidth, kMovieHeight, picture);
        movie.frames.push_back(std::move(frame));
    }
    return writeBinkFile(movie);
}

ColourBox find(const ScreenCapture& capture, const Rgb& colour) {
    return findColour(capture, colour.r, colour.g, colour.b);
}

class CutsceneOverlay : public GpuTesting::RendererTest {
protected:
    ScreenCapture drawAndCapture() {
        frames(empty);
        return lastFrame;
    }

    // The frame fills the window: its left half in one colour, its right half in the other. Each
    // movie pixel covers 10 × 15 window pixels; filtering blends the two colours over half a movie
    // pixel on either side of the edge.
    void expectFrameShown(int frame) {
        const ScreenCapture capture = drawAndCapture();
        ASSERT_TRUE(capture.error.empty()) << capture.error;
        const ColourBox left = find(capture, kFrames[frame].leftRgb);
        const ColourBox right = find(capture, kFrames[frame].rightRgb);
        const uint32_t blended = kWindowWidth / kMovieWidth / 2;
        EXPECT_NEAR(left.width(), kWindowWidth / 2 - blended, 1) << "frame " << frame;
        EXPECT_NEAR(right.width(), kWindowWidth / 2 - blended, 1) << "frame " << frame;
        EXPECT_EQ(right.x1 + 1 - left.x0, kWindowWidth) << "frame " << frame;
        EXPECT_EQ(left.height(), kWindowHeight) << "frame " << frame;
        EXPECT_EQ(right.height(), kWindowHeight) << "frame " << frame;
        EXPECT_EQ(left.y0, right.y0) << "frame " << frame;
    }
    void expectFrameGone(int frame) {
        const ScreenCapture capture = drawAndCapture();
        ASSERT_TRUE(capture.error.empty()) << capture.error;
        EXPECT_EQ(find(capture, kFrames[frame].leftRgb).count, 0u) << "frame " << frame;
        EXPECT_EQ(find(capture, kFrames[frame].rightRgb).count, 0u) << "frame " << frame;
    }

    Audio::AudioEngine audio; // never opened: the movie has no sound
    Renderer::Scene empty;
    TempDir dir;
};

// Frame 0 is on screen once the cut-scene opens; a frame due during playback replaces it; the end
// of playback takes the picture away.
TEST_F(CutsceneOverlay, FramesPlayThroughTheOverlayImage) {
    const std::string path = dir.write("halves.bik", halvesMovie());
    Game::CutscenePlayer player;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.open(path, renderer));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "cutscene: " + path + " 32x16 frames=4 fps=10 audio=no\n");
    expectFrameShown(0);

    ASSERT_TRUE(player.update(0, renderer, audio)); // the decoding threads start
    for (int wait = 0; wait < 2000; ++wait) {
        {
            std::lock_guard lock(player.videoMutex);
            if (player.videoQueue.size() == 3) // frames 1 to 3
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(player.update(0.25f, renderer, audio)); // due 2.5
    EXPECT_EQ(player.framesTaken, 3);
    expectFrameShown(2);
    expectFrameGone(0);

    EXPECT_FALSE(player.update(0.2f, renderer, audio)); // due 4.5: the end
    expectFrameGone(2);
    player.close(renderer, audio);
}

} // namespace
