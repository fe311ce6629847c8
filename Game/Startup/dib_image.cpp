/*
 * Decodes a bitmap resource that has no file header into top-down RGBA. decodeDib reads either the
 * 12-byte core header or an info header of 40 bytes or more. It then checks the format and that
 * the palette and every row lie inside the buffer, and converts row by row, reversing bottom-up
 * images.
 */
#include "Game/Startup/dib_image.h"

#include "Assets/little_endian.h"

namespace Game {

namespace {

uint32_t readU16(const uint8_t* p) {
    return p[0] | (uint32_t(p[1]) << 8);
}
using Assets::readU32;

constexpr uint32_t kUncompressed = 0; // BI_RGB
constexpr int64_t kMaxSide = 4096;    // keeps the RGBA copy of a hostile header within 64 MiB

} // namespace

std::optional<RgbaPicture> decodeDib(std::span<const uint8_t> dib) {
    if (dib.size() < 4)
        return std::nullopt;
    const uint64_t headerSize = readU32(dib.data());
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = kUncompressed, paletteCount = 0, paletteEntrySize = 4;
    if (headerSize == 12 && dib.size() >= 12) { // the old core header: 16-bit sides, 3-byte palette
        width = readU16(dib.data() + 4);
        height = readU16(dib.data() + 6);
        bits = readU16(dib.data() + 10);
        paletteEntrySize = 3;
    } else if (headerSize >= 40 && headerSize <= dib.size()) {
        // Info-header sides are signed 32-bit values; a negative height marks a top-down image.
        width = static_cast<int32_t>(readU32(dib.data() + 4));
        height = static_cast<int32_t>(readU32(dib.data() + 8));
        bits = readU16(dib.data() + 14);
        compression = readU32(dib.data() + 16);
        paletteCount = readU32(dib.data() + 32);
    } else {
        return std::nullopt;
    }
    if (compression != kUncompressed)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return std::nullopt;
    // Core-header sides are unsigned 16-bit values and never come out negative, so only an info
    // header can describe a top-down image.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return std::nullopt;

    uint64_t paletteEntries = 0;
    if (bits <= 8)
        paletteEntries = (paletteCount == 0 || paletteCount > (1u << bits)) ? (1u << bits) : paletteCount;
    const uint64_t paletteOffset = headerSize;
    // The pixels follow the palette directly, because a resource has no file header giving a pixel
    // offset.
    const uint64_t pixelOffset = paletteOffset + paletteEntries * paletteEntrySize;
    // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes.
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    if (pixelOffset + stride * uint64_t(height) > dib.size())
        return std::nullopt;

    RgbaPicture picture;
    picture.width = static_cast<uint32_t>(width);
    picture.height = static_cast<uint32_t>(height);
    picture.rgba.resize(uint64_t(width) * uint64_t(height) * 4);
    const uint8_t* palette = dib.data() + paletteOffset;
    for (int64_t y = 0; y < height; ++y) {
        const int64_t storedRow = topDown ? y : height - 1 - y;
        const uint8_t* row = dib.data() + pixelOffset + uint64_t(storedRow) * stride;
        uint8_t* out = picture.rgba.data() + uint64_t(y) * uint64_t(width) * 4;
        for (int64_t x = 0; x < width; ++x, out += 4) {
            uint8_t r = 0, g = 0, b = 0;
            if (bits <= 8) {
                const uint64_t bit = uint64_t(x) * bits;
                // Indices are packed from the high bits down: at 4 bits, x = 0 reads the high
                // nibble (shift 4) and x = 1 the low nibble (shift 0).
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index < paletteEntries) {
                    const uint8_t* entry = palette + uint64_t(index) * paletteEntrySize;
                    // Palette entries are stored blue, green, red; the fourth byte of a 4-byte
                    // entry is skipped.
                    b = entry[0];
                    g = entry[1];
                    r = entry[2];
                }
            } else {
                // A 32-bit pixel uses only its first three bytes; alpha is always set to 255
                // below.
                const uint8_t* pixel = row + uint64_t(x) * (bits / 8);
                b = pixel[0];
                g = pixel[1];
                r = pixel[2];
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = 255;
        }
    }
    return picture;
}

} // namespace Game
