#pragma once

#include "Assets/value_or_status.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Rw {
struct Atomic;
}

namespace Assets {

// Position, normal, texture coordinate, colour (0..1).
struct DffVertex {
    float px = 0, py = 0, pz = 0;
    float nx = 0, ny = 0, nz = 1;
    float u = 0, v = 0;
    float r = 1, g = 1, b = 1, a = 1;
};

struct DffTriangle {
    uint32_t vertexA = 0;
    uint32_t vertexB = 0;
    uint32_t vertexC = 0;
    uint32_t material = 0;
};

struct DffMaterial {
    std::array<float, 4> colour{1, 1, 1, 1};
    std::string texture;
};

// A converted geometry. Atomics of one clump that share a geometry share its conversion too, so a
// model with many atomics on one geometry is converted and held once.
struct DffGeometry {
    std::vector<DffVertex> vertices;
    std::vector<DffTriangle> triangles;
    std::vector<DffMaterial> materials;
    bool hasVertexColours = false;
    bool skinned = false;
    int32_t boneCount = 0;
    // Per vertex: four 8-bit bone indices, index k in byte k from the least significant byte, as stored.
    // They are not checked against boneCount: use paletteBone before indexing a bone palette.
    std::vector<uint32_t> boneIndices;
    std::vector<std::array<float, 4>> boneWeights;
};

struct DffAtomic {
    std::shared_ptr<const DffGeometry> geometry; // never null; empty without a geometry
    std::string name;
};

// Matrices in the stream's row-vector order: right, 0, up, 0, at, 0, position, 1.
using RwMatrix = std::array<float, 16>;

struct DffBone {
    int32_t nodeId = 0;
    int32_t nodeFlags = 0;
    RwMatrix localMatrix{};
    RwMatrix modelMatrix{};
    RwMatrix inverseBindMatrix{};
};

struct DffNamedFrame {
    std::string name;
    std::array<float, 3> position{};
};

struct DffClump {
    std::vector<DffAtomic> atomics;
    std::vector<DffBone> bones; // empty without a bone hierarchy
    bool localSpaceBones = false;
    std::vector<DffNamedFrame> namedFrames;
};

using DffResult = ValueOrStatus<std::vector<DffClump>>;

// Reads every clump of a model file up to the first that cannot be read. Errors: 4 "librw engine not
// started", 3 "failed to open dff <path>". With `fileBytes`, a read that succeeds also hands over the
// file's bytes (for name searches in them) instead of a second read of the file.
DffResult readDff(const std::string& path, std::vector<uint8_t>* fileBytes = nullptr);

// For each name, the index of the clump whose bytes hold it nearest to the clump's start (with the
// "name(k)" and "name_" fallbacks). Names that match no clump get no entry.
std::unordered_map<std::string, int32_t> indexClumps(const std::vector<uint8_t>& file,
                                                     const std::vector<std::string>& names);

// Every field but the name, with a geometry of its own.
DffAtomic convertAtomic(const Rw::Atomic& atomic);

// Node names longer than this are cut to it: atomics copy their frame's name, so an unbounded name
// would be held once per atomic.
constexpr size_t kMaxNodeNameBytes = 256;

// One frame name per atomic chunk of a clump payload, in file order.
std::vector<std::string> atomicFrameNames(const uint8_t* payload, size_t size);

// Bone `slot` (0..3) of a vertex's packed indices, or -1 when it is not below paletteSize. Code that
// indexes a bone palette with stored indices goes through this.
inline int32_t paletteBone(uint32_t packedIndices, int slot, size_t paletteSize) {
    if (slot < 0 || slot > 3)
        return -1;
    const uint32_t bone = (packedIndices >> (8 * slot)) & 0xFF;
    return bone < paletteSize ? static_cast<int32_t>(bone) : -1;
}

} // namespace Assets
