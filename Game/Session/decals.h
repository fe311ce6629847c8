#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace Renderer {
class Mesh;
class Scene;
class TextureStore;
class VulkanRenderer;
} // namespace Renderer

namespace Game {

class LevelWorld;

// Textured squares projected onto the level's world triangles: blood, bullet holes, scorch marks.
// Each decal is one mesh of the scene, clipped to the triangles it covers; the newest 130 are kept.
class Decals {
public:
    static constexpr size_t kMaxDecals = 130;
    static constexpr uint32_t kKindCount = 26;
    static constexpr float kLift = 0.01f; // metres off the surface

    struct Kind {
        const char* texture;
        float smallest;
        float largest;
        uint8_t opacity;
    };
    static const std::array<Kind, kKindCount> kKinds;

    struct Record {
        uint32_t id = 0;
        Renderer::Mesh* mesh = nullptr;
        Math::Vector3 centre;
        Math::Vector3 firstAxis;
        Math::Vector3 secondAxis;
    };
    // A polygon corner while clipping: position and RGBA colour.
    struct Point {
        Math::Vector3 position;
        std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    };
    using Polygon = std::vector<Point>;

    // Keeps the pointers for the level and forgets the decals (meshes already in a scene stay there).
    void reset(Renderer::Scene* scene, Renderer::VulkanRenderer* renderer, const LevelWorld* world,
               const Renderer::TextureStore* textures);
    // Adds a decal of the kind at the point; size below 0 picks one from the kind's range, angle
    // (degrees) below 0 picks one at random. The decal's id, or 0 when nothing was added.
    uint32_t add(uint32_t kind, const Math::Vector3& position, const Math::Vector3& normal, float size,
                 float angle, std::mt19937& random);
    // Scales the decal within its plane about its centre; false when no decal has the id.
    bool setScale(uint32_t id, float factor);
    // Takes the record's mesh off the GPU and out of the scene.
    void removeMesh(const Record& record);
    // Keeps the part of the polygon on the inner side of the plane through `point` with the outward
    // `normal`, moved out by `offset`.
    static Polygon clipPolygon(const Polygon& polygon, const Math::Vector3& point,
                               const Math::Vector3& normal, float offset);

    Renderer::Scene* scene = nullptr;
    Renderer::VulkanRenderer* renderer = nullptr;
    const LevelWorld* world = nullptr;
    const Renderer::TextureStore* textures = nullptr;
    std::deque<Record> decals; // oldest first
    uint32_t nextId = 1;
};

} // namespace Game
