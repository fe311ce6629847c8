#include "tests/support/sample_rats.h"

#include "tests/support/sample_hud.h"
#include "tests/support/skinned_clump.h"

namespace TestSupport {

using namespace RwWriter;

std::vector<SampleFloorPatch> sampleRatFloor() {
    const float x = kSampleRatYardCentre[0], z = kSampleRatYardCentre[1];
    const auto patch = [](float x0, float z0, float x1, float z1, uint8_t grey) {
        return SampleFloorPatch{{{{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}}}, grey};
    };
    // The room's 32 vertices average 22.04 / 32; four at 0.4 and four at 249 / 255 keep that mean
    // within 1e-4.
    return {patch(x - 5, z - 5, x + 5, z + 5, 102), patch(x + 5, z - 5, x + 7, z + 5, 249)};
}

namespace {

// A small creature's skeleton, +z ahead: depth first, as the hierarchy lists them.
const std::vector<SkinnedBone> kRatBones = {
    {0, -1, 0, {0, 0, 0}},            // root
    {1, 0, 0, {0, 0.15f, 0}},         // body
    {2, 1, 3, {0, 0.2f, 0.15f}},      // head
    {3, 1, 2, {0, 0.1f, -0.15f}},     // tail, at the body
    {4, 3, 0, {0, 0.08f, -0.25f}},    // tail, middle
    {5, 4, 1, {0, 0.06f, -0.35f}},    // tail, tip
    {6, 1, 3, {0.1f, 0.05f, 0.1f}},   // left front leg
    {7, 1, 3, {-0.1f, 0.05f, 0.1f}},  // right front leg
    {8, 1, 3, {0.1f, 0.05f, -0.1f}},  // left hind leg
    {9, 1, 1, {-0.1f, 0.05f, -0.1f}}, // right hind leg
};

} // namespace

Bytes sampleRatModel() {
    constexpr float h = 0.15f; // half the side
    GeometryDesc box;
    box.positions = {{-h, 0, -h},     {h, 0, -h},     {h, 0, h},     {-h, 0, h},
                     {-h, 2 * h, -h}, {h, 2 * h, -h}, {h, 2 * h, h}, {-h, 2 * h, h}};
    for (const auto& p : box.positions)
        box.normals.push_back({p[0] / h, p[1] > 0 ? 1.0f : -1.0f, p[2] / h});
    box.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const uint16_t faces[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                                   {1, 5, 6}, {1, 6, 2}, {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}};
    for (const auto& f : faces)
        box.triangles.push_back({f[0], f[1], f[2], 0});
    box.materials = {{{255, 255, 255, 255}, "rat"}};
    // The bottom corners on the nearest legs, the top ones on the head in front and the tail behind.
    for (const uint8_t bone : {9, 8, 6, 7, 3, 3, 2, 2}) {
        box.skin.indices.push_back({bone, 0, 0, 0});
        box.skin.weights.push_back({1, 0, 0, 0});
    }
    return clump(skinnedClump("CJ_RAT", kRatBones, std::move(box)));
}

NativeTexture sampleRatTexture() {
    return plain("rat", {255, 0, 255});
}

} // namespace TestSupport
