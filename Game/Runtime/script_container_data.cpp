/*
 * Extracts a fixed-size block from raw bytes. A byte-by-byte search finds the first "DATA" tag,
 * and the little-endian 32-bit length after it limits how many payload bytes are copied. The
 * result is always ScriptContainerDataSize bytes. scanScriptContainer only reads the file and
 * passes its bytes on, so an unreadable file gets the same zero block as a buffer without the tag.
 */
#include "Game/Runtime/script_container_data.h"
#include "Engine/paths.h"

#include "Assets/read_file.h"

#include <algorithm>
#include <cstring>

namespace Game {

std::vector<uint8_t> scriptContainerData(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block(ScriptContainerDataSize, 0);
    if (size < 8)
        return block;
    static constexpr uint8_t tag[4] = {'D', 'A', 'T', 'A'};
    // The search ends 8 bytes before the end, so the tag and its length word always fit; a tag
    // starting in the last 7 bytes is not found.
    const uint8_t* last = data + size - 8;
    size_t chunk = size;
    for (const uint8_t* p = data; p <= last; ++p)
        if (std::memcmp(p, tag, 4) == 0) {
            chunk = static_cast<size_t>(p - data);
            break;
        }
    if (chunk == size)
        return block;
    const uint8_t* header = data + chunk + 4;
    const uint32_t length = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                            uint32_t(header[3]) << 24;
    // The payload bytes that really follow the length word. For example, a 20-byte buffer with the
    // tag at offset 4 has 8, so a length of 100 copies only 8.
    const size_t present = size - (chunk + 8);
    const size_t count = std::min({size_t(length), ScriptContainerDataSize, present});
    const uint8_t* payload = data + chunk + 8;
    for (size_t j = 0; j < count; ++j)
        block[j] = payload[j] == 0xDA ? 0 : payload[j];
    return block;
}

std::vector<uint8_t> scanScriptContainer(const std::string& path) {
    // A file that cannot be opened (a folder included) reads as empty.
    const Assets::ReadResult file = Assets::readFile(Engine::nativePath(path));
    if (!file)
        return scriptContainerData(nullptr, 0);
    return scriptContainerData(file.value().data(), file.value().size());
}

} // namespace Game
