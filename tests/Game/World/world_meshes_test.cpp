/*
 * Tests Game::LevelWorld::buildLayerMeshes, which turns an Assets::BspWorld into meshes in a
 * Renderer::Scene, fills the level's collision, material-class, footstep, floor-colour and
 * prelight lists, and writes a summary to stderr. The helpers build small sectors and
 * one-triangle-per-material worlds, capture the log and pick the meshes out of the scene's
 * entities. The tests cover vertex sharing and corner order, duplicate detection, hidden inv_
 * materials, shadow and alpha flags per layer, and malformed sectors. They also check that a
 * layer-1 build adds no collision triangles and leaves the mean prelight unchanged.
 */
#include "Assets/bsp_world.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

using P = std::array<float, 3>;

// A sector with every per-vertex list as long as its positions, prelight grey 0.5.
Assets::BspSector sector(std::vector<P> positions, std::vector<Assets::BspTriangle> triangles) {
    Assets::BspSector s;
    // Every normal points up and every texture coordinate is zero, so only the positions tell the
    // triangles apart.
    s.normals.assign(positions.size(), {0, 1, 0});
    s.uvs.assign(positions.size(), {0, 0});
    s.colours.assign(positions.size(), {0.5f, 0.5f, 0.5f, 1});
    // Positions are moved in only after the three lists above have been sized from them; moving
    // first would size them from a moved-from vector.
    s.positions = std::move(positions);
    s.triangles = std::move(triangles);
    return s;
}

// A world of one triangle (0,0,0)-(1,0,0)-(0,0,1) per material name, each in its own sector.
Assets::BspWorld worldOfMaterials(const std::vector<std::string>& names) {
    Assets::BspWorld world;
    world.materials = names;
    // Triangle i uses material i and sits at height y = i, so no two triangles share corners and
    // the duplicate check never drops one. With three names the heights are 0, 1 and 2.
    for (uint32_t i = 0; i < names.size(); ++i)
        world.sectors.push_back(
            sector({{0, float(i), 0}, {1, float(i), 0}, {0, float(i), 1}}, {{0, 1, 2, i}}));
    return world;
}

std::vector<Renderer::Mesh*> meshesOf(const Renderer::Scene& scene) {
    // Only the scene's entities that are Renderer::Mesh are kept, in scene order, so tests can
    // index meshes in the order they were added.
    std::vector<Renderer::Mesh*> meshes;
    for (const auto& entity : scene.entities)
        if (auto* mesh = dynamic_cast<Renderer::Mesh*>(entity.get()))
            meshes.push_back(mesh);
    return meshes;
}

// A 2x2 picture whose alpha makes it opaque (0), cut-out (1) or blended (2).
void addTexture(Renderer::TextureStore& store, const std::string& name, uint8_t alphaClass) {
    // Sixteen bytes of 200 fill the 2x2 picture at four bytes a pixel.
    store.addPicture(name, 2, 2, std::vector<uint8_t>(16, 200), alphaClass);
}

std::string build(Game::LevelWorld& world, Renderer::Scene& scene, const Assets::BspWorld& bsp, int layer) {
    // Everything buildLayerMeshes writes to stderr during the call is returned, so tests can match
    // the summary line and the per-material lines.
    CaptureStderr();
    world.buildLayerMeshes(scene, bsp, layer);
    return GetCapturedStderr();
}

} // namespace

TEST(WorldMeshes, SummaryLineAndVertexOrder) {
    Game::LevelWorld world;
    world.centre = {1, 0, 0};
    world.scale = 2;
    addTexture(world.textures, "floor", 0);
    Assets::BspWorld bsp;
    bsp.materials = {"floor.tga", "b.tga", "a.tga"};
    // Sector 0 holds two floor triangles sharing two corners and one b.tga triangle; sector 1
    // holds an a.tga triangle and a reversed copy of it that uses b.tga.
    bsp.sectors = {
        sector({{1, 0, 0}, {2, 0, 0}, {1, 0, 1}, {2, 0, 1}}, {{0, 1, 2, 0}, {1, 3, 2, 0}, {0, 1, 3, 1}}),
        sector({{5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, {{0, 1, 2, 2}, {0, 2, 1, 1}})};
    Renderer::Scene scene;
    // The four drawn triangles are two floor, one b and one a, while collisionTris=5 also counts
    // the duplicate. Only floor.tga finds a texture, stored as "floor". The two missing names are
    // listed a.tga before b.tga, although the material list has b first.
    EXPECT_EQ(build(world, scene, bsp, 0),
              "level: world meshes=3 tris=4 textured=1 hiddenInvTris=0 duplicateTris=1 missingTextures=2 "
              "collisionTris=5 typed=0 scale=2 meanPrelight=(0.5, 0.5, 0.5)\n"
              "level:   [missingtex] a.tga\n"
              "level:   [missingtex] b.tga\n");

    // Corners are visited c, b, a; the triangle keeps a, b, c. Vertices are shared within a mesh.
    const auto meshes = meshesOf(scene);
    ASSERT_EQ(meshes.size(), 3u);
    const Renderer::Mesh& floor = *meshes[0];
    ASSERT_EQ(floor.vertices.size(), 4u);
    EXPECT_EQ(floor.vertices[0].position, Math::Vector3(0, 0, 2)); // (1,0,1) less the centre, times 2
    EXPECT_EQ(floor.vertices[1].position, Math::Vector3(2, 0, 0));
    EXPECT_EQ(floor.vertices[2].position, Math::Vector3(0, 0, 0));
    EXPECT_EQ(floor.vertices[3].position, Math::Vector3(2, 0, 2));
    ASSERT_EQ(floor.triangles.size(), 2u);
    // Visiting c first makes (1,0,1) vertex 0, (2,0,0) vertex 1 and (1,0,0) vertex 2, so a, b, c
    // reads 2, 1, 0. The second triangle reuses vertices 1 and 0 and adds (2,0,1) as vertex 3.
    EXPECT_EQ(floor.triangles[0].indices, (std::array<uint32_t, 3>{2, 1, 0}));
    EXPECT_EQ(floor.triangles[1].indices, (std::array<uint32_t, 3>{1, 3, 0}));
    EXPECT_TRUE(floor.hasBounds);
    EXPECT_EQ(floor.boundsMin, Math::Vector3(0, 0, 0));
    EXPECT_EQ(floor.boundsMax, Math::Vector3(2, 0, 2));
    EXPECT_EQ(floor.material.flags, 0x101829u);
    EXPECT_NE(floor.material.texture, nullptr);
    // Contrast shadeMode 0 for the sector without prelight colours in
    // PerTriangleListsAndIncompleteSectors.
    EXPECT_EQ(floor.shadeMode, 1);
    // The second sector's second triangle repeats its first with the other winding: not drawn, but
    // it collides.
    EXPECT_EQ(meshes[2]->triangles.size(), 1u);
    // Collision triangles follow sector, then triangle order. Sector 0 fills 0 to 2, so index 3 is
    // sector 1's first triangle, whose corner (5,0,0) less the centre, times 2, is (8,0,0).
    EXPECT_EQ(world.collisionTriangles[3].a, Math::Vector3(8, 0, 0));
    EXPECT_EQ(world.entityIds.size(), 3u);
    // There is one entity id per mesh, in mesh order.
    EXPECT_EQ(world.entityIds[0], int32_t(meshes[0]->id));
}

TEST(WorldMeshes, DuplicateKeysIgnoreCornerOrderAndHalfCentimetres) {
    struct Case {
        const char* what;
        std::vector<P> second; // the corners of the second triangle
        bool otherSector;
        size_t duplicates;
    } cases[] = {
        {"same", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, false, 1},
        {"rotated", {{4, 5, 6}, {7, 8, 9}, {1, 2, 3}}, false, 1},
        {"reversed", {{1, 2, 3}, {7, 8, 9}, {4, 5, 6}}, false, 1},
        {"another sector", {{7, 8, 9}, {1, 2, 3}, {4, 5, 6}}, true, 1},
        {"0.004 off", {{1.004f, 2, 3}, {4, 5, 6}, {7, 8, 9.004f}}, false, 1},
        {"0.006 off", {{1.006f, 2, 3}, {4, 5, 6}, {7, 8, 9}}, false, 0},
        {"0.01 off", {{1, 2, 3}, {4, 5, 6}, {7, 8, 8.99f}}, false, 0},
    };
    for (const Case& c : cases) {
        Assets::BspWorld bsp;
        bsp.materials = {"m"};
        // The first triangle starts at x = 0.996. The cases agree with rounding each coordinate to
        // hundredths: 0.996 and 1.004 both give 1.00, 1.006 gives 1.01, and 8.99 stays apart from
        // 9.
        bsp.sectors.push_back(sector({{0.996f, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2, 0}}));
        Assets::BspSector second = sector(c.second, {{0, 1, 2, 0}});
        if (c.otherSector)
            bsp.sectors.push_back(second);
        else {
            bsp.sectors[0].positions.insert(bsp.sectors[0].positions.end(), c.second.begin(), c.second.end());
            // The per-vertex lists grow to six to match the positions; in
            // PerTriangleListsAndIncompleteSectors a sector one texture coordinate short is not
            // drawn at all.
            bsp.sectors[0].normals.resize(6, {0, 1, 0});
            bsp.sectors[0].uvs.resize(6, {0, 0});
            bsp.sectors[0].colours.resize(6, {1, 1, 1, 1});
            bsp.sectors[0].triangles.push_back({3, 4, 5, 0});
        }
        Game::LevelWorld world;
        world.scale = 1;
        Renderer::Scene scene;
        build(world, scene, bsp, 0);
        size_t drawn = 0;
        for (const Renderer::Mesh* mesh : meshesOf(scene))
            drawn += mesh->triangles.size();
        // A duplicate is only left out of drawing, so one drawn triangle remains.
        EXPECT_EQ(drawn, 2 - c.duplicates) << c.what;
        EXPECT_EQ(world.collisionTriangles.size(), 2u) << c.what; // duplicates still collide
    }
}

TEST(WorldMeshes, OutlandishCoordinatesMakeKeysWithoutOverflow) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    Assets::BspWorld bsp;
    bsp.materials = {"m"};
    // The second triangle is the first rotated by one corner. With infinite, NaN and near-maximum
    // float coordinates, its key must still match the first one's.
    bsp.sectors.push_back(sector({{1e30f, -1e30f, kInf}, {-kInf, kNaN, 3e38f}, {kNaN, kNaN, kNaN}},
                                 {{0, 1, 2, 0}, {1, 2, 0, 0}}));
    Game::LevelWorld world;
    world.scale = 1;
    Renderer::Scene scene;
    const std::string log = build(world, scene, bsp, 0);
    EXPECT_NE(log.find(" tris=1 "), std::string::npos) << log;
    EXPECT_NE(log.find(" duplicateTris=1 "), std::string::npos) << log;
}

TEST(WorldMeshes, HiddenTexturesCollideWithoutBeingDrawn) {
    // In these cases a name is hidden when it begins with inv_ in any letter case, with or without
    // an extension. Plain inv, and inv_ found later in the name, stay drawn.
    struct Case {
        const char* name;
        bool hidden;
    } cases[] = {{"INV_x.tga", true}, {"inv_", true},     {"inv_.tga", true},   {"Inv_Wall", true},
                 {"inv", false},      {"inv.tga", false}, {"invisible", false}, {"xinv_", false}};
    for (const Case& c : cases) {
        Game::LevelWorld world;
        world.scale = 1;
        Renderer::Scene scene;
        const std::string log = build(world, scene, worldOfMaterials({c.name}), 0);
        EXPECT_EQ(meshesOf(scene).size(), c.hidden ? 0u : 1u) << c.name;
        EXPECT_EQ(log.find(" hiddenInvTris=1 ") != std::string::npos, c.hidden) << c.name << ": " << log;
        EXPECT_EQ(world.collisionTriangles.size(), 1u) << c.name;
    }
}

TEST(WorldMeshes, ShadowAndAlphaFlagsPerLayer) {
    // In layer 0, alpha class 2 adds 0x4000 and class 1 adds 0x8000; a mesh is painted only with
    // shadow in the name and class 2, and every layer-0 mesh casts. In layer 1 the flags are the
    // same whatever the class or texture, names containing shadow are painted, nothing casts, and
    // no collision is added.
    struct Case {
        int layer;
        const char* name;
        uint8_t alphaClass; // of the texture; 255: not in the store
        uint32_t flags;
        bool painted;
        bool casts;
    } cases[] = {
        {0, "Wall_Shadow.tga", 2, 0x101829 | 0x4000, true, true},
        {0, "wall_shadow", 1, 0x101829 | 0x8000, false, true},
        {0, "wall_shadow", 0, 0x101829, false, true},
        {0, "glass", 2, 0x101829 | 0x4000, false, true},
        {1, "blob_SHADOW", 0, 0x101829 | 0x4000, true, false},
        {1, "blob_shadow", 1, 0x101829 | 0x4000, true, false},
        {1, "crack", 1, 0x101829 | 0x4000, false, false},
        {1, "soot_shadow", 255, 0x101829 | 0x4000, true, false},
    };
    for (const Case& c : cases) {
        Game::LevelWorld world;
        world.scale = 1;
        if (c.alphaClass != 255)
            addTexture(world.textures, c.name, c.alphaClass);
        Renderer::Scene scene;
        build(world, scene, worldOfMaterials({c.name}), c.layer);
        const auto meshes = meshesOf(scene);
        ASSERT_EQ(meshes.size(), 1u);
        const std::string what = std::to_string(c.layer) + " " + c.name;
        EXPECT_EQ(meshes[0]->material.flags, c.flags) << what;
        EXPECT_EQ(meshes[0]->paintedShadow, c.painted) << what;
        EXPECT_EQ(meshes[0]->castsShadow, c.casts) << what;
        EXPECT_EQ(world.paintedShadowCount, c.painted ? 1 : 0) << what;
        EXPECT_EQ(world.collisionTriangles.size(), c.layer == 0 ? 1u : 0u) << what;
    }
}

TEST(WorldMeshes, PerTriangleListsAndIncompleteSectors) {
    Game::LevelWorld world;
    world.scale = 1;
    world.surfaceMaterials.types = {{"metal_plate", 3}, {"grass.tga", 5}};
    Assets::BspWorld bsp;
    // Grass.tga finds the type listed as grass.tga regardless of letter case, while unknown has no
    // type.
    bsp.materials = {"metal_plate", "Grass.tga", "unknown"};
    // 0: classed materials; 1: a material index past the list; 2: one texture coordinate short;
    // 3: a corner index past the vertices (left out everywhere); 4: no prelight colours.
    bsp.sectors.push_back(sector({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 0}},
                                 {{0, 1, 2, 0}, {1, 3, 2, 1}, {1, 4, 3, 2}}));
    bsp.sectors.push_back(sector({{0, 1, 0}, {1, 1, 0}, {0, 1, 1}}, {{0, 1, 2, 7}}));
    bsp.sectors.push_back(sector({{0, 2, 0}, {1, 2, 0}, {0, 2, 1}}, {{0, 1, 2, 1}}));
    bsp.sectors.back().uvs.pop_back();
    bsp.sectors.back().colours.assign(3, {0.2f, 0.2f, 0.2f, 1});
    bsp.sectors.push_back(sector({{0, 3, 0}, {1, 3, 0}, {0, 3, 1}}, {{0, 1, 3, 0}}));
    bsp.sectors.push_back(sector({{0, 4, 0}, {1, 4, 0}, {0, 4, 1}}, {{0, 1, 2, 0}}));
    bsp.sectors.back().colours.clear();
    Renderer::Scene scene;
    const std::string log = build(world, scene, bsp, 0);

    // The six collision triangles are three from sector 0 and one each from sectors 1, 2 and 4;
    // sector 3's triangle is dropped.
    EXPECT_EQ(world.collisionTriangles.size(), 6u);
    // Per collision triangle: metal_plate 3, Grass.tga 5, unknown 0, the out-of-range material 0,
    // sector 2's Grass.tga 5 and sector 4's metal_plate 3.
    EXPECT_EQ(world.materialClasses, (std::vector<uint8_t>{3, 5, 0, 0, 5, 3}));
    // Classes 3 and 0 give the same footstep values here, while class 5 gives 1.
    EXPECT_EQ(world.footstepSurfaces, (std::vector<uint8_t>{3, 1, 0, 0, 1, 3}));
    ASSERT_EQ(world.floorColours.size(), 6u);
    EXPECT_EQ(world.floorColours[4][0], 0.2f);
    EXPECT_EQ(world.floorColours[5][0], 1.0f); // no prelight: white
    // Prelight of sectors 0 to 3 (5 + 3 + 3 + 3 vertices): 11 at 0.5 and 3 at 0.2.
    EXPECT_FLOAT_EQ(world.meanPrelight.x, (11 * 0.5f + 3 * 0.2f) / 14);
    // Drawn: sector 0's three groups, sector 1's untextured group, sector 4; not sectors 2 and 3.
    const auto meshes = meshesOf(scene);
    ASSERT_EQ(meshes.size(), 5u);
    // Sector 4 has no prelight, so its mesh gets shadeMode 0 and white vertex colours.
    EXPECT_EQ(meshes[4]->shadeMode, 0);
    EXPECT_EQ(meshes[4]->vertices[0].colour, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_NE(log.find(" missingTextures=3 "), std::string::npos) << log; // the empty name is not missing
    // typed counts the triangles with a nonzero class: 3, 5, 5 and 3.
    EXPECT_NE(log.find(" typed=4 "), std::string::npos) << log;
}

TEST(WorldMeshes, DecalLayerKeepsTheWorldsLists) {
    Game::LevelWorld world;
    world.scale = 1;
    Renderer::Scene scene;
    build(world, scene, worldOfMaterials({"floor"}), 0);
    const Math::Vector3 prelight = world.meanPrelight;
    Assets::BspWorld decals = worldOfMaterials({"a", "b"});
    for (auto& s : decals.sectors)
        s.colours.assign(3, {0.9f, 0.9f, 0.9f, 1});
    // Layer 1 is built into the same world after layer 0, and its 0.9 prelight must not move the
    // mean.
    const std::string log = build(world, scene, decals, 1);
    // Searching backwards from position 0 matches only at the start, so the log must begin with
    // the decal summary. Its collisionTris=1 and meanPrelight are the values the world kept from
    // layer 0.
    EXPECT_EQ(log.rfind("level: decal layer meshes=2 tris=2 textured=0 hiddenInvTris=0 duplicateTris=0 "
                        "missingTextures=2 collisionTris=1 typed=0 scale=1 meanPrelight=(0.5, 0.5, 0.5)\n",
                        0),
              0u)
        << log;
    EXPECT_EQ(world.meanPrelight, prelight);
    EXPECT_EQ(world.collisionTriangles.size(), 1u);

    // A world without prelit sectors keeps the starting mean.
    Game::LevelWorld unlit;
    unlit.scale = 1;
    Assets::BspWorld dark = worldOfMaterials({"floor"});
    dark.sectors[0].colours.clear();
    build(unlit, scene, dark, 0);
    EXPECT_EQ(unlit.meanPrelight, Math::Vector3(0.1f, 0.1f, 0.1f));
}
