#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// Writer of a sound-effect bank folder: sfx.lst (a heading line, then "-- <name>" per sample, CRLF),
// sfx.SDT (20-byte records: offset, size, sample rate, 8 spare bytes) and sfx.RAW (the samples'
// bytes one after another).
struct SfxSample {
    std::string name;
    std::vector<uint8_t> bytes;
    uint32_t sampleRate = 22050;
};

void writeSfxBank(const std::filesystem::path& folder, const std::vector<SfxSample>& samples);

} // namespace TestSupport
