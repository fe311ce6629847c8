#pragma once

#include "Renderer/ui_quad.h"
#include "Renderer/vulkan_renderer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The frame rate, frame and CPU times and the GPU time of each render pass, gathered over windows of
// at least half a second of frames; shown as a few lines at the top left and, while shown, logged
// every two seconds.
namespace Game {

struct BitmapFont;

struct PerfOverlay {
    // Sums of the frames since the last window closed.
    struct Window {
        float frameSeconds = 0;
        float cpuMs = 0;
        float gpuMs = 0;
        float worstFrame = 0; // seconds
        int32_t frames = 0;
        int32_t gpuFrames = 0;
        std::array<float, 6> passMs{};
    };

    // Adds one frame: its time since the previous frame began, its CPU time and the renderer's
    // statistics after it. Runs whether or not the overlay is shown.
    void build(float frameSeconds, float cpuMs, const Renderer::RendererStats& stats);
    // The last window's lines in a dark panel; nothing while hidden, before the first window or
    // without a font and its texture.
    void draw(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style) const;

    bool enabled = false;
    Window window;
    float logSeconds = 0; // frame time of the closed windows since the last log line
    std::vector<std::string> lines;

private:
    // The drawn copies of the lines; kept so that each frame reuses their storage.
    mutable std::vector<std::string> upperCaseLines;
};

} // namespace Game
