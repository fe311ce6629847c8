#include "Game/Tables/exe_image.h"

#include <cstring>

namespace Game {

namespace {

// Header fields that lie past the end of the file read as 0.
uint32_t fileU16(const std::vector<uint8_t>& bytes, uint64_t offset) {
    if (offset + 2 > bytes.size())
        return 0;
    return bytes[offset] | (uint32_t(bytes[offset + 1]) << 8);
}

uint32_t fileU32(const std::vector<uint8_t>& bytes, uint64_t offset) {
    if (offset + 4 > bytes.size())
        return 0;
    return fileU16(bytes, offset) | (fileU16(bytes, offset + 2) << 16);
}

constexpr uint32_t kResourceDirectory = 2; // index in the optional header's data directories

} // namespace

bool ExeImage::mapHeaders() {
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;
    const uint64_t pe = fileU32(bytes, 60);
    if (pe + 4 > bytes.size() || fileU32(bytes, pe) != 0x00004550)
        return false;
    const uint32_t count = fileU16(bytes, pe + 6);
    if (count == 0)
        return false;
    const uint32_t optionalHeaderSize = fileU16(bytes, pe + 20);
    const uint64_t optionalHeader = pe + 24;
    imageBase = fileU32(bytes, pe + 52);

    // The data directories follow the fixed part of the optional header, which is 16 bytes longer
    // in 64-bit images; only directories inside the optional header count.
    const uint32_t magic = fileU16(bytes, optionalHeader);
    const uint64_t directories = optionalHeader + (magic == 0x20B ? 112 : 96);
    const uint64_t directoryCount = fileU32(bytes, directories - 4);
    const uint64_t resourceEntry = directories + 8 * uint64_t(kResourceDirectory);
    if (kResourceDirectory < directoryCount && resourceEntry + 8 <= optionalHeader + optionalHeaderSize) {
        resourceRva = fileU32(bytes, resourceEntry);
        resourceSize = fileU32(bytes, resourceEntry + 4);
    }

    const uint64_t table = optionalHeader + optionalHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = table + 40 * uint64_t(i);
        // Entries wholly past the end would read as empty sections, which hold nothing.
        if (entry >= bytes.size())
            break;
        Section section;
        section.start = imageBase + fileU32(bytes, entry + 12); // modulo 2^32
        section.rawSize = fileU32(bytes, entry + 16);
        section.fileOffset = fileU32(bytes, entry + 20);
        sections.push_back(section);
    }
    return true;
}

const uint8_t* ExeImage::at(uint32_t address, uint32_t length) const {
    // Sums in 64 bits: values from the file must not wrap past the bounds.
    const uint64_t fileSize = bytes.size();
    for (const Section& section : sections) {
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
    const uint8_t* p = at(address, maxLength);
    if (!p)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(p);
    const void* nul = std::memchr(text, 0, maxLength);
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
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::optional<uint32_t> ExeImage::u32(uint32_t address) const {
    const uint8_t* p = at(address, 4);
    if (!p)
        return std::nullopt;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace Game
