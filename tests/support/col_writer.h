#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Writer of collision files: a u32 entry count, then the entries back to back.
struct ColSphereDesc {
    std::array<float, 3> centre{};
    float radius = 0;
    std::array<uint8_t, 4> extra{};
};

struct ColEntryDesc {
    std::string name;
    std::array<uint32_t, 10> header{};
    std::vector<ColSphereDesc> spheres;
    std::vector<std::array<float, 6>> lines;
    uint32_t wordAfterLines = 0;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<int32_t, 3>> faces;
};

std::vector<uint8_t> colEntry(const ColEntryDesc& entry);
// The count (the number of entries unless given) and the entries.
std::vector<uint8_t> colFile(const std::vector<ColEntryDesc>& entries, int64_t countField = -1);

} // namespace TestSupport
