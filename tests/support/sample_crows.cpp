#include "tests/support/sample_crows.h"

#include "tests/support/sample_hud.h"

namespace TestSupport {

using namespace RwWriter;

Bytes sampleCrowModel() {
    // Two crossed quads: a level back 0.12 m wide and an upright keel 0.1 m tall, both 0.35 m long.
    ClumpDesc desc;
    desc.frames[0].nodeName = "CJ_CROW";
    GeometryDesc g;
    g.positions = {{-0.06f, 0.05f, -0.175f}, {0.06f, 0.05f, -0.175f}, {0.06f, 0.05f, 0.175f},
                   {-0.06f, 0.05f, 0.175f},  {0.0f, 0.0f, -0.175f},   {0.0f, 0.1f, -0.175f},
                   {0.0f, 0.1f, 0.175f},     {0.0f, 0.0f, 0.175f}};
    g.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    g.triangles = {{0, 2, 1, 0}, {0, 3, 2, 0}, {4, 5, 6, 0}, {4, 6, 7, 0}};
    g.materials = {{{255, 255, 255, 255}, "crow"}};
    desc.geometries = {g};
    desc.atomics = {{0, 0}};
    return clump(desc);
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
