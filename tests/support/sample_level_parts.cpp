/*
 * Builds the geometry pieces that the sample level's writers reuse: world-sector quads, sky boxes,
 * upright plates, the crate and lamp clumps, and collision entries. sampleQuad is the base piece,
 * and appendSectorPart merges quads into one sector by shifting triangle indices. sampleSkyBox
 * builds its six faces from sampleQuad. The clumps hang their stages as child frames of frame 0,
 * and each atomic pairs a frame index with a geometry index.
 */
#include "tests/support/sample_level_parts.h"

#include "tests/support/sample_coronas.h"

#include <algorithm>

namespace TestSupport {

using namespace RwWriter;

// Two triangles, 0-1-2 and 0-2-3, cover the quad, so the corners must go round its edge in order.
// Bounds start inverted at plus and minus 1e9 and are pulled in to the corners, so the floor's
// dark corner gives min (-10, 0, -10) and max (-2, 0, -2).
WorldSector sampleQuad(std::array<std::array<float, 3>, 4> corners, uint16_t materialIndex,
                       std::array<int8_t, 3> normal) {
    WorldSector s;
    s.positions.assign(corners.begin(), corners.end());
    s.normals.assign(4, normal);
    s.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Grey prelight by default; callers overwrite these colours where they want dark or full
    // white.
    s.colours.assign(4, {200, 200, 200, 255});
    s.triangles = {{0, 1, 2, materialIndex}, {0, 2, 3, materialIndex}};
    s.boundsMin = {1e9f, 1e9f, 1e9f};
    s.boundsMax = {-1e9f, -1e9f, -1e9f};
    for (const auto& p : corners)
        for (int k = 0; k < 3; ++k) {
            s.boundsMin[k] = std::min(s.boundsMin[k], p[k]);
            s.boundsMax[k] = std::max(s.boundsMax[k], p[k]);
        }
    return s;
}

void appendSectorPart(WorldSector& sector, const WorldSector& part) {
    // The part's indices are shifted by the sector's old vertex count, so a quad appended to a
    // 4-vertex sector has 0, 1, 2 turned into 4, 5, 6. Indices are 16-bit, and bounds are not
    // merged, so callers set the bounds themselves.
    const auto base = uint16_t(sector.positions.size());
    sector.positions.insert(sector.positions.end(), part.positions.begin(), part.positions.end());
    sector.normals.insert(sector.normals.end(), part.normals.begin(), part.normals.end());
    sector.uvs.insert(sector.uvs.end(), part.uvs.begin(), part.uvs.end());
    sector.colours.insert(sector.colours.end(), part.colours.begin(), part.colours.end());
    for (auto triangle : part.triangles) {
        for (int k = 0; k < 3; ++k)
            triangle[size_t(k)] = uint16_t(triangle[size_t(k)] + base);
        sector.triangles.push_back(triangle);
    }
}

std::vector<WorldSector> sampleSkyBox(std::array<float, 3> centre, float reach, uint16_t materialIndex) {
    // The corner with signs (sx, sy, sz) lies reach away from the centre along each axis, so reach
    // 100 makes a 200 m cube.
    const auto corner = [&](int sx, int sy, int sz) {
        return std::array<float, 3>{centre[0] + float(sx) * reach, centre[1] + float(sy) * reach,
                                    centre[2] + float(sz) * reach};
    };
    std::vector<WorldSector> faces = {
        sampleQuad({corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1)},
                   materialIndex, {0, 0, 127}), // north
        sampleQuad({corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), corner(-1, -1, 1)}, materialIndex,
                   {0, 0, -127}), // south
        sampleQuad({corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1)}, materialIndex,
                   {-127, 0, 0}), // east
        sampleQuad({corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1), corner(-1, -1, -1)},
                   materialIndex, {127, 0, 0}), // west
        sampleQuad({corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1)}, materialIndex,
                   {0, -127, 0}), // top
        sampleQuad({corner(-1, -1, 1), corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1)},
                   materialIndex, {0, 127, 0}), // bottom
    };
    // Full white prelight, so the sky texture shows its own colour.
    for (WorldSector& face : faces)
        face.colours.assign(4, {255, 255, 255, 255});
    return faces;
}

// A plate in the x-y plane from the origin, width along x and height along y, facing +z, with the
// "crate" material.
GeometryDesc sampleUpright(float width, float height) {
    GeometryDesc g;
    g.positions = {{0, 0, 0}, {width, 0, 0}, {width, height, 0}, {0, height, 0}};
    g.normals.assign(4, {0, 0, 1});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    g.materials = {{{255, 255, 255, 255}, "crate"}};
    return g;
}

ClumpDesc sampleCrateClump() {
    ClumpDesc crate;
    crate.frames[0].nodeName = "crate";
    GeometryDesc box;
    // Only two faces exist: the front at z 0 (vertices 0 to 3) and the side at x 1 (vertices 1, 4,
    // 5, 2).
    box.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}};
    box.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}};
    box.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 1}};
    box.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}, {1, 4, 5, 0}, {1, 5, 2, 0}};
    box.materials = {{{255, 255, 255, 255}, "crate"}};
    // Intact (crate_L0) and broken (crate_L1, half as tall) below the root frame: its damage stages.
    for (const char* part : {"crate_L0", "crate_L1"}) {
        FrameDesc frame;
        frame.parent = 0;
        frame.nodeName = part;
        crate.frames.push_back(frame);
    }
    GeometryDesc broken = box;
    // Halving y flattens the broken stage to 0.5 m on the same base.
    for (auto& position : broken.positions)
        position[1] *= 0.5f;
    crate.geometries = {box, broken};
    // Frame 1 (crate_L0) shows the whole box and frame 2 (crate_L1) the broken one; the root frame
    // 0 carries no geometry.
    crate.atomics = {{1, 0}, {2, 1}};
    return crate;
}

ClumpDesc sampleLampClump() {
    ClumpDesc lamp;
    lamp.frames[0].nodeName = "lamp";
    for (const char* part : {"lamp_L0", "lamp_L1"}) {
        FrameDesc frame;
        frame.parent = 0;
        frame.nodeName = part;
        lamp.frames.push_back(frame);
    }
    FrameDesc hotspot; // where the lamp's corona shines
    hotspot.parent = 0;
    hotspot.nodeName = "HOTSPOT";
    // Identity rotation, with kSampleLampHotspot as the translation in the last three entries,
    // relative to the root frame.
    hotspot.matrix = {
        1, 0, 0, 0, 1, 0, 0, 0, 1, kSampleLampHotspot[0], kSampleLampHotspot[1], kSampleLampHotspot[2]};
    lamp.frames.push_back(hotspot);
    // lamp_L0 gets the 2.5 m post and lamp_L1 a 1 m stump, both 0.2 m wide.
    lamp.geometries = {sampleUpright(0.2f, 2.5f), sampleUpright(0.2f, 1.0f)};
    lamp.atomics = {{1, 0}, {2, 1}};
    return lamp;
}

ColEntryDesc sampleCrateCollision() {
    ColEntryDesc crate;
    crate.name = "crate";
    // The sphere is centred in the 1 m cube with radius 0.87, just over half the cube's diagonal
    // (about 0.866), so it encloses every corner. The faces cover only the front.
    crate.spheres = {{{0.5f, 0.5f, 0.5f}, 0.87f, {}}};
    crate.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    crate.faces = {{0, 1, 2}, {0, 2, 3}};
    return crate;
}

ColEntryDesc sampleLampCollision() {
    ColEntryDesc lamp; // the lamp post: one sphere, no faces
    lamp.name = "lamp";
    // The sphere sits at the post's mid-height of 1.25 m, 0.1 m along x in the middle of the 0.2 m
    // plate.
    lamp.spheres = {{{0.1f, 1.25f, 0}, 0.3f, {}}};
    return lamp;
}

ColEntryDesc samplePlayerCollision() {
    ColEntryDesc player;
    player.name = "player";
    // One sphere at 0.9 m and one line from there down to the origin at the feet.
    player.spheres = {{{0, 0.9f, 0}, 0.35f, {}}};
    player.lines = {{0, 0.9f, 0, 0, 0, 0}};
    return player;
}

} // namespace TestSupport
