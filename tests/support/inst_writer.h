#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Writer of placed-instance files: a u32 record count, a table of record sizes, then the records.
struct InstRecordDesc {
    std::string typeName;
    std::string name;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};
    std::string className;
    std::vector<int32_t> params;
};

std::vector<uint8_t> instRecord(const InstRecordDesc& record);
// Count, sizes and records; sizes default to each record's length.
std::vector<uint8_t> instFile(const std::vector<std::vector<uint8_t>>& records,
                              std::vector<uint32_t> sizes = {});

} // namespace TestSupport
