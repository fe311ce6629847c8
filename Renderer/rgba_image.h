#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Renderer {

// A CPU-side RGBA8 picture, rows top to bottom. Every resize takes a new process-unique id (never
// 0, never reused), so an id always names one size and one GPU upload; `revision` counts changes.
struct RgbaImage {
    uint32_t id = 0; // 0 = no image
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t revision = 0;
    std::vector<uint8_t> pixels;

    // False (nothing changed) when a side is 0; else sizes the image, takes a new id and empties the
    // pixels.
    bool setSize(uint32_t newWidth, uint32_t newHeight);
    // False unless the image has an id and the length is width x height x 4.
    bool assignRGBA8(const uint8_t* bytes, size_t length);
    // As above, taking the buffer's storage instead of copying it; `bytes` is left as it was on false.
    bool assignRGBA8(std::vector<uint8_t>&& bytes);
    // RGBA float quadruples to bytes (NaN and <= 0 give 0, >= 1 gives 255, else rounded);
    // false unless the image has an id and count is width x height.
    bool fromFloatRGBA(const float* rgba, size_t count);
    // Back to no image: id 0, no size, pixel storage released.
    void clear();
};

} // namespace Renderer
