/*
 * Tests PerfOverlay, which collects frame times, a CPU time and renderer counts into windows of at
 * least half a second and turns each closed window into text lines. While enabled, it also logs
 * these lines to stderr and draws them in upper case on a dark panel. The helpers feed frames
 * through build(seconds, CPU ms, stats), using either counts() or timed() for the stats, and
 * capture stderr around a step.
 */
#include "Game/FrontEnd/perf_overlay.h"
#include "Game/Render/bitmap_font.h"
#include "Renderer/rgba_image.h"
#include "tests/support/log_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Game::PerfOverlay;
using testing::ElementsAre;

// Thirty such frames make the half-second window.
constexpr float kFrame = 1.0f / 60.0f;

// Counts only: gpuValid stays unset, so the CPU line ends "GPU n/a".
Renderer::RendererStats counts() {
    Renderer::RendererStats stats;
    stats.drawCount = 5;
    stats.lightCount = 2;
    stats.shadowedLampCount = 1;
    return stats;
}

// Valid GPU timings: a total of 4 plus one value per pass, each shown with two decimals.
Renderer::RendererStats timed() {
    Renderer::RendererStats stats = counts();
    stats.gpuValid = true;
    stats.gpuTotal = 4;
    stats.gpuShadow = 0.5f;
    stats.gpuLampShadow = 1;
    stats.gpuGBuffer = 1.5f;
    stats.gpuLighting = 2;
    stats.gpuForward = 2.5f;
    stats.gpuComposite = 3;
    return stats;
}

std::string logOf(const std::function<void()>& step) {
    testing::internal::CaptureStderr();
    step();
    return testing::internal::GetCapturedStderr();
}

// Every frame reports a CPU time of 2.0, shown as "CPU 2.00 ms".
void frames(PerfOverlay& overlay, int count, float seconds = kFrame) {
    for (int i = 0; i < count; ++i)
        overlay.build(seconds, 2.0f, counts());
}

TEST(PerfOverlay, WindowsOfHalfASecond) {
    PerfOverlay overlay;
    // 29 frames come to 0.483 s, short of the window, so nothing is formatted until the 30th
    // frame.
    frames(overlay, 29);
    EXPECT_TRUE(overlay.lines.empty());
    frames(overlay, 1);
    EXPECT_THAT(overlay.lines, ElementsAre("FPS 60  frame 16.67 ms (worst 16.7)", "CPU 2.00 ms  GPU n/a",
                                           "draws 5  lights 2  shadowed 1"));
    EXPECT_EQ(overlay.window.frames, 0) << "a closed window starts again from zero";

    // One slow frame raises the worst value and the mean; the lines hold until the window closes.
    frames(overlay, 9);
    // A 0.05 s frame inside the next window. The old lines still show until this window reaches
    // half a second.
    frames(overlay, 1, 0.05f);
    EXPECT_EQ(overlay.lines[0], "FPS 60  frame 16.67 ms (worst 16.7)");
    frames(overlay, 19);
    // The worst value becomes 50.0 ms, and the longer mean drops the FPS below 60.
    EXPECT_THAT(overlay.lines[0], testing::EndsWith("(worst 50.0)"));
    EXPECT_THAT(overlay.lines[0], testing::Not(testing::StartsWith("FPS 60 ")));

    // A single frame of 0.7 s closes a window by itself.
    PerfOverlay slow;
    // One 0.7 s frame fills a window by itself and reads as FPS 1.
    frames(slow, 1, 0.7f);
    EXPECT_EQ(slow.lines[0], "FPS 1  frame 700.00 ms (worst 700.0)");
}

// Alternates untimed and timed frames. The GPU mean covers only the 15 valid frames, giving 4.00;
// the untimed 100s would have raised it.
TEST(PerfOverlay, GpuMeansOverTheTimedFramesOnly) {
    PerfOverlay overlay;
    Renderer::RendererStats untimed = counts();
    untimed.gpuTotal = 100; // not valid: never counted
    untimed.gpuComposite = 100;
    for (int i = 0; i < 30; ++i)
        overlay.build(kFrame, 2.0f, i % 2 ? timed() : untimed);
    EXPECT_THAT(overlay.lines,
                ElementsAre("FPS 60  frame 16.67 ms (worst 16.7)", "CPU 2.00 ms  GPU 4.00 ms",
                            "  sun shadows 0.50", "  lamp shadows 1.00", "  g-buffer 1.50", "  lighting 2.00",
                            "  forward 2.50", "  composite 3.00", "draws 5  lights 2  shadowed 1"));
}

// Nothing is logged while hidden. After enabling, the first closed window logs at once, the next
// three windows (1.5 s) stay silent, and the fourth logs again, with its lines joined by " | ".
TEST(PerfOverlay, LogsEveryTwoSecondsWhileShown) {
    PerfOverlay overlay;
    EXPECT_EQ(logOf([&] { frames(overlay, 6 * 30); }), "") << "hidden for three seconds";
    overlay.enabled = true;
    EXPECT_EQ(logOf([&] { frames(overlay, 30); }), "perf: | FPS 60  frame 16.67 ms (worst 16.7) | CPU 2.00 "
                                                   "ms  GPU n/a | draws 5  lights 2  shadowed 1\n")
        << "the first window after showing logs at once";
    EXPECT_EQ(logOf([&] { frames(overlay, 3 * 30); }), "");
    const std::string log = logOf([&] { frames(overlay, 30); });
    EXPECT_EQ(TestSupport::countOf(log, "perf: | FPS 60"), 1u) << log;
    EXPECT_EQ(logOf([&] { frames(overlay, 3 * 30); }), "");
}

// A font whose every byte has its own glyph (lower case too), 0.01 wide at scale 1, line height 0.08;
// a glyph's texture column is its byte.
struct ByteFont {
    // Maps each byte to itself. Each glyph is 0.01 wide, and its texture column c/256 to (c+1)/256
    // lets the test read the character back.
    ByteFont() {
        font.lineHeight = 0.08f;
        for (uint32_t c = 0; c < 256; ++c) {
            font.charMap.push_back(c);
            font.glyphs.push_back({0, 0.01f, c / 256.0f, 0, (c + 1) / 256.0f, 1});
        }
        image.width = 256;
        image.height = 4;
        style.font = &font;
        style.image = &image;
        style.measureScale = 0.75f;
    }
    Assets::FontData font;
    Renderer::RgbaImage image;
    Game::BitmapFont style;
};

TEST(PerfOverlay, DrawsTheLinesInUpperCaseOnAPanel) {
    PerfOverlay overlay;
    ByteFont byteFont;
    std::vector<Renderer::UiQuad> quads;
    overlay.enabled = true;
    logOf([&] { frames(overlay, 29); });
    overlay.draw(quads, byteFont.style);
    EXPECT_TRUE(quads.empty()) << "nothing before the first window";

    logOf([&] { frames(overlay, 1); });
    overlay.draw(quads, byteFont.style);
    ASSERT_FALSE(quads.empty());
    const Renderer::UiQuad& panel = quads[0];
    // 35 glyphs × 0.01 × 0.45 × 0.75 = 0.118125 wide; the panel starts at 0.009 and reaches 0.006
    // past this text's 0.015 start.
    const float widest = 35 * 0.01f * 0.45f * 0.75f; // "FPS 60  FRAME 16.67 MS (WORST 16.7)"
    EXPECT_EQ(panel.texture, nullptr);
    EXPECT_EQ(panel.colour, 0xaa000000u);
    EXPECT_FLOAT_EQ(panel.rect[0], 0.009f);
    EXPECT_FLOAT_EQ(panel.rect[1], 0.011f);
    EXPECT_NEAR(panel.rect[2], widest + 0.021f, 1e-6f);
    EXPECT_NEAR(panel.rect[3], 0.127f, 1e-6f);

    std::vector<std::string> lines(3);
    for (size_t i = 1; i < quads.size(); ++i) {
        const Renderer::UiQuad& q = quads[i];
        // Lines are 0.08 × 0.45 = 0.036 apart from y 0.015, so rounding recovers each quad's line
        // index.
        const int line = static_cast<int>(std::lround((q.rect[1] - 0.015f) / 0.036f));
        ASSERT_GE(line, 0);
        ASSERT_LT(line, 3);
        EXPECT_NEAR(q.rect[1], 0.015f + 0.036f * static_cast<float>(line), 1e-6f);
        EXPECT_EQ(q.colour, 0xffc8e6c8u);
        // A glyph quad is its texels over 512 times the scale: one column of the 256-wide image
        // across at 0.3375 (0.45 × 0.75), and four texels down at 0.45.
        EXPECT_NEAR(q.rect[2] - q.rect[0], 256 / 512.0f / 256 * 0.3375f, 1e-6f) << "horizontal scale 0.3375";
        EXPECT_NEAR(q.rect[3] - q.rect[1], 4 / 512.0f * 0.45f, 1e-6f);
        // Rebuilds the drawn character from its texture column: u × 256.
        lines[size_t(line)] += static_cast<char>(std::lround(q.uvRect[0] * 256));
    }
    // Spaces draw no quads, so the comparisons have no spaces.
    EXPECT_THAT(lines,
                ElementsAre("FPS60FRAME16.67MS(WORST16.7)", "CPU2.00MSGPUN/A", "DRAWS5LIGHTS2SHADOWED1"));
    EXPECT_NEAR(quads[1].rect[0], 0.015f, 1e-6f);
    EXPECT_EQ(overlay.lines[1], "CPU 2.00 ms  GPU n/a") << "the lines themselves keep their case";

    struct Case {
        bool enabled;
        bool font, image;
    };
    // Each case must draw nothing: a disabled overlay, a missing font, or a missing image.
    for (const Case& c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        Game::BitmapFont style = byteFont.style;
        if (!c.font)
            style.font = nullptr;
        if (!c.image)
            style.image = nullptr;
        overlay.enabled = c.enabled;
        quads.clear();
        overlay.draw(quads, style);
        EXPECT_TRUE(quads.empty());
    }
}

} // namespace
