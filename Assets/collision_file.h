#pragma once

#include "Assets/value_or_status.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

struct CollisionSphere {
    std::array<float, 3> centre{};
    float radius = 0;
    std::array<uint8_t, 4> extra{};
};

struct CollisionLine {
    std::array<float, 3> start{};
    std::array<float, 3> end{};
};

struct CollisionFace {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

struct CollisionEntry {
    std::string name;
    std::array<uint32_t, 10> header{};
    std::vector<CollisionSphere> spheres;
    std::vector<CollisionLine> lines;
    std::vector<std::array<float, 3>> vertices;
    std::vector<CollisionFace> faces;
};

struct CollisionFile {
    std::vector<CollisionEntry> entries;
};

using ColResult = ValueOrStatus<CollisionFile>;

// Reads a collision file strictly: every entry whole, nothing left over. Errors (code 2): "col too short
// for header", "col entry parse failed at index I (offset O)", "col has K trailing byte(s)"; or the
// error of readFile.
ColResult parseCol(const std::string& path);

} // namespace Assets
