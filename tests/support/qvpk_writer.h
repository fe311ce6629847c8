#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Writer of QVPK packs: "QVPK", a version word, the entry count, 276-byte directory entries (260-byte
// name, size, offset, 8 spare bytes), then each entry's bytes XOR the scramble value (by default the
// base game's fixed one).
struct PackFileSpec {
    std::string storedName;
    std::string data;
};

std::vector<uint8_t> writeQvpk(const std::vector<PackFileSpec>& files, uint8_t scramble);
std::vector<uint8_t> writeQvpk(const std::vector<PackFileSpec>& files);

} // namespace TestSupport
