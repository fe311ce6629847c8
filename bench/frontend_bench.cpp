// The performance overlay's cost per frame beside the text layout it cannot avoid.
#include "Game/FrontEnd/perf_overlay.h"
#include "Game/Render/bitmap_font.h"
#include "Renderer/rgba_image.h"
#include "bench/side_by_side.h"

#include <cctype>
#include <iostream>
#include <streambuf>

namespace {

// A font with a glyph for every byte, on a 256 x 256 texture.
struct BenchFont {
    BenchFont() {
        font.lineHeight = 0.08f;
        for (uint32_t c = 0; c < 256; ++c) {
            font.charMap.push_back(c);
            const float left = static_cast<float>(c % 16) / 16, top = static_cast<float>(c / 16) / 16;
            font.glyphs.push_back({0, 0.06f, left, top, left + 1 / 16.0f, top + 1 / 16.0f});
        }
        image.width = image.height = 256;
        style.font = &font;
        style.image = &image;
        style.measureScale = 0.75f;
    }
    Assets::FontData font;
    Renderer::RgbaImage image;
    Game::BitmapFont style;
};

// A frame at 60 fps with GPU times: the window closes every 30th frame, giving nine lines.
Renderer::RendererStats timedStats() {
    Renderer::RendererStats stats;
    stats.gpuValid = true;
    stats.gpuTotal = 4.25f;
    stats.gpuShadow = 0.5f;
    stats.gpuLampShadow = 0.75f;
    stats.gpuGBuffer = 1.0f;
    stats.gpuLighting = 0.8f;
    stats.gpuForward = 0.6f;
    stats.gpuComposite = 0.6f;
    stats.drawCount = 412;
    stats.lightCount = 24;
    stats.shadowedLampCount = 3;
    return stats;
}

Game::PerfOverlay shownOverlay() {
    Game::PerfOverlay overlay;
    for (int i = 0; i < 30; ++i)
        overlay.build(1.0f / 60, 2.0f, timedStats());
    overlay.enabled = true;
    return overlay;
}

// Takes the overlay's console lines (one per 120 frames here) and keeps nothing.
struct DiscardedOutput : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

void BM_PerfOverlayFrame(benchmark::State& state) {
    DiscardedOutput discarded;
    std::streambuf* err = std::cerr.rdbuf(&discarded);
    BenchFont font;
    Game::PerfOverlay overlay = shownOverlay();
    const Renderer::RendererStats stats = timedStats();
    std::vector<Renderer::UiQuad> quads;
    quads.reserve(1024);
    for (auto _ : state) {
        quads.clear();
        overlay.build(1.0f / 60, 2.0f, stats);
        overlay.draw(quads, font.style);
        benchmark::DoNotOptimize(quads.data());
    }
    std::cerr.rdbuf(err);
    if (overlay.lines.size() != 9)
        state.SkipWithError("the overlay does not show nine lines");
}

void BM_PerfOverlayLinesLayoutAlone(benchmark::State& state) {
    BenchFont font;
    std::vector<std::string> lines = shownOverlay().lines;
    for (std::string& line : lines)
        for (char& c : line)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<Renderer::UiQuad> quads;
    quads.reserve(1024);
    for (auto _ : state) {
        quads.clear();
        for (size_t i = 0; i < lines.size(); ++i)
            font.style.layout(quads, lines[i], 0.015f, 0.015f + 0.036f * static_cast<float>(i), 0.3375f,
                              0.45f, 0xffc8e6c8);
        benchmark::DoNotOptimize(quads.data());
    }
}

BENCHMARK(BM_PerfOverlayFrame);
BENCHMARK(BM_PerfOverlayLinesLayoutAlone);

} // namespace

int main(int argc, char** argv) {
    // The perf overlay: build + draw of a shown overlay per frame beside laying out its lines alone.
    return Bench::runSideBySide(argc, argv, {{"BM_PerfOverlayFrame", "BM_PerfOverlayLinesLayoutAlone"}});
}
