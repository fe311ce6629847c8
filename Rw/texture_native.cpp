/*
 * Reads one Direct3D 8 or 9 texture native chunk into a Texture. The struct child is read in
 * sequence: platform, filter word, two 32-byte names, format word, a word that Direct3D 9 uses as
 * a four-character code, sizes, level count and a compression-or-flags byte. After that come the
 * palette the format bits call for, then each mip level as a size word followed by that many
 * bytes. Direct3D 8 takes its compression from a numbered table and Direct3D 9 from the
 * four-character code.
 */
#include "Rw/texture_native.h"

namespace Rw {

namespace {

// Packs four characters little-endian with the first character in the low byte, so the result
// compares equal to a 32-bit code read from the stream.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

std::optional<Compression> compressionOfFourCC(uint32_t code) {
    switch (code) {
    case fourCC('D', 'X', 'T', '1'):
        return Compression::Dxt1;
    case fourCC('D', 'X', 'T', '2'):
    case fourCC('D', 'X', 'T', '3'):
        return Compression::Dxt3;
    case fourCC('D', 'X', 'T', '4'):
    case fourCC('D', 'X', 'T', '5'):
        return Compression::Dxt5;
    default:
        return std::nullopt;
    }
}

// A fixed name field: up to its first zero byte.
std::string fixedName(const uint8_t* p, size_t n) {
    // Stops at n when no zero byte is found, so a name that fills all 32 bytes keeps all 32
    // characters.
    size_t len = 0;
    while (len < n && p[len] != 0)
        ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

} // namespace

std::optional<Texture> readTextureNative(const Chunk& native) {
    ChunkReader children(native);
    Chunk body;
    if (!children.next(body) || body.type != kStruct)
        return std::nullopt;
    Cursor in(body);
    uint32_t platform = in.u32();
    if (!in.ok() || (platform != kPlatformD3D8 && platform != kPlatformD3D9))
        return std::nullopt;

    Texture texture;
    Raster& raster = texture.raster;
    texture.filterAddressing = in.u32();
    const uint8_t* name = in.bytes(32);
    const uint8_t* mask = in.bytes(32);
    raster.format = in.u32();
    uint32_t alphaOrFormat = in.u32();
    raster.width = in.u16();
    raster.height = in.u16();
    raster.depth = in.u8();
    uint32_t levelCount = in.u8();
    in.u8(); // raster type
    uint32_t compressionOrFlags = in.u8();
    // One ok() check covers the whole group of fixed-size reads, and the names are turned into
    // strings only after it passes.
    if (!in.ok())
        return std::nullopt;
    texture.name = fixedName(name, 32);
    texture.maskName = fixedName(mask, 32);

    if (platform == kPlatformD3D8) {
        if (compressionOrFlags > 5)
            return std::nullopt;
        // Numbers 2 and 3 share DXT3 decoding and 4 and 5 share DXT5; anything above 5 has already
        // been refused.
        static const Compression byNumber[6] = {Compression::None, Compression::Dxt1, Compression::Dxt3,
                                                Compression::Dxt3, Compression::Dxt5, Compression::Dxt5};
        raster.compression = byNumber[compressionOrFlags];
    } else {
        if (compressionOrFlags & 0x2) // cube maps are not supported
            return std::nullopt;
        // A known code sets the compression even without flag 0x8. The flag only turns an unknown
        // code into an error; without the flag, an unknown code means uncompressed.
        std::optional<Compression> dxt = compressionOfFourCC(alphaOrFormat);
        if ((compressionOrFlags & 0x8) && !dxt)
            return std::nullopt;
        raster.compression = dxt.value_or(Compression::None);
    }

    // Pal8 carries 256 four-byte entries and Pal4 carries 32, read straight after the header
    // fields.
    size_t paletteBytes = (raster.format & kFormatPal8)   ? 256 * 4
                          : (raster.format & kFormatPal4) ? 32 * 4
                                                          : 0;
    if (paletteBytes > 0) {
        const uint8_t* palette = in.bytes(paletteBytes);
        if (!palette)
            return std::nullopt;
        raster.palette.assign(palette, palette + paletteBytes);
    }
    // Each level needs at least its size word: check the count before reserving.
    if (!in.has(uint64_t(levelCount) * 4))
        return std::nullopt;
    raster.levels.reserve(levelCount);
    for (uint32_t i = 0; i < levelCount; ++i) {
        uint32_t size = in.u32();
        const uint8_t* pixels = in.bytes(size);
        if (!pixels)
            return std::nullopt;
        raster.levels.emplace_back(pixels, pixels + size);
    }
    // A native with zero levels still succeeds, but with hasRaster false and no level data.
    texture.hasRaster = levelCount > 0;
    return texture;
}

} // namespace Rw
