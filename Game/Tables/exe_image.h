#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Game {

// A 32-bit Windows executable held in memory, with its sections mapped from virtual addresses
// (image base included) to file bytes.
struct ExeImage {
    struct Section {
        uint32_t start = 0; // image base + virtual address, modulo 2^32
        uint32_t fileOffset = 0;
        uint32_t rawSize = 0;
    };

    std::vector<uint8_t> bytes;
    std::vector<Section> sections;
    uint32_t imageBase = 0;
    // The resource directory's place (relative to the image base) and size; 0, 0 when there is none.
    uint32_t resourceRva = 0;
    uint32_t resourceSize = 0;

    // Reads the PE headers of `bytes` into the fields above; false when the file is no Windows
    // executable (no "MZ", no "PE" signature where the DOS header points, no sections).
    bool mapHeaders();

    // The `length` bytes at `address`, all inside the raw data of one section and inside the file;
    // null otherwise. The first section in table order that holds them wins.
    const uint8_t* at(uint32_t address, uint32_t length) const;

    // The text at `address` up to its first NUL or `maxLength` bytes. All `maxLength` bytes must
    // lie in one section's raw data, even when the text is shorter.
    std::optional<std::string> readString(uint32_t address, uint32_t maxLength) const;

    // Little-endian values at `address`; no value when they lie outside the file.
    std::optional<uint8_t> u8(uint32_t address) const;
    std::optional<uint16_t> u16(uint32_t address) const;
    std::optional<uint32_t> u32(uint32_t address) const;
};

} // namespace Game
