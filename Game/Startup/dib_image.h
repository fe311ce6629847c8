#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Game {

// A picture as RGBA bytes, row by row from the top.
struct RgbaPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// A device-independent bitmap as stored in a bitmap resource (info header, palette, pixels; no
// file header): uncompressed 1, 4, 8, 24 or 32 bits per pixel, bottom-up or top-down. No value
// for other kinds or when the pixels the header describes are not all there. Palette indices past
// the palette give black; every pixel is opaque.
std::optional<RgbaPicture> decodeDib(std::span<const uint8_t> dib);

} // namespace Game
