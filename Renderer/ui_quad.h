#pragma once

// STAND-IN for one screen quad of the frame's draw list.
namespace Renderer {

struct UiQuad {
    float x = 0, y = 0, w = 0, h = 0;
};

} // namespace Renderer
