#pragma once

#include "Assets/value_or_status.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

// One placed instance. typeName is the model/type, className the kind of object ("Door_Inst", ...).
struct InstRecord {
    std::string typeName;
    std::string name;
    std::string className;
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 4> rotation{0, 0, 0, 1};
    std::vector<int32_t> params;
    int32_t id = -1;
};

using InstResult = ValueOrStatus<std::vector<InstRecord>>;

// Reads an instance file: strict about the count, size table and record extents, lenient inside a
// record. Errors (code 2): "inst too short for header", "inst record count N exceeds file size",
// "inst record I runs past end of file"; or the error of readFile.
InstResult parseInst(const std::string& path);

} // namespace Assets
