/*
 * Turns a scene into the frame's draw items, bone palettes and light records. Meshes get their GPU
 * buffers and material sets through a DrawResources. MaterialCacheResources adapts a MaterialCache
 * to that interface, so both build overloads run the same code. Spot lights that cast shadows also
 * get a shadow matrix. Every such matrix, plus the counts of static casters and shadowed lamps, is
 * folded into lampShadowHash, so a change in any of them changes the hash. Frustum turns a
 * view-projection into planes that later cull draw items by their bounding spheres.
 */
#include "Renderer/frame_builder.h"

#include "Renderer/gpu_matrix.h"
#include "Renderer/light.h"
#include "Renderer/material_cache.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Renderer {

namespace {

constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr float kMaxLampShadowAngle = 2.9670596f; // 170 degrees
constexpr float kLampShadowNear = 0.1f;

// Forwards both lookups to the cache, so build(scene, cache) shares the DrawResources path.
class MaterialCacheResources : public DrawResources {
public:
    explicit MaterialCacheResources(MaterialCache& cache) : m_cache(cache) {}
    const MeshBuffers& meshBuffers(const Mesh& mesh) override { return m_cache.meshBuffers(mesh); }
    VkDescriptorSet materialSet(const RgbaImage* image) override { return m_cache.materialSet(image); }

private:
    MaterialCache& m_cache;
};

// Right-handed look-at: rows side, up', -forward, each translated by minus its dot with the eye.
Math::Matrix4 lookAlong(const Math::Vector3& eye, const Math::Vector3& forward, const Math::Vector3& up) {
    // The side vector is zero-length if forward is parallel to up. The shadow code avoids this by
    // switching up to +Z when the direction is nearly vertical.
    Math::Vector3 side = Math::normalize(Math::cross(forward, up));
    // Recomputed so the three rows are mutually perpendicular even when `up` is not perpendicular
    // to forward.
    Math::Vector3 trueUp = Math::cross(side, forward);
    Math::Matrix4 view;
    const Math::Vector3 rows[3] = {side, trueUp, -forward};
    for (int row = 0; row < 3; ++row) {
        view.at(row, 0) = rows[row].x;
        view.at(row, 1) = rows[row].y;
        view.at(row, 2) = rows[row].z;
        view.at(row, 3) = -Math::dot(rows[row], eye);
    }
    return view;
}

// Perspective with depth 0 at the near plane and 1 at the far plane, Y not flipped.
Math::Matrix4 lampProjection(float angle, float farPlane) {
    // `angle` is the full cone angle. For example, an angle of pi/2 gives f = 1.
    float f = 1.0f / std::tan(angle / 2.0f);
    Math::Matrix4 projection;
    projection.m.fill(0.0f);
    projection.at(0, 0) = f;
    projection.at(1, 1) = f;
    // With near 0.1 and far 10, a point at z = -0.1 maps to depth 0 and one at z = -10 maps to
    // depth 1 after the divide by w = -z.
    projection.at(2, 2) = farPlane / (kLampShadowNear - farPlane);
    projection.at(2, 3) = -(farPlane * kLampShadowNear) / (farPlane - kLampShadowNear);
    projection.at(3, 2) = -1.0f;
    return projection;
}

float shadeModeValue(uint8_t shadeMode) {
    // Any shade mode other than 1 or 2 is sent as 0.
    return (shadeMode == 1 || shadeMode == 2) ? float(shadeMode) : 0.0f;
}

// Returns the largest scale along the three axes, so a sphere scaled by it covers non-uniform
// scaling. A scale of (1, 2, 3) gives 3.
float largestColumnLength(const Math::Matrix4& transform) {
    float largest = 0.0f;
    for (int column = 0; column < 3; ++column) {
        Math::Vector3 axis{transform.at(0, column), transform.at(1, column), transform.at(2, column)};
        largest = std::max(largest, Math::length(axis));
    }
    return largest;
}

} // namespace

uint64_t fnv1a(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * kFnvPrime;
    return hash;
}

Frustum Frustum::fromViewProjection(const GpuMatrix& m) {
    // The matrix is column-major, so row i is read at i, 4+i, 8+i and 12+i.
    auto row = [&](int i) { return std::array<float, 4>{m[i], m[4 + i], m[8 + i], m[12 + i]}; };
    auto combine = [](const std::array<float, 4>& a, const std::array<float, 4>& b, float sign) {
        return std::array<float, 4>{a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2],
                                    a[3] + sign * b[3]};
    };
    std::array<float, 4> r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum frustum;
    // Each side plane adds or subtracts a row from the w row (r3). Near is r2 alone because clip
    // depth starts at 0. Far is r3 minus r2.
    frustum.planes = {
        combine(r3, r0, 1.0f), combine(r3, r0, -1.0f), combine(r3, r1, 1.0f), combine(r3, r1, -1.0f), r2,
        combine(r3, r2, -1.0f)};
    for (auto& plane : frustum.planes) {
        float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // Normalising makes the plane value a world-space distance, comparable with the sphere
        // radius. A degenerate plane is left as is rather than divided by zero.
        if (length > 0.0f)
            for (float& value : plane)
                value /= length;
    }
    return frustum;
}

bool Frustum::sphereVisible(const Frustum& frustum, const DrawItem& item) {
    if (item.sphereRadius < 0.0f)
        return true;
    const auto& c = item.sphereCentre;
    for (const auto& p : frustum.planes)
        if (p[0] * c[0] + p[1] * c[1] + p[2] * c[2] + p[3] < -item.sphereRadius)
            return false;
    return true;
}

void FrameBuilder::build(const Scene& scene, MaterialCache& cache) {
    MaterialCacheResources resources(cache);
    build(scene, resources);
}

void FrameBuilder::build(const Scene& scene, DrawResources& resources) {
    // Everything is reset each build. The vectors keep their capacity.
    drawItems.clear();
    boneMatrices.clear();
    lights.clear();
    shadowedLampCount = 0;
    lampShadowHash = kLampShadowHashSeed;
    uint32_t staticCasterCount = 0;
    // Meshes sharing one pose pointer share one palette in boneMatrices.
    std::unordered_map<const SkinPose*, int32_t> poseFirstBone;

    bool sunLit = scene.lightingMode == kLightingMidday || scene.lightingMode == kLightingDynamic;
    bool hidePaintedShadows = sunLit && scene.sunShadows;

    for (const auto& entity : scene.entities) {
        if (!entity)
            continue;
        if (const auto* light = dynamic_cast<const Light*>(entity.get())) {
            // Written as a negation so that a NaN intensity is skipped too.
            if (!(light->intensity > 0.0f))
                continue;
            LightRecord record{};
            record.position = {light->position.x, light->position.y, light->position.z};
            record.range = light->range;
            record.colour = {light->colour[0], light->colour[1], light->colour[2]};
            record.intensity = light->intensity;
            Math::Vector3 direction{0.0f, -1.0f, 0.0f};
            // A zero-length direction falls back to straight down.
            if (Math::length(light->direction) > 0.000001f)
                direction = Math::normalize(light->direction);
            record.direction = {direction.x, direction.y, direction.z};
            record.mask = float(light->mask);
            record.shadowSlot = -1.0f;
            record.shadowMatrix = identityMatrix();
            if (light->lightType != Light::kSpot) {
                // -2 is below any cosine and 1 is the largest, so a non-spot light gets a cone
                // that covers every direction.
                record.cosOuter = -2.0f;
                record.cosInner = 1.0f;
            } else {
                record.cosOuter = std::cos(light->outerAngle);
                record.cosInner = std::cos(light->innerAngle);
                // Slots go in scene order to the first kMaxShadowedLamps casting spot lights, and
                // only while sun shadows are on. Later lamps keep slot -1.
                if (light->castsShadow && shadowedLampCount < kMaxShadowedLamps && scene.sunShadows) {
                    record.shadowSlot = float(shadowedLampCount++);
                    Math::Vector3 up = std::fabs(direction.y) > 0.99f ? Math::Vector3{0.0f, 0.0f, 1.0f}
                                                                      : Math::Vector3{0.0f, 1.0f, 0.0f};
                    // An outer angle of 0.5 gives 1.1 radians. Very wide cones are capped.
                    float angle = std::min(2.0f * light->outerAngle + 0.1f, kMaxLampShadowAngle);
                    // Keeps the far plane above kLampShadowNear, so the projection never divides
                    // by zero or inverts.
                    float farPlane = std::max(light->range, 0.2f);
                    Math::Matrix4 shadow =
                        lampProjection(angle, farPlane) * lookAlong(light->position, direction, up);
                    record.shadowMatrix = columnMajor(shadow);
                    // Hashing each matrix means a moved or re-aimed shadowed lamp changes
                    // lampShadowHash.
                    lampShadowHash = fnv1a(lampShadowHash, record.shadowMatrix.data(), sizeof(GpuMatrix));
                }
            }
            lights.push_back(record);
            continue;
        }
        const auto* mesh = dynamic_cast<const Mesh*>(entity.get());
        // Entities that are neither lights nor meshes, and hidden or empty meshes, are skipped. So
        // are painted shadows when the sun casts real shadows.
        if (!mesh || !mesh->visible || mesh->triangles.empty() || (hidePaintedShadows && mesh->paintedShadow))
            continue;

        const MeshBuffers& buffers = resources.meshBuffers(*mesh);
        DrawItem item;
        item.buffers = &buffers;
        item.materialSet = resources.materialSet(mesh->material.texture);
        item.castsShadow = mesh->castsShadow ? 1 : 0;
        // Skinned meshes always count as dynamic casters. Only the remaining casters add to
        // staticCasterCount.
        item.dynamicCaster = (mesh->dynamicShadow || mesh->skinned) ? 1 : 0;
        if (mesh->castsShadow && !item.dynamicCaster)
            ++staticCasterCount;

        uint32_t flags = mesh->material.flags;
        // Cut-out alpha alone is not translucent. It still sets alphaFlag below.
        item.translucent = (flags & (kMaterialBlendedAlpha | kMaterialAdditive)) ? 1 : 0;
        item.additive = (flags & kMaterialAdditive) ? 1 : 0;
        DrawPushBlock& push = item.push;
        push.alphaFlag =
            (flags & (kMaterialCutoutAlpha | kMaterialBlendedAlpha | kMaterialAdditive)) ? 1.0f : 0.0f;
        push.shadeMode = shadeModeValue(mesh->shadeMode);
        push.colour = mesh->material.colour;
        push.tint = mesh->tint;

        // Skinning is decided by the uploaded buffers, not by the mesh's own flag.
        if (buffers.skinned) {
            item.skinned = 1;
            push.model = identityMatrix();
            item.sphereRadius = -1.0f;
            const SkinPose* pose = mesh->skinPose.get();
            if (pose && !pose->bones.empty()) {
                // The first mesh with a given pose appends its bones at the current end. A later
                // mesh with the same pose reuses that index instead of copying the bones again.
                auto [found, inserted] = poseFirstBone.try_emplace(pose, int32_t(boneMatrices.size()));
                if (inserted)
                    for (const Math::Matrix4& bone : pose->bones)
                        boneMatrices.push_back(bone.m);
                push.firstBone = found->second;
            } else {
                // A skinned mesh with no usable pose gets its own block of kBonesWithoutPose
                // identity matrices. These blocks are not shared.
                push.firstBone = int32_t(boneMatrices.size());
                boneMatrices.insert(boneMatrices.end(), kBonesWithoutPose, identityMatrix());
            }
        } else {
            push.model = columnMajor(mesh->transform);
            // Without bounds, sphereRadius stays -1 and the item is never culled.
            if (mesh->hasBounds) {
                Math::Vector3 centre = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
                Math::Vector3 world = mesh->transform.transformPoint(centre);
                item.sphereCentre = {world.x, world.y, world.z};
                float halfDiagonal = Math::length(mesh->boundsMax - mesh->boundsMin) * 0.5f;
                // Bounds of -1 to 1 on each axis give a half diagonal of sqrt(3), about 1.73. A
                // transform scaling by 2 makes the radius about 3.46.
                item.sphereRadius = halfDiagonal * largestColumnLength(mesh->transform);
            }
        }
        drawItems.push_back(item);
    }

    // Each count is written as four bytes, low byte first. For example, 300 static casters become
    // 0x2C, 0x01, 0, 0.
    uint8_t counts[8];
    for (int i = 0; i < 4; ++i) {
        counts[i] = uint8_t(staticCasterCount >> (8 * i));
        counts[4 + i] = uint8_t(shadowedLampCount >> (8 * i));
    }
    lampShadowHash = fnv1a(lampShadowHash, counts, sizeof(counts));
}

} // namespace Renderer
