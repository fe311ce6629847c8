#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace TestSupport {

// A device-independent bitmap as a bitmap resource stores it: the 40-byte info header, the palette
// (blue, green, red, 0 per entry) and the rows, each padded to 4 bytes, bottom row first unless
// top-down (then the height is stored negative).
struct DibPicture {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 8; // 1, 4, 8, 24 or 32
    bool topDown = false;
    std::vector<std::array<uint8_t, 3>> palette; // RGB; written for up to 8 bits per pixel
    // Per pixel, top row first: a palette index, or 0xRRGGBB for 24 and 32 bits per pixel.
    std::vector<uint32_t> pixels;
};

std::vector<uint8_t> writeDib(const DibPicture& picture);

// The RGBA bytes (top row first, alpha 255) that the picture shows.
std::vector<uint8_t> expectedRgba(const DibPicture& picture);

// Two small banners: an 8-bit palette picture and a 24-bit one, each with bands of distinct colours.
DibPicture samplePalettePicture();
DibPicture sampleTrueColourPicture();

} // namespace TestSupport
