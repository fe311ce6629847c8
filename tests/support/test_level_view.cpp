#include "tests/support/test_level_view.h"

#include "tests/support/rw_writer.h"
#include "tests/support/spline_writer.h"

#include <bit>

namespace TestSupport {

// The test level's files for the hunters' view, requests, noises, script camera and lights: the
// weathers CLEAR and RAINY, the 4 s camera path "cam4" and the 4 s look-at path "look4".
void addViewFiles(TestLevelFiles& files) {
    const std::string level = std::string("levels\\") + TestLevel::kName + "\\";
    if (files.extraPackFiles) {
        files.extraPackFiles->push_back(
            {level + "levelSetup.ini",
             writeRecordText({{"RAINY", {{"FOGSTART", "20"}, {"FARCLIP", "60"}, {"SKY", "40", "40", "50"}}},
                              {"CLEAR", {{"FARCLIP", "150"}, {"SKY", "90", "120", "200"}}}})});
        files.extraPackFiles->push_back(
            {level + "spl\\splines.ini",
             writeRecordText({{"cam4", {{"DURATION", "4"}, {"ISFOLLOW", "1"}, {"ISSMOOTH", "0"}}},
                              {"look4", {{"DURATION", "4"}, {"ISFOLLOW", "0"}, {"ISSMOOTH", "0"}}}})});
    }
    // Script positions; the test level's world is centred on the origin at scale 1.
    files.levelFiles["spl/splines.spl"] =
        writeSplines({{{{0, 2, 0}, {8, 2, 0}, {8, 2, 8}}}, {{{0, 1, -10}, {10, 1, -10}}}});
}

void addLamp(TestLevelFiles& files) {
    const auto bits = [](float value) { return std::bit_cast<int32_t>(value); };
    // Type 1 (spot), 60 degrees, 12 m, warm white, flag byte 1.
    files.instances.push_back({"lamp_post",
                               "lamp01",
                               {-6, 6, 0},
                               {0, 0, 0, 1},
                               "Light_Inst",
                               {1, 60, 12, bits(1.0f), bits(0.8f), bits(0.5f), 1}});
    using namespace RwWriter;
    ClumpDesc box;
    box.frames[0].nodeName = "box";
    GeometryDesc quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    quad.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    quad.uvs = {{0, 0}, {1, 0}, {1, 1}};
    quad.triangles = {{0, 1, 2, 0}};
    quad.materials = {{{255, 255, 255, 255}, ""}};
    box.geometries = {quad};
    box.atomics = {{0, 0}};
    files.levelFiles.try_emplace("pak/modelspc.dff", clump(box));
}

void addWallQuad(TestLevel& level, float x, float z0, float z1, float height) {
    std::vector<Game::CollisionTriangle> triangles = level.collision.grid.triangles;
    const Math::Vector3 a{x, 0, z0}, b{x, 0, z1}, c{x, height, z1}, d{x, height, z0};
    Game::CollisionTriangle first;
    first.a = a;
    first.b = b;
    first.c = c;
    Game::CollisionTriangle second;
    second.a = a;
    second.b = c;
    second.c = d;
    triangles.push_back(first);
    triangles.push_back(second);
    level.collision.grid.build(triangles, level.collision.grid.cellSize);
}

} // namespace TestSupport
