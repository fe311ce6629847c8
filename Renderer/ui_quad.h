#pragma once

#include <array>
#include <cstdint>

namespace Renderer {

struct RgbaImage;

// A UiQuad colour of its four channels.
constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// Whether two UiQuad colours differ at most in alpha.
constexpr bool sameRgb(uint32_t a, uint32_t b) {
    return (a & 0x00ffffffu) == (b & 0x00ffffffu);
}

// One screen quad of the frame's UI list. Screen units run from 0 to 1 across the screen.
struct UiQuad {
    std::array<float, 4> rect{};        // x0, y0, x1, y1
    std::array<float, 4> uvRect{};      // u, v at (x0, y0), then u, v at (x1, y1)
    uint32_t colour = 0;                // RGBA8, R in the lowest byte
    const RgbaImage* texture = nullptr; // not owned; null = white
    uint8_t blend = 0;                  // 1 = additive, anything else = alpha
    uint8_t hasCorners = 0;             // 1 = the corner arrays replace rect and uvRect
    std::array<float, 4> cornerX{};     // corner k is (cornerX[k], cornerY[k], cornerU[k], cornerV[k])
    std::array<float, 4> cornerY{};
    std::array<float, 4> cornerU{};
    std::array<float, 4> cornerV{};
};

} // namespace Renderer
