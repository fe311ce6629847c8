/*
 * Reads the bytes of a loaded executable by address. Each section maps addresses from its start
 * onto rawSize bytes at fileOffset in bytes. at finds a section covering the whole requested
 * range, and the readers build on it, giving little-endian integers or a string of bounded length.
 * Any range not fully backed by both a section and the file gives nullopt.
 */
#include "Game/exe_image.h"

#include <cstring>

namespace Game {

const uint8_t* ExeImage::at(uint32_t address, uint32_t length) const {
    // Sums in 64 bits: values from the file must not wrap past the bounds.
    const uint64_t fileSize = bytes.size();
    for (const Section& section : sections) {
        // The first section in list order that covers the whole range wins. Example: start 0x1000,
        // rawSize 0x200 and fileOffset 0x400; address 0x1010 with length 4 gives offset 0x10, and
        // 0x14 ≤ 0x200, so the bytes begin at 0x410 in the file.
        if (section.start > address)
            continue;
        const uint64_t offset = uint64_t(address) - section.start;
        if (offset + length > section.rawSize)
            continue;
        if (uint64_t(section.fileOffset) + offset + length > fileSize)
            continue;
        return bytes.data() + (section.fileOffset + offset);
    }
    return nullptr;
}

std::optional<std::string> ExeImage::readString(uint32_t address, uint32_t maxLength) const {
    // All maxLength bytes must lie inside one section, even when the string ends sooner; otherwise
    // the result is nullopt.
    const uint8_t* p = at(address, maxLength);
    if (!p)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(p);
    const void* nul = std::memchr(text, 0, maxLength);
    // The text stops at the first NUL, or takes all maxLength bytes when there is none.
    return std::string(text, nul ? static_cast<const char*>(nul) - text : maxLength);
}

std::optional<uint8_t> ExeImage::u8(uint32_t address) const {
    const uint8_t* p = at(address, 1);
    if (!p)
        return std::nullopt;
    return p[0];
}

std::optional<uint16_t> ExeImage::u16(uint32_t address) const {
    const uint8_t* p = at(address, 2);
    if (!p)
        return std::nullopt;
    // Little-endian: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::optional<uint32_t> ExeImage::u32(uint32_t address) const {
    const uint8_t* p = at(address, 4);
    if (!p)
        return std::nullopt;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace Game
