#pragma once

#include "Engine/rw_entity.h"
#include "Math/matrix4.h"
#include "Math/vector3.h"
#include "Renderer/skin_pose.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Renderer {

struct RgbaImage;

// Marks a source vertex not yet copied into a mesh's vertex list.
inline constexpr uint32_t kNoVertex = 0xFFFFFFFF;

struct MeshVertex {
    Math::Vector3 position;
    Math::Vector3 normal;
    float u = 0.0f, v = 0.0f;
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f}; // R, G, B, A
};

struct MeshTriangle {
    std::array<uint32_t, 3> indices{};
};

// Material flag bits the renderer reads.
constexpr uint32_t kMaterialCutoutAlpha = 0x8000;
constexpr uint32_t kMaterialBlendedAlpha = 0x4000;
constexpr uint32_t kMaterialAdditive = 0x400;

struct MeshMaterial {
    uint32_t flags = 0x101829;
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<std::array<float, 4>, 2> extraColours{{{0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}}};
    const RgbaImage* texture = nullptr; // not owned; null = white
};

// A triangle mesh. Creators fill the fields and hand it to Scene::add.
class Mesh : public Engine::Rw::Entity {
public:
    Mesh() : Entity(kMesh) {}

    std::vector<MeshVertex> vertices;
    std::vector<MeshTriangle> triangles; // a mesh without triangles is never drawn
    Math::Vector3 boundsMin;             // box of the vertex positions in mesh space
    Math::Vector3 boundsMax;
    bool hasBounds = false;
    MeshMaterial material;
    Math::Matrix4 transform;     // mesh space to world space; ignored when skinned
    uint8_t shadeMode = 0;       // 0, 1 or 2 for the shaders; other values count as 0
    std::array<float, 4> tint{}; // RGBA tint for the shaders
    bool castsShadow = true;
    bool dynamicShadow = false; // lamp shadow redrawn every frame instead of cached
    bool paintedShadow = false; // baked shadow decal, hidden while real-time sun shadows are on
    bool skinned = false;
    bool visible = true;
    std::shared_ptr<SkinPose> skinPose;
    std::vector<std::array<uint8_t, 4>> boneIndices; // per vertex, skinned meshes only
    std::vector<std::array<float, 4>> boneWeights;   // per vertex, skinned meshes only
};

} // namespace Renderer
