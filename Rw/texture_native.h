#pragma once

#include "Rw/chunk.h"
#include "Rw/raster.h"

#include <optional>
#include <string>

namespace Rw {

// Platform ids at the start of a texture native's struct.
enum NativePlatform : uint32_t {
    kPlatformD3D8 = 8,
    kPlatformD3D9 = 9,
    kPlatformXbox = 5,
    kPlatformPS2 = 0x00325350,
    kPlatformGameCube = 0x06000000,
};

// One texture of a dictionary. A native that stores no mip level has no raster.
struct Texture {
    std::string name;
    std::string maskName;
    uint32_t filterAddressing = 0;
    bool hasRaster = false;
    Raster raster;
};

// Reads a texture native chunk (0x15) of the Direct3D 8 or 9 layout. Other platforms, cube maps and
// anything that does not fit its chunk give nothing.
std::optional<Texture> readTextureNative(const Chunk& native);

} // namespace Rw
