#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// One record of a base-game save as the game lays it out. Every alignment counts from the record's
// own start: name and sub-name are zero-terminated and zero-padded to a multiple of 4, then three
// position floats, the value floats, the marker "wibble" with zeros up to a multiple of 4, then the
// raw bytes without padding. `beforeMarker` (0 to 3 bytes) goes between the values and the marker,
// so that the marker starts off a word boundary.
std::vector<uint8_t> encodeSaveRecord(const std::string& name, const std::string& subName,
                                      std::array<float, 3> position, const std::vector<float>& values,
                                      const std::vector<uint8_t>& raw,
                                      const std::vector<uint8_t>& beforeMarker = {});
// The short form: only the padded name (what the game writes for records named "NUL").
std::vector<uint8_t> encodeNameOnlyRecord(const std::string& name);

// A whole base-game save of 69,620 bytes: 4476-byte header, 55,296-byte record area (count, sizes,
// records back to back, tail), then the carried-items (168), global script data (1024), script state
// (8192), session (160) and control-binding (304) blocks.
struct SaveFileImage {
    SaveFileImage();

    std::vector<uint8_t> header;
    std::vector<std::vector<uint8_t>> records; // encoded records, any bytes
    std::vector<uint8_t> tail;                 // bytes right after the records; zeros fill the rest
    std::vector<uint8_t> carriedItems;
    std::vector<uint8_t> globalScriptData;
    std::vector<uint8_t> scriptState;
    std::vector<uint8_t> sessionBlock;
    std::vector<uint8_t> controlBindings;

    void setHeaderWord(size_t offset, int32_t value);
    // UTF-16LE units at header bytes 16 to 63, one unit per character, at most 24.
    void setTitle(const std::string& text);
    // An item entry (1 to 4) of a 168-byte carried-items block: 24-byte name field, then the count.
    static void setItem(std::vector<uint8_t>& block, size_t offset, int entry, const std::string& name,
                        int32_t count);

    // Byte offset of the record area in the file.
    static constexpr size_t RecordAreaOffset = 4476;

    std::vector<uint8_t> build() const;
};

} // namespace TestSupport
