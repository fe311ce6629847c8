/*
 * Obtains screen pictures as RGB bytes and inspects them. captureScreen has ImageMagick's import
 * write the root window as a PPM into a temporary folder, then hands that file to readPpm. readPpm
 * parses the P6 header and the pixel bytes, and reports failures in ScreenCapture::error instead
 * of throwing. findColour and pixelAt then index rgb at (y * width + x) * 3, three bytes per
 * pixel.
 */
#include "tests/support/screen_capture.h"

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace TestSupport {

ScreenCapture captureScreen() {
    // The TempDir and the PPM inside it are removed when this function returns, after readPpm has
    // finished reading the file.
    TempDir dir;
    const std::string path = (dir.path() / "screen.ppm").string();
    ProcessResult result = runProcess("/usr/bin/import", {"-window", "root", "-depth", "8", "ppm:" + path});
    if (result.exitCode != 0) {
        ScreenCapture capture;
        capture.error = "import failed: " + result.err;
        return capture;
    }
    return readPpm(path);
}

ScreenCapture readPpm(const std::string& path) {
    ScreenCapture capture;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        capture.error = "cannot open " + path;
        return capture;
    }
    std::string magic;
    uint32_t maxValue = 0;
    in >> magic >> capture.width >> capture.height >> maxValue;
    in.get(); // the one whitespace byte after the header
    // Width and height are capped before the buffer is sized, which limits it to 16384 × 16384 × 3
    // bytes. The stream check also rejects header fields that are not numbers.
    constexpr uint32_t kLargest = 16384;
    if (!in || magic != "P6" || maxValue != 255 || capture.width > kLargest || capture.height > kLargest) {
        capture.error = "unexpected picture header in " + path;
        // The dimensions are reset so that a rejected picture reports no pixels to loop over.
        capture.width = capture.height = 0;
        return capture;
    }
    const size_t size = static_cast<size_t>(capture.width) * capture.height * 3;
    capture.rgb.resize(size);
    in.read(reinterpret_cast<char*>(capture.rgb.data()), static_cast<std::streamsize>(size));
    // gcount is checked because a file cut short after its header would otherwise leave zeroed
    // pixels that look real.
    if (static_cast<size_t>(in.gcount()) != size) {
        capture.error = "short picture " + path;
        capture.rgb.clear();
    }
    return capture;
}

ColourBox findColour(const ScreenCapture& capture, uint8_t r, uint8_t g, uint8_t b, int tolerance) {
    ColourBox box;
    for (uint32_t y = 0; y < capture.height; ++y)
        for (uint32_t x = 0; x < capture.width; ++x) {
            const uint8_t* p = &capture.rgb[(static_cast<size_t>(y) * capture.width + x) * 3];
            if (std::abs(p[0] - r) > tolerance || std::abs(p[1] - g) > tolerance ||
                std::abs(p[2] - b) > tolerance)
                continue;
            // The first match seeds all four corners, because otherwise the default zeros would
            // pull x0 and y0 to the origin.
            if (box.count == 0) {
                box.x0 = box.x1 = x;
                box.y0 = box.y1 = y;
            }
            box.x0 = std::min(box.x0, x);
            box.x1 = std::max(box.x1, x);
            box.y0 = std::min(box.y0, y);
            box.y1 = std::max(box.y1, y);
            ++box.count;
        }
    return box;
}

Rgb pixelAt(const ScreenCapture& picture, float fx, float fy) {
    // Fractions are truncated, so 0.5 of a 640-wide picture is column 320, and fx = 1.0 lands on
    // width and is reported as outside.
    const auto x = static_cast<uint32_t>(fx * static_cast<float>(picture.width));
    const auto y = static_cast<uint32_t>(fy * static_cast<float>(picture.height));
    if (x >= picture.width || y >= picture.height)
        return Rgb{-1, -1, -1};
    const uint8_t* p = &picture.rgb[(size_t(y) * picture.width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

bool nearColour(const Rgb& seen, const Rgb& expected, int tolerance) {
    for (size_t k = 0; k < 3; ++k)
        if (std::abs(seen[k] - expected[k]) > tolerance)
            return false;
    return true;
}

std::string colourText(const Rgb& colour) {
    return "(" + std::to_string(colour[0]) + ", " + std::to_string(colour[1]) + ", " +
           std::to_string(colour[2]) + ")";
}

} // namespace TestSupport
