#pragma once

#include <cstdint>

namespace Renderer {

// What the renderer's window is opened with.
struct WindowConfig {
    uint32_t width = 800; // window size in screen units
    uint32_t height = 600;
    bool validation = false; // enable the Khronos validation layer when it is installed
    uint32_t display = 0;    // display id, 0 = the primary display
    bool fullscreen = false;
    float refreshRate = 0.0f; // Hz; only used to pick the fullscreen mode
};

} // namespace Renderer
