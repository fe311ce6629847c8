#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Writer of AI node graph files (mapAI.grf): node count, nodes, path count, paths, area count,
// area names; names as padded strings, value lists as a count and signed values.
struct GrfLinkRecord {
    int32_t target = 0;
    int32_t open = 1;
    std::vector<int32_t> values;
};

struct GrfNodeRecord {
    std::string name;
    int32_t area = 0;
    float x = 0, y = 0, z = 0;
    float radius = 1.0f;
    std::string secondName;
    std::vector<int32_t> values;
    std::vector<GrfLinkRecord> links;
};

struct GrfPathRecord {
    std::string name;
    std::vector<int32_t> values;
};

std::vector<uint8_t> writeGrf(const std::vector<GrfNodeRecord>& nodes,
                              const std::vector<GrfPathRecord>& paths, const std::vector<std::string>& areas);

} // namespace TestSupport
