#include "tests/support/sample_rats.h"

#include "tests/support/sample_hud.h"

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

Bytes sampleRatModel() {
    constexpr float h = 0.15f; // half the side
    ClumpDesc rat;
    rat.frames[0].nodeName = "CJ_RAT";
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
    rat.geometries = {box};
    rat.atomics = {{0, 0}};
    return clump(rat);
}

NativeTexture sampleRatTexture() {
    return plain("rat", {255, 0, 255});
}

} // namespace TestSupport
