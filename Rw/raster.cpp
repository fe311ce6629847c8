/*
 * Turns a raster's base mip level into top-to-bottom RGBA8 pixels. decodeBaseLevel splits the
 * work: block-compressed levels go to decodeDxt, which decodes each 4x4 block with
 * decodeColourBlock and, for DXT3 and DXT5, an alpha helper, then clips the block into the image.
 * Other levels are cut into rows whose stride is the level size divided by the height, checked
 * against rowBytes, and each row is converted by decodeRow. Direct-colour sources store blue first
 * and are swapped to red first, while palette entries are copied as stored.
 */
#include "Rw/raster.h"

#include <algorithm>
#include <cstring>

namespace Rw {

namespace {

// Widens a 5-bit channel to 8 bits by repeating its top bits: 31 gives 248 + 7 = 255, 16 gives 128
// + 4 = 132, and 0 stays 0.
uint8_t expand5(uint32_t v) {
    return static_cast<uint8_t>(v * 8 + v / 4);
}
// The same for 6 bits: 63 gives 252 + 3 = 255.
uint8_t expand6(uint32_t v) {
    return static_cast<uint8_t>(v * 4 + v / 16);
}

void putPalette(const std::vector<uint8_t>& palette, uint32_t index, uint8_t* out) {
    // Indices beyond the stored palette leave the pixel zero.
    if (static_cast<size_t>(index) * 4 + 4 <= palette.size())
        std::memcpy(out, palette.data() + index * 4, 4);
}

// Bytes one source row needs, or 0 for a format this decoder does not know.
size_t rowBytes(uint32_t format, size_t width, size_t stride) {
    // Palette bits are tested before the pixel-format nibble, so a paletted raster is sized by its
    // indices whatever its pixel-format bits say.
    if (format & kFormatPal8)
        return width;
    // Four-bit indices are packed two to a byte only when a row holds fewer bytes than pixels:
    // width 5 with stride 3 needs (5 + 1) / 2 = 3 bytes, while stride 5 or more means one index
    // per byte.
    if (format & kFormatPal4)
        return stride < width ? (width + 1) / 2 : width;
    switch (format & kPixelFormatMask) {
    case kFormat8888:
        return width * 4;
    case kFormat888:
        // 24-bit pixels are packed three bytes each unless the row has room for four: a 16-pixel
        // row in a 48-byte stride reads 3-byte pixels and in a 64-byte stride 4-byte ones, the
        // same step decodeRow picks.
        return stride < width * 4 ? width * 3 : width * 4;
    case kFormat1555:
    case kFormat565:
    case kFormat555:
    case kFormat4444:
        return width * 2;
    case kFormatLum8:
        return width;
    default:
        return 0;
    }
}

void decodeRow(uint32_t format, const std::vector<uint8_t>& palette, const uint8_t* src, size_t width,
               size_t stride, uint8_t* out) {
    // decodeBaseLevel zeroes the output first, so a paletted row with no palette, or an index past
    // the palette's end, stays transparent black.
    if (format & kFormatPal8) {
        if (!palette.empty())
            for (size_t x = 0; x < width; ++x)
                putPalette(palette, src[x], out + x * 4);
        return;
    }
    if (format & kFormatPal4) {
        if (palette.empty())
            return;
        bool packed = stride < width;
        for (size_t x = 0; x < width; ++x) {
            // Packed indices take the high nibble for even x and the low nibble for odd x: byte
            // 0x3A gives index 3 for pixel 0 and 10 for pixel 1.
            uint32_t index = packed ? (x % 2 == 0 ? src[x / 2] >> 4 : src[x / 2] & 0xF) : src[x];
            putPalette(palette, index, out + x * 4);
        }
        return;
    }
    switch (format & kPixelFormatMask) {
    case kFormat8888:
        // Source order is blue, green, red, alpha; the output swaps the first and third bytes.
        for (size_t x = 0; x < width; ++x, src += 4, out += 4) {
            out[0] = src[2];
            out[1] = src[1];
            out[2] = src[0];
            out[3] = src[3];
        }
        break;
    case kFormat888: {
        size_t step = stride < width * 4 ? 3 : 4;
        for (size_t x = 0; x < width; ++x, src += step, out += 4) {
            out[0] = src[2];
            out[1] = src[1];
            out[2] = src[0];
            out[3] = 255;
        }
        break;
    }
    case kFormat1555:
    case kFormat555:
        for (size_t x = 0; x < width; ++x, src += 2, out += 4) {
            // Little-endian 16-bit pixel with red in bits 10-14, green in 5-9 and blue in 0-4; in
            // 1555, bit 15 is a one-bit alpha.
            uint32_t v = src[0] | src[1] << 8;
            out[0] = expand5((v >> 10) & 31);
            out[1] = expand5((v >> 5) & 31);
            out[2] = expand5(v & 31);
            // 555 ignores the top bit and is always opaque; in 1555, 0x7FFF gives white at alpha 0
            // and 0xFFFF white at 255.
            bool opaque = (format & kPixelFormatMask) == kFormat555 || (v & 0x8000);
            out[3] = opaque ? 255 : 0;
        }
        break;
    case kFormat565:
        for (size_t x = 0; x < width; ++x, src += 2, out += 4) {
            uint32_t v = src[0] | src[1] << 8;
            out[0] = expand5(v >> 11);
            out[1] = expand6((v >> 5) & 63);
            out[2] = expand5(v & 31);
            out[3] = 255;
        }
        break;
    case kFormat4444:
        for (size_t x = 0; x < width; ++x, src += 2, out += 4) {
            uint32_t v = src[0] | src[1] << 8;
            // Each 4-bit channel times 17 spans 0 to 255 (15 * 17 = 255); the top nibble is alpha,
            // then red, green and blue.
            out[0] = static_cast<uint8_t>(((v >> 8) & 15) * 17);
            out[1] = static_cast<uint8_t>(((v >> 4) & 15) * 17);
            out[2] = static_cast<uint8_t>((v & 15) * 17);
            out[3] = static_cast<uint8_t>((v >> 12) * 17);
        }
        break;
    case kFormatLum8:
        for (size_t x = 0; x < width; ++x, out += 4) {
            out[0] = out[1] = out[2] = src[x];
            out[3] = 255;
        }
        break;
    default:
        break;
    }
}

struct Rgb {
    int r, g, b;
};

Rgb unpack565(uint32_t v) {
    return {expand5(v >> 11), expand6((v >> 5) & 63), expand5(v & 31)};
}

// Decodes the 8-byte colour part of a block into 16 RGBA texels (alpha 255, or 0 for the punch-through
// entry of a DXT1 block whose first colour is not above the second).
void decodeColourBlock(const uint8_t* block, bool allowPunchThrough, uint8_t texels[16][4]) {
    uint32_t c0 = block[0] | block[1] << 8;
    uint32_t c1 = block[2] | block[3] << 8;
    Rgb a = unpack565(c0), b = unpack565(c1);
    uint8_t colours[4][4] = {{uint8_t(a.r), uint8_t(a.g), uint8_t(a.b), 255},
                             {uint8_t(b.r), uint8_t(b.g), uint8_t(b.b), 255}};
    // Four-colour mode applies when the first endpoint is numerically larger, and always for DXT3
    // or DXT5 colour data; the two in-between colours lie a third and two thirds along, so red
    // endpoints 255 and 0 give 170 and 85. Otherwise (DXT1 only) entry 2 is the midpoint and entry
    // 3 is transparent black.
    if (c0 > c1 || !allowPunchThrough) {
        auto third = [](int x, int y) { return static_cast<uint8_t>((2 * x + y) / 3); };
        uint8_t c2[4] = {third(a.r, b.r), third(a.g, b.g), third(a.b, b.b), 255};
        uint8_t c3[4] = {third(b.r, a.r), third(b.g, a.g), third(b.b, a.b), 255};
        std::memcpy(colours[2], c2, 4);
        std::memcpy(colours[3], c3, 4);
    } else {
        uint8_t c2[4] = {uint8_t((a.r + b.r) / 2), uint8_t((a.g + b.g) / 2), uint8_t((a.b + b.b) / 2), 255};
        std::memcpy(colours[2], c2, 4);
        std::memset(colours[3], 0, 4);
    }
    // Two selector bits per texel: texel k sits at bits 2k with k = row * 4 + column, the layout
    // decodeDxt relies on when it copies texels[y * 4] as one block row.
    uint32_t selectors = block[4] | block[5] << 8 | block[6] << 16 | uint32_t(block[7]) << 24;
    for (int k = 0; k < 16; ++k)
        std::memcpy(texels[k], colours[(selectors >> (2 * k)) & 3], 4);
}

// Writes only alpha, so it must run after decodeColourBlock, which sets alpha 255 in every texel.
// Texel 0 takes the low nibble of byte 0 and texel 1 its high nibble; nibble 15 gives 255.
void decodeExplicitAlpha(const uint8_t* block, uint8_t texels[16][4]) {
    for (int k = 0; k < 16; ++k) {
        uint32_t nibble = (block[k / 2] >> (4 * (k % 2))) & 15;
        texels[k][3] = static_cast<uint8_t>(nibble * 17);
    }
}

void decodeInterpolatedAlpha(const uint8_t* block, uint8_t texels[16][4]) {
    int a0 = block[0], a1 = block[1];
    uint8_t values[8] = {uint8_t(a0), uint8_t(a1)};
    // When a0 is above a1, the eight values form a ramp in sevenths: a0 = 255 and a1 = 0 give 218
    // at index 2 (1530 / 7). Otherwise six ramp values in fifths are followed by fixed 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i)
            values[1 + i] = static_cast<uint8_t>(((7 - i) * a0 + i * a1) / 7);
    } else {
        for (int i = 1; i <= 4; ++i)
            values[1 + i] = static_cast<uint8_t>(((5 - i) * a0 + i * a1) / 5);
        values[6] = 0;
        values[7] = 255;
    }
    // Bytes 2 to 7 hold 48 bits of 3-bit indices, read little-endian, with texel k at bits 3k.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int k = 0; k < 16; ++k)
        texels[k][3] = values[(bits >> (3 * k)) & 7];
}

} // namespace

size_t dxtLevelSize(Compression compression, uint32_t width, uint32_t height) {
    // A zero dimension still counts as one block, and other sizes round up to whole blocks: 5 x 3
    // gives 2 x 1 blocks, which is 16 bytes for DXT1 and 32 for DXT3 or DXT5.
    size_t blocksX = width == 0 ? 1 : (size_t(width) + 3) / 4;
    size_t blocksY = height == 0 ? 1 : (size_t(height) + 3) / 4;
    return blocksX * blocksY * (compression == Compression::Dxt1 ? 8 : 16);
}

void decodeDxt(Compression compression, const uint8_t* blocks, int32_t width, int32_t height, uint8_t* rgba) {
    size_t blockBytes = compression == Compression::Dxt1 ? 8 : 16;
    size_t blocksX = (size_t(width) + 3) / 4, blocksY = (size_t(height) + 3) / 4;
    uint8_t texels[16][4];
    for (size_t by = 0; by < blocksY; ++by) {
        for (size_t bx = 0; bx < blocksX; ++bx, blocks += blockBytes) {
            // DXT3 and DXT5 blocks store 8 alpha bytes first and the colour part after them.
            // Colour is decoded before alpha so that the alpha values replace the 255 the colour
            // step writes.
            if (compression == Compression::Dxt1) {
                decodeColourBlock(blocks, true, texels);
            } else {
                decodeColourBlock(blocks + 8, false, texels);
                if (compression == Compression::Dxt3)
                    decodeExplicitAlpha(blocks, texels);
                else
                    decodeInterpolatedAlpha(blocks, texels);
            }
            // Edge blocks are clipped: rows past the height are skipped and columns are cut to
            // width - bx * 4, so a 5-pixel-wide image copies 4 and then 1 column in each block
            // row.
            for (size_t y = 0; y < 4 && by * 4 + y < size_t(height); ++y) {
                size_t columns = std::min<size_t>(4, size_t(width) - bx * 4);
                std::memcpy(rgba + ((by * 4 + y) * size_t(width) + bx * 4) * 4, texels[y * 4], columns * 4);
            }
        }
    }
}

bool decodeBaseLevel(const Raster& raster, std::vector<uint8_t>& rgba) {
    rgba.clear();
    // Negative sizes and a missing base level fail; a zero size succeeds with an empty image
    // before the level's bytes are looked at.
    if (raster.levels.empty() || raster.width < 0 || raster.height < 0)
        return false;
    const std::vector<uint8_t>& level = raster.levels[0];
    size_t width = size_t(raster.width), height = size_t(raster.height);
    if (width == 0 || height == 0)
        return true;
    if (raster.compression != Compression::None) {
        // The size check uses the same whole-block count that decodeDxt walks, so the block
        // pointer stays inside the level.
        if (level.size() < dxtLevelSize(raster.compression, raster.width, raster.height))
            return false;
        rgba.assign(width * height * 4, 0);
        decodeDxt(raster.compression, level.data(), raster.width, raster.height, rgba.data());
        return true;
    }
    // Bytes past height * stride are ignored. The stride also selects packed or padded layouts
    // inside rowBytes and decodeRow: a 16 x 2 kFormat888 level of 96 bytes gives stride 48,
    // decoded at 3 bytes per pixel.
    size_t stride = level.size() / height;
    size_t needed = rowBytes(raster.format, width, stride);
    // Unknown formats (rowBytes returns 0) and rows too short for their pixels fail before any
    // output is allocated, so rgba stays empty.
    if (needed == 0 || needed > stride)
        return false;
    rgba.assign(width * height * 4, 0);
    for (size_t y = 0; y < height; ++y)
        decodeRow(raster.format, raster.palette, level.data() + y * stride, width, stride,
                  rgba.data() + y * width * 4);
    return true;
}

} // namespace Rw
