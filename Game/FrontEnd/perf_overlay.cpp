/*
 * Performance statistics on screen. build adds every frame to the running window and, once the
 * window holds at least half a second, turns its averages into text lines, may log them, and
 * starts a new window. draw only reads those lines, so what is shown can be up to one window old.
 * The log timer counts the time of closed windows whether or not the overlay is shown, but a line
 * is printed only while it is enabled.
 */
#include "Game/FrontEnd/perf_overlay.h"

#include "Game/Render/bitmap_font.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <iostream>

namespace Game {

namespace {

constexpr float kWindowSeconds = 0.5f;
constexpr float kLogSeconds = 2.0f;
constexpr float kTextScale = 0.45f;
constexpr const char* kPassNames[6] = {"sun shadows", "lamp shadows", "g-buffer",
                                       "lighting",    "forward",      "composite"};

// One line formatted into 160 bytes, as the base game does.
std::string line(const char* format, ...) {
    char buffer[160];
    va_list arguments;
    va_start(arguments, format);
    // Longer output is cut at 159 characters and still ends in a terminator.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

} // namespace

void PerfOverlay::build(float frameSeconds, float cpuMs, const Renderer::RendererStats& stats) {
    Window& w = window;
    w.frames += 1;
    w.worstFrame = std::max(frameSeconds, w.worstFrame);
    w.frameSeconds += frameSeconds;
    w.cpuMs += cpuMs;
    // GPU sums take only frames with valid timings and are averaged over gpuFrames, not over all
    // frames.
    if (stats.gpuValid) {
        // Same order as kPassNames.
        const float passes[6] = {stats.gpuShadow,   stats.gpuLampShadow, stats.gpuGBuffer,
                                 stats.gpuLighting, stats.gpuForward,    stats.gpuComposite};
        w.gpuMs += stats.gpuTotal;
        for (size_t i = 0; i < w.passMs.size(); ++i)
            w.passMs[i] += passes[i];
        w.gpuFrames += 1;
    }
    // The window closes once its time reaches 0.5 s; at 60 fps that is after 30 frames.
    if (!(w.frameSeconds >= kWindowSeconds))
        return;

    const auto frames = static_cast<float>(w.frames);
    lines.clear();
    // Example: 30 frames in 0.5 s give FPS 60 and a frame time of 16.67 ms.
    lines.push_back(line("FPS %.0f  frame %.2f ms (worst %.1f)", double(frames / w.frameSeconds),
                         double(w.frameSeconds * 1000 / frames), double(w.worstFrame * 1000)));
    if (w.gpuFrames > 0) {
        const auto gpuFrames = static_cast<float>(w.gpuFrames);
        lines.push_back(
            line("CPU %.2f ms  GPU %.2f ms", double(w.cpuMs / frames), double(w.gpuMs / gpuFrames)));
        for (size_t i = 0; i < w.passMs.size(); ++i)
            lines.push_back(line("  %s %.2f", kPassNames[i], double(w.passMs[i] / gpuFrames)));
    } else {
        lines.push_back(line("CPU %.2f ms  GPU n/a", double(w.cpuMs / frames)));
    }
    // The counts come from the last frame of the window and are not averaged.
    lines.push_back(
        line("draws %u  lights %u  shadowed %u", stats.drawCount, stats.lightCount, stats.shadowedLampCount));

    // Example: four windows of about 0.5 s each bring this to 2 s, and the fourth one logs.
    logSeconds += w.frameSeconds;
    if (enabled && logSeconds >= kLogSeconds) {
        std::string text = "perf:";
        for (const std::string& shown : lines)
            text += " | " + shown;
        std::cerr << text << "\n";
        logSeconds = 0;
    }
    // Starts an empty window for the next frames.
    window = Window{};
}

void PerfOverlay::draw(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style) const {
    if (!enabled || lines.empty() || !style.font || !style.image)
        return;
    // Widths are measured on the upper-cased text because that is what gets laid out.
    std::vector<std::string>& shown = upperCaseLines;
    shown.resize(lines.size());
    float widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        shown[i].assign(lines[i]);
        for (char& c : shown[i])
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        widest = std::max(widest, style.measure(shown[i], kTextScale));
    }
    const float rowHeight = style.font->lineHeight * kTextScale;
    Renderer::UiQuad panel;
    // The panel rect is left, top, right, bottom; its right edge lies 0.006 past the widest line,
    // which starts at x = 0.015.
    panel.rect = {0.009f, 0.011f, widest + 0.021f, static_cast<float>(shown.size()) * rowHeight + 0.019f};
    panel.uvRect = {0, 0, 1, 1};
    panel.colour = 0xaa000000;
    quads.push_back(panel);
    for (size_t i = 0; i < shown.size(); ++i)
        style.layout(quads, shown[i], 0.015f, 0.015f + static_cast<float>(i) * rowHeight,
                     style.measureScale * kTextScale, kTextScale, 0xffc8e6c8);
}

} // namespace Game
