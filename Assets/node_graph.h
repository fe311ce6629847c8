#pragma once

#include "Assets/value_or_status.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

// One link of a waypoint: the node it leads to and whether it starts open.
struct GrfLink {
    int32_t target = 0;
    int32_t open = 0;
    std::vector<int32_t> values;
};

// One waypoint of a level's AI graph, as stored (file axes, names in file case, indices unchecked).
struct GrfNode {
    std::string name;
    std::string secondName;
    int32_t area = 0;
    std::array<float, 3> position{};
    float radius = 0.0f;
    std::vector<int32_t> values;
    std::vector<GrfLink> links;
};

struct GrfPath {
    std::string name;
    std::vector<int32_t> values;
};

// The contents of a level's mapAI.grf, in file order.
struct GrfFile {
    std::vector<GrfNode> nodes;
    std::vector<GrfPath> paths;
    std::vector<std::string> areas;

    // Index of the first node whose second name, or else name, matches ignoring ASCII case; -1 when none.
    int32_t findNode(const std::string& name) const;
    int32_t findPath(const std::string& name) const;
    int32_t findArea(const std::string& name) const;
};

// A cursor over the bytes of a graph file. Every read checks the bytes that remain first.
struct GrfReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;

    size_t remaining() const { return size - offset; }
    bool readU32(uint32_t& out);
    bool readI32(int32_t& out);
    bool readF32(float& out);
    // The characters up to a NUL, then filler to the next multiple of 4 from the string's start.
    bool readPaddedString(std::string& out);
    // A u32 count followed by that many i32 values.
    bool readIntList(std::vector<int32_t>& out);
};

// Code 2 with "grf: " + text.
Engine::Status grfError(const std::string& text);

ValueOrStatus<GrfFile> parseGrf(const std::vector<uint8_t>& bytes);
ValueOrStatus<GrfFile> loadGrf(const std::string& path);

} // namespace Assets
