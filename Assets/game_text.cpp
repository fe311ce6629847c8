#include "Assets/game_text.h"

#include "Assets/read_file.h"

#include <cstring>

namespace Assets {

namespace {

constexpr size_t kKeyEntryBytes = 12;
constexpr size_t kKeyNameBytes = 8;

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

Engine::Status gxtError(const std::string& what, const std::string& path) {
    return Engine::Status{2, "gxt: " + what + " in " + path};
}

// The string at byte `offset` of the text data: UTF-16LE units up to a 0 unit or the last whole
// unit, each above 255 shown as '?'.
std::string decodeText(const uint8_t* textData, uint64_t textBytes, uint64_t offset) {
    std::string text;
    if (offset + 1 >= textBytes)
        return text;
    const uint64_t maxUnits = (textBytes - offset) / 2;
    const uint8_t* p = textData + offset;
    for (uint64_t i = 0; i < maxUnits; ++i, p += 2) {
        const uint16_t unit = static_cast<uint16_t>(p[0] | p[1] << 8);
        if (unit == 0)
            break;
        text.push_back(unit < 256 ? static_cast<char>(unit) : '?');
    }
    return text;
}

} // namespace

ValueOrStatus<GameText> GameText::parse(const std::vector<uint8_t>& bytes, const std::string& path) {
    const uint64_t size = bytes.size();
    if (size < 8 || std::memcmp(bytes.data(), "TKEY", 4) != 0)
        return gxtError("missing TKEY", path);
    // 64-bit sums: a key-table size near 4 GiB must not wrap past the checks.
    const uint64_t keyBytes = readU32(bytes.data() + 4);
    if (size < keyBytes + 16 || std::memcmp(bytes.data() + keyBytes + 8, "TDAT", 4) != 0)
        return gxtError("missing TDAT", path);
    const uint64_t textBytes = readU32(bytes.data() + keyBytes + 12);
    if (textBytes > size - (keyBytes + 16))
        return gxtError("missing TDAT", path);

    const uint8_t* keyTable = bytes.data() + 8;
    const uint8_t* textData = bytes.data() + keyBytes + 16;
    GameText table;
    for (uint64_t i = 0; i < keyBytes / kKeyEntryBytes; ++i) {
        const uint8_t* entry = keyTable + i * kKeyEntryBytes;
        const uint8_t* keyStart = entry + 4;
        const void* nul = std::memchr(keyStart, 0, kKeyNameBytes);
        const size_t keyLength =
            nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - keyStart) : kKeyNameBytes;
        const std::string key(reinterpret_cast<const char*>(keyStart), keyLength);
        table.entries[key] = decodeText(textData, textBytes, readU32(entry));
    }
    return table;
}

ValueOrStatus<GameText> GameText::load(const std::string& path) {
    ReadResult read = readFile(path);
    if (!read)
        return read.error();
    return parse(read.value(), path);
}

std::string GameText::lookup(const std::string& key) const {
    auto found = entries.find(key);
    return found != entries.end() ? found->second : key;
}

} // namespace Assets
