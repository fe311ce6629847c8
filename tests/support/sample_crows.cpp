#include "tests/support/sample_crows.h"

#include "tests/support/sample_hud.h"
#include "tests/support/skinned_clump.h"

namespace TestSupport {

using namespace RwWriter;

namespace {

// A bird's skeleton, +z ahead: depth first, as the hierarchy lists them.
const std::vector<SkinnedBone> kCrowBones = {
    {0, -1, 0, {0, 0, 0}},         // root
    {1, 0, 0, {0, 0.05f, 0}},      // body
    {2, 1, 2, {0, 0.06f, 0.1f}},   // neck
    {3, 2, 1, {0, 0.07f, 0.16f}},  // head
    {4, 1, 3, {0, 0.05f, -0.15f}}, // tail
    {5, 1, 3, {0.06f, 0.05f, 0}},  // left wing
    {6, 1, 3, {-0.06f, 0.05f, 0}}, // right wing
    {7, 1, 3, {0.02f, 0, 0}},      // left leg
    {8, 1, 1, {-0.02f, 0, 0}},     // right leg
};

} // namespace

Bytes sampleCrowModel() {
    // Two crossed quads: a level back 0.12 m wide and an upright keel 0.1 m tall, both 0.35 m long.
    GeometryDesc g;
    g.positions = {{-0.06f, 0.05f, -0.175f}, {0.06f, 0.05f, -0.175f}, {0.06f, 0.05f, 0.175f},
                   {-0.06f, 0.05f, 0.175f},  {0.0f, 0.0f, -0.175f},   {0.0f, 0.1f, -0.175f},
                   {0.0f, 0.1f, 0.175f},     {0.0f, 0.0f, 0.175f}};
    g.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    g.triangles = {{0, 2, 1, 0}, {0, 3, 2, 0}, {4, 5, 6, 0}, {4, 6, 7, 0}};
    g.materials = {{{255, 255, 255, 255}, "crow"}};
    // The back's rear corners on the tail and its front ones on the wings; the keel's on the legs
    // below, the body above and the head in front.
    for (const uint8_t bone : {4, 4, 5, 6, 8, 1, 3, 7}) {
        g.skin.indices.push_back({bone, 0, 0, 0});
        g.skin.weights.push_back({1, 0, 0, 0});
    }
    return clump(skinnedClump("CJ_CROW", kCrowBones, std::move(g)));
}

NativeTexture sampleCrowTexture() {
    return plain("crow", {25, 25, 30});
}

std::vector<NativeTexture> sampleCrowArt() {
    NativeTexture cloud;
    cloud.name = "cloud";
    cloud.alphaOrFormat = 1;
    cloud.width = cloud.height = 4;
    Bytes pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool middle = (x == 1 || x == 2) && (y == 1 || y == 2);
            pixels.insert(pixels.end(), {255, 255, 255, uint8_t(middle ? 255 : 96)});
        }
    cloud.levels = {pixels};
    return {cloud};
}

} // namespace TestSupport
