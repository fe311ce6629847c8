#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Rw {

// Bits of the raster format word.
enum RasterFormatBits : uint32_t {
    kFormat1555 = 0x100,
    kFormat565 = 0x200,
    kFormat4444 = 0x300,
    kFormatLum8 = 0x400,
    kFormat8888 = 0x500,
    kFormat888 = 0x600,
    kFormat555 = 0xA00,
    kPixelFormatMask = 0xF00,
    kFormatPal8 = 0x2000,
    kFormatPal4 = 0x4000,
};

// Block compression of a raster's pixel data. DXT2 and DXT4 decode like DXT3 and DXT5.
enum class Compression : uint8_t { None, Dxt1, Dxt3, Dxt5 };

// A texture's stored pixels: the format word, sizes, palette (RGBA entries) and one byte block per
// stored mip level.
struct Raster {
    uint32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t depth = 0;
    Compression compression = Compression::None;
    std::vector<uint8_t> palette;
    std::vector<std::vector<uint8_t>> levels;
};

// Decodes the base level to RGBA8 rows, top to bottom. False when the format is not one this decoder
// knows or the level holds too few bytes; rgba is then empty. A raster of height or width 0 gives an
// empty image and true.
bool decodeBaseLevel(const Raster& raster, std::vector<uint8_t>& rgba);

// Bytes of a DXT level of the given size: whole 4x4 blocks.
size_t dxtLevelSize(Compression compression, uint32_t width, uint32_t height);

// Decodes whole DXT blocks (at least dxtLevelSize bytes) into width x height RGBA8 pixels.
void decodeDxt(Compression compression, const uint8_t* blocks, int32_t width, int32_t height, uint8_t* rgba);

} // namespace Rw
