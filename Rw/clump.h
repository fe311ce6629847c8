#pragma once

#include "Rw/chunk.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Rw {

// A transform in the stream's row-vector form: p' = p.x * right + p.y * up + p.z * at + position.
struct Matrix {
    std::array<float, 3> right{1, 0, 0};
    std::array<float, 3> up{0, 1, 0};
    std::array<float, 3> at{0, 0, 1};
    std::array<float, 3> position{0, 0, 0};
};

// `local` followed by `parent`.
Matrix multiply(const Matrix& local, const Matrix& parent);

enum HAnimNodeFlags : uint32_t { kHAnimPop = 1, kHAnimPush = 2 };
enum HAnimHierarchyFlags : uint32_t { kHAnimLocalSpaceMatrices = 0x4000 };

struct HAnimNode {
    int32_t id = 0;
    int32_t index = 0;
    uint32_t flags = 0;
    int32_t frame = -1; // the frame the node is attached to, -1 for none
};

struct HAnimHierarchy {
    uint32_t flags = 0;
    int32_t keyFrameSize = 0;
    std::vector<HAnimNode> nodes;
    int32_t parentFrame = -1; // the frame that carries the hierarchy
};

struct Frame {
    Matrix matrix;
    int32_t parent = -1;
    bool hasHAnim = false;
    int32_t hAnimId = -1;
    std::optional<HAnimHierarchy> hierarchy;
};

struct Material {
    std::array<uint8_t, 4> colour{255, 255, 255, 255};
    bool textured = false;
    std::string textureName; // textures are never loaded: the name is all a material keeps
    std::string maskName;
};

struct Triangle {
    std::array<uint16_t, 3> vertices{};
    uint16_t material = 0;
};

struct MorphTarget {
    std::array<float, 4> boundingSphere{};
    std::vector<std::array<float, 3>> positions; // empty when the target stores none
    std::vector<std::array<float, 3>> normals;
};

struct Skin {
    uint32_t boneCount = 0;
    uint32_t usedBoneCount = 0;
    uint32_t maxWeights = 0;
    std::vector<uint8_t> usedBones;
    std::vector<std::array<uint8_t, 4>> indices;
    std::vector<std::array<float, 4>> weights;
    std::vector<std::array<float, 16>> inverseMatrices; // four rows of four, as stored
};

enum GeometryFlags : uint32_t {
    kGeometryTextured = 0x04,
    kGeometryPrelit = 0x08,
    kGeometryNormals = 0x10,
    kGeometryTextured2 = 0x80,
    kGeometryNative = 0x01000000,
};

struct Geometry {
    uint32_t flags = 0;
    int32_t vertexCount = 0;
    std::vector<std::array<uint8_t, 4>> prelit;
    std::vector<std::vector<std::array<float, 2>>> texCoords; // one array per set
    std::vector<Triangle> triangles;
    std::vector<MorphTarget> morphTargets;
    // One entry per material-list entry; an entry that refers to no readable material is empty.
    std::vector<std::optional<Material>> materials;
    std::optional<Skin> skin;
};

struct Atomic {
    int32_t frame = 0;
    std::shared_ptr<const Geometry> geometry; // null without geometry
};

struct Clump {
    std::vector<Frame> frames;
    std::vector<std::shared_ptr<const Geometry>> geometries;
    std::vector<Atomic> atomics;
};

// Reads a clump chunk (0x10). Anything malformed refuses the whole clump.
std::optional<Clump> readClump(const Chunk& clump);

// The frames below a frame (itself first), depth-first, children in list order.
std::vector<int32_t> frameSubtree(const Clump& clump, int32_t root);

// The first hierarchy in a depth-first walk of the frame tree from frame 0; links its nodes to the
// frames whose HAnim id matches theirs. Null when there is none or it has no nodes.
const HAnimHierarchy* findHierarchy(Clump& clump);

} // namespace Rw
