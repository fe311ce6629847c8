#pragma once

#include "Renderer/frame_records.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Renderer {

class Mesh;
class MaterialCache;
class Scene;
struct MeshBuffers;
struct RgbaImage;

// The 128 bytes pushed with every draw (offset 0, vertex and fragment stages).
struct DrawPushBlock {
    GpuMatrix model;        // column-major; identity for skinned draws
    float reserved = 0.0f;  // always 0
    float constant = 0.85f; // read by the shaders
    float alphaFlag = 0.0f; // 1 for cut-out, blended or additive materials
    float shadeMode = 0.0f; // 0, 1 or 2
    std::array<float, 4> colour{};
    std::array<float, 4> tint{};
    int32_t firstBone = 0; // first matrix of the draw in the bone list
    int32_t passIndex = 0; // shadow passes write the cascade or light record here
    std::array<int32_t, 2> pad{};
};
static_assert(sizeof(DrawPushBlock) == 128);
static_assert(offsetof(DrawPushBlock, alphaFlag) == 72);
static_assert(offsetof(DrawPushBlock, colour) == 80);
static_assert(offsetof(DrawPushBlock, firstBone) == 112);
static_assert(offsetof(DrawPushBlock, passIndex) == 116);

// One drawable mesh of the frame.
struct DrawItem {
    const MeshBuffers* buffers = nullptr;
    VkDescriptorSet materialSet = VK_NULL_HANDLE; // set 1
    DrawPushBlock push;
    std::array<float, 3> sphereCentre{}; // world space
    float sphereRadius = -1.0f;          // negative: never culled
    uint8_t skinned = 0;
    uint8_t castsShadow = 0;
    uint8_t dynamicCaster = 0; // redrawn into the lamp layers every frame
    uint8_t translucent = 0;
    uint8_t additive = 0;
};

// Six planes (a, b, c, d); a point p is inside a plane when a*p.x + b*p.y + c*p.z + d >= 0.
struct Frustum {
    std::array<std::array<float, 4>, 6> planes{};

    // Left, right, bottom, top, near, far of a column-major view-projection with depth 0 to 1.
    static Frustum fromViewProjection(const GpuMatrix& viewProjection);
    static bool sphereVisible(const Frustum& frustum, const DrawItem& item);
};

// Where the builder gets the GPU side of a mesh. The renderer hands its material cache; tests hand
// their own.
class DrawResources {
public:
    virtual ~DrawResources() = default;
    virtual const MeshBuffers& meshBuffers(const Mesh& mesh) = 0;
    virtual VkDescriptorSet materialSet(const RgbaImage* image) = 0;
};

constexpr uint32_t kMaxShadowedLamps = 16;
constexpr uint32_t kBonesWithoutPose = 256;
constexpr uint64_t kLampShadowHashSeed = 0x14650fb0739d0383ull;

// Turns a scene into the frame's lists; the lists keep their storage from frame to frame.
class FrameBuilder {
public:
    void build(const Scene& scene, MaterialCache& cache);
    void build(const Scene& scene, DrawResources& resources);

    std::vector<DrawItem> drawItems;
    std::vector<GpuMatrix> boneMatrices; // the skin palettes as the characters store them (row by row)
    std::vector<LightRecord> lights;
    uint32_t shadowedLampCount = 0;
    uint64_t lampShadowHash = kLampShadowHashSeed;
};

// FNV-1a over the bytes.
uint64_t fnv1a(uint64_t hash, const void* data, size_t size);

} // namespace Renderer
