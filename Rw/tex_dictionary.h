#pragma once

#include "Rw/chunk.h"
#include "Rw/texture_native.h"

#include <optional>
#include <vector>

namespace Rw {

// A texture dictionary: its textures in stored order.
struct TexDictionary {
    uint16_t deviceId = 0;
    std::vector<Texture> textures;
};

// Reads a texture dictionary chunk (0x16). Any texture that cannot be read refuses the whole
// dictionary.
std::optional<TexDictionary> readTexDictionary(const Chunk& dictionary);

} // namespace Rw
