/*
 * Builds bitmap-resource bytes from a DibPicture, the RGBA a decoder should show for it, and two
 * sample pictures. writeDib writes the info header, the palette for indexed depths and the rows in
 * stored order. expectedRgba walks the same pixels top row first, so a test can decode writeDib's
 * output and compare it with expectedRgba.
 */
#include "tests/support/dib_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport {

std::vector<uint8_t> writeDib(const DibPicture& p) {
    // Row bytes are rounded up to a multiple of four. For the 90-pixel 8-bit sample this gives
    // (720 + 31) / 32 * 4 = 92; for the 7-pixel 24-bit one, (168 + 31) / 32 * 4 = 24.
    const uint32_t stride = (uint32_t(p.width) * p.bitsPerPixel + 31) / 32 * 4;
    const bool indexed = p.bitsPerPixel <= 8;
    ByteWriter w;
    // Header size, width, signed height, one plane and the depth come first. Then come compression
    // 0, image byte size and the two resolution fields.
    w.u32(40).i32(p.width).i32(p.topDown ? -p.height : p.height).u16(1).u16(p.bitsPerPixel);
    w.u32(0).u32(stride * uint32_t(p.height)).u32(2835).u32(2835);
    // The colours-used field is the palette size for indexed pictures and 0 otherwise; the
    // important-colours field is 0.
    w.u32(indexed ? uint32_t(p.palette.size()) : 0).u32(0);
    if (indexed)
        for (const auto& rgb : p.palette)
            w.u8(rgb[2]).u8(rgb[1]).u8(rgb[0]).u8(0);
    for (int32_t stored = 0; stored < p.height; ++stored) {
        // Bottom-up pictures store the last picture row first, so stored row 0 reads y = height -
        // 1.
        const int32_t y = p.topDown ? stored : p.height - 1 - stored;
        std::vector<uint8_t> row(stride, 0);
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t v = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
            if (indexed) {
                const uint32_t bit = uint32_t(x) * p.bitsPerPixel;
                // Indices are packed from the high bits of each byte. At 4 bits, x = 3 starts at
                // bit 12: byte 1, shifted by 8 - 4 - 4 = 0, so it lands in the low nibble.
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - p.bitsPerPixel - bit % 8));
            } else {
                // Pixels take 3 bytes at 24 bits and 4 at 32 bits; only the first three are set,
                // so a 32-bit pixel's fourth byte stays 0.
                uint8_t* out = &row[size_t(x) * (p.bitsPerPixel / 8)];
                out[0] = uint8_t(v);       // blue
                out[1] = uint8_t(v >> 8);  // green
                out[2] = uint8_t(v >> 16); // red
            }
        }
        w.bytes(row);
    }
    return w.take();
}

std::vector<uint8_t> expectedRgba(const DibPicture& p) {
    std::vector<uint8_t> rgba;
    for (uint32_t v : p.pixels) {
        if (p.bitsPerPixel <= 8) {
            // at() throws for an index outside the palette.
            const auto& rgb = p.palette.at(v);
            rgba.insert(rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
        } else {
            rgba.insert(rgba.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255});
        }
    }
    return rgba;
}

DibPicture samplePalettePicture() {
    // 90 x 30: three vertical bands (magenta, yellow, teal); width not a multiple of 4.
    DibPicture p;
    p.width = 90;
    p.height = 30;
    p.bitsPerPixel = 8;
    p.palette = {{0, 0, 0}, {250, 0, 250}, {250, 250, 0}, {0, 130, 130}};
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            p.pixels.push_back(1 + uint32_t(x / 30));
    return p;
}

DibPicture sampleTrueColourPicture() {
    // 7 x 5: a top row of orange, the rest a gradient; 21-byte rows padded to 24.
    DibPicture p;
    p.width = 7;
    p.height = 5;
    p.bitsPerPixel = 24;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            p.pixels.push_back(y == 0 ? 0xFF8000u
                                      : (uint32_t(x * 30) << 16) | (uint32_t(y * 40) << 8) | 0x20u);
    return p;
}

} // namespace TestSupport
