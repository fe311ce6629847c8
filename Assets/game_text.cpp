#include "Assets/game_text.h"

#include "Assets/little_endian.h"
#include "Assets/read_file.h"

#include <cstring>
#include <string_view>

namespace Assets {

namespace {

constexpr size_t kKeyEntryBytes = 12;
constexpr size_t kKeyNameBytes = 8;

Engine::Status gxtError(const std::string& what, const std::string& path) {
    return Engine::Status{2, "gxt: " + what + " in " + path};
}

// Every whole UTF-16LE unit from byte `first` on, one character each: a unit above 255 becomes '?'
// and a 0 unit stays '\0', which ends a text.
std::string decodeUnits(const uint8_t* textData, uint64_t textBytes, uint64_t first) {
    std::string units;
    if (first >= textBytes)
        return units;
    units.reserve(static_cast<size_t>((textBytes - first) / 2));
    for (uint64_t at = first; at + 1 < textBytes; at += 2) {
        const uint16_t unit = static_cast<uint16_t>(textData[at] | textData[at + 1] << 8);
        units.push_back(unit < 256 ? static_cast<char>(unit) : '?');
    }
    return units;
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
    table.m_units = {decodeUnits(textData, textBytes, 0), decodeUnits(textData, textBytes, 1)};
    for (uint64_t i = 0; i < keyBytes / kKeyEntryBytes; ++i) {
        const uint8_t* entry = keyTable + i * kKeyEntryBytes;
        const uint8_t* keyStart = entry + 4;
        const void* nul = std::memchr(keyStart, 0, kKeyNameBytes);
        const size_t keyLength =
            nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - keyStart) : kKeyNameBytes;
        const std::string key(reinterpret_cast<const char*>(keyStart), keyLength);
        table.entries[key] = readU32(entry);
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
    return lookup(key, std::string::npos);
}

std::string GameText::lookup(const std::string& key, size_t maxLength) const {
    auto found = entries.find(key);
    if (found == entries.end())
        return key;
    // The text at byte offset o: the units read from o's parity, from unit o / 2 to the first 0 unit
    // or the last whole unit.
    const uint32_t offset = found->second;
    const std::string& units = m_units[offset & 1];
    const size_t first = offset / 2;
    if (first >= units.size())
        return std::string();
    // Only the part that can be taken is searched: a text without a terminator may run to the end of
    // a long data block.
    const std::string_view taken = std::string_view(units).substr(first, maxLength);
    return std::string(taken.substr(0, taken.find('\0')));
}

} // namespace Assets
