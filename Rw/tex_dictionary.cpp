/*
 * Reads a texture dictionary chunk. Its struct child gives a 16-bit texture count and a device id,
 * and each following child must be a texture native that readTextureNative accepts; the textures
 * are kept in stored order.
 */
#include "Rw/tex_dictionary.h"

namespace Rw {

std::optional<TexDictionary> readTexDictionary(const Chunk& dictionary) {
    ChunkReader children(dictionary);
    Chunk body;
    if (!children.next(body) || body.type != kStruct || body.size < 4)
        return std::nullopt;
    // Older writers store one 32-bit count; its low half reads the same.
    Cursor in(body);
    uint32_t count = in.u16();
    TexDictionary result;
    result.deviceId = in.u16();
    // Every texture needs at least a chunk header, so a count that the remaining bytes cannot hold
    // is refused before reserve allocates for it.
    if (uint64_t(count) * kChunkHeaderSize > children.remaining())
        return std::nullopt;
    result.textures.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Chunk native;
        if (!children.next(native) || native.type != kTextureNative)
            return std::nullopt;
        std::optional<Texture> texture = readTextureNative(native);
        if (!texture)
            return std::nullopt;
        result.textures.push_back(std::move(*texture));
    }
    return result;
}

} // namespace Rw
