/*
 * Keeps an RgbaImage's id, size, pixels and revision consistent. setSize is the only place ids are
 * handed out, and the assign and convert calls accept pixels only for an image that has an id, and
 * only at its exact size.
 */
#include "Renderer/rgba_image.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace Renderer {

namespace {

// Shared by all images. fetch_add returns the value before the increment, so the first id handed
// out is 1 and concurrent calls get distinct ids.
std::atomic<uint32_t> nextImageId{1};

// !(v > 0) is also true for NaN, so NaN maps to 0; 0.5 gives lround(127.5) = 128.
uint8_t toByte(float v) {
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

} // namespace

bool RgbaImage::setSize(uint32_t newWidth, uint32_t newHeight) {
    if (newWidth == 0 || newHeight == 0)
        return false;
    width = newWidth;
    height = newHeight;
    id = nextImageId.fetch_add(1);
    // The old pixels no longer match the size, so they are dropped; the image stays empty until an
    // assign call fills it.
    pixels.clear();
    ++revision;
    return true;
}

bool RgbaImage::assignRGBA8(const uint8_t* bytes, size_t length) {
    if (id == 0 || length != size_t(width) * height * 4)
        return false;
    pixels.assign(bytes, bytes + length);
    ++revision;
    return true;
}

bool RgbaImage::assignRGBA8(std::vector<uint8_t>&& bytes) {
    if (id == 0 || bytes.size() != size_t(width) * height * 4)
        return false;
    pixels = std::move(bytes);
    ++revision;
    return true;
}

bool RgbaImage::fromFloatRGBA(const float* rgba, size_t count) {
    if (id == 0 || count != size_t(width) * height)
        return false;
    pixels.resize(count * 4);
    for (size_t i = 0; i < count * 4; ++i)
        pixels[i] = toByte(rgba[i]);
    ++revision;
    return true;
}

void RgbaImage::clear() {
    id = 0;
    width = 0;
    height = 0;
    // Swapping with an empty vector frees the capacity, which clear() alone would keep.
    std::vector<uint8_t>().swap(pixels);
    ++revision;
}

} // namespace Renderer
