#pragma once

#include <cstdint>

namespace TestSupport {

// A colour packed as the renderer's images and quads hold it: red in the low byte, alpha in the high one.
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | g << 8 | b << 16 | a << 24;
}

} // namespace TestSupport
