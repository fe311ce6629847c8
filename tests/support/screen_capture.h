#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// The X display's root window as RGB bytes, row by row (empty on failure, with the reason in `error`).
struct ScreenCapture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
    std::string error;
};

// Captures the root window with ImageMagick's import.
ScreenCapture captureScreen();

// Reads a binary PPM of 8-bit samples, such as the frames the engine captures (TAVOMIRE_CAPTURE).
ScreenCapture readPpm(const std::string& path);

// The bounding box of the pixels within `tolerance` of a colour and how many there are.
struct ColourBox {
    uint32_t count = 0;
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; // inclusive; meaningless when count is 0
    uint32_t width() const { return count ? x1 - x0 + 1 : 0; }
    uint32_t height() const { return count ? y1 - y0 + 1 : 0; }
};
ColourBox findColour(const ScreenCapture& capture, uint8_t r, uint8_t g, uint8_t b, int tolerance = 2);

// One pixel's red, green and blue.
using Rgb = std::array<int, 3>;
// The pixel at a fraction of the picture's width and height; (-1, -1, -1) outside it.
Rgb pixelAt(const ScreenCapture& picture, float fx, float fy);
// Each channel within `tolerance` of the expected one.
bool nearColour(const Rgb& seen, const Rgb& expected, int tolerance = 3);
// "(r, g, b)", for failure messages.
std::string colourText(const Rgb& colour);

// A plainly red pixel of RGB bytes.
inline bool isRed(const uint8_t* p) {
    return p[0] >= 60 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
}

} // namespace TestSupport
