/*
 * Tests how Game::Decals cuts a square decal to the level's collision triangles and adds it to the
 * scene as a mesh. DecalWorld builds a floor of two coloured triangles and a wall, registers the
 * textures, and binds everything with reset before any add. Its add forwards to Decals::add with
 * one seeded generator, so a copy of that generator can predict a random size. Ids count up from
 * 1, and 0 means refused. At most 130 records are kept, and the oldest mesh leaves the scene.
 * Decals::clipPolygon is also tested directly.
 */
#include "Game/Session/decals.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"
#include "tests/support/math_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Math::Vector3;

namespace {

using TestSupport::kNaN;

// A 10 m floor quad at y 0 around the origin, coloured per triangle (red, then green), and a wall
// quad in the plane x = 3 facing -x (towards the origin), grey; the HUD store holds every decal
// texture the kinds name.
struct DecalWorld {
    Game::LevelWorld world;
    Renderer::Scene scene;
    Renderer::TextureStore textures;
    Game::Decals decals;
    // One generator serves every add of a fixture; RandomSizeComesFromTheKindsRange copies it
    // before adding to replay the first draw.
    std::mt19937 random{0x44454341};

    DecalWorld() {
        const Vector3 a{-5, 0, -5}, b{5, 0, -5}, c{5, 0, 5}, d{-5, 0, 5};
        // Counter-clockwise seen from above, so (b - a) x (c - a) points up.
        world.collisionTriangles = {{a, d, c}, {a, c, b}};
        // Each entry holds RGBA for a triangle's three corners and matches collisionTriangles by
        // index. The wall triangles pushed below have no entry, which is why wall decals come out
        // white.
        world.floorColours = {{1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}};
        const Vector3 w0{3, 0, -2}, w1{3, 0, 2}, w2{3, 2, 2}, w3{3, 2, -2};
        world.collisionTriangles.push_back({w0, w2, w1}); // normal -x
        world.collisionTriangles.push_back({w0, w3, w2});
        // Each texture is 2 by 2 with 16 bytes of 255, four bytes per pixel.
        for (const char* name : {"test", "blood", "blood2", "blood3", "blood_dead", "melee", "explos",
                                 "fluid", "bh_metal", "bh_stone", "bh_wood", "bh_glass", "bh_fabric"})
            textures.addPicture(name, 2, 2, std::vector<uint8_t>(16, 255), 0);
        decals.reset(&scene, nullptr, &world, &textures);
    }

    uint32_t add(uint32_t kind, const Vector3& at, const Vector3& normal, float size, float angle = 0.0f) {
        return decals.add(kind, at, normal, size, angle, random);
    }
    // An id that is not found records a test failure and returns a static empty mesh, so the
    // caller gets a valid reference and the test continues.
    const Renderer::Mesh& mesh(uint32_t id) const {
        for (const Game::Decals::Record& record : decals.decals)
            if (record.id == id)
                return *record.mesh;
        ADD_FAILURE() << "no decal " << id;
        static Renderer::Mesh none;
        return none;
    }
};

// The areas are measured in the mesh's own coordinates, before its transform.
float area(const Renderer::Mesh& mesh) {
    float sum = 0.0f;
    for (const Renderer::MeshTriangle& t : mesh.triangles) {
        const Vector3& p0 = mesh.vertices[t.indices[0]].position;
        const Vector3& p1 = mesh.vertices[t.indices[1]].position;
        const Vector3& p2 = mesh.vertices[t.indices[2]].position;
        sum += 0.5f * Math::length(Math::cross(p1 - p0, p2 - p0));
    }
    return sum;
}

// A 0.5 m square has area 0.25; at x = 5 the floor's edge cuts it in half, to 0.125. Vertices sit
// 0.01 above the surface in mesh space, and the transform only translates to the hit point.
TEST(Decals, FloorDecalIsAClippedSquareLiftedOffTheSurface) {
    struct Case {
        const char* what;
        Vector3 at;
        float angle;
        float expectedArea;
    } cases[] = {
        {"square on the floor", {0, 0, 0}, 0.0f, 0.25f},
        {"turned 30 degrees", {1, 0, 1}, 30.0f, 0.25f},
        {"across the two triangles' diagonal", {2, 0, 2}, 45.0f, 0.25f},
        {"half over the floor's edge", {5, 0, 0}, 0.0f, 0.125f},
    };
    for (const Case& c : cases) {
        DecalWorld w;
        const uint32_t id = w.add(1, c.at, {0, 1, 0}, 0.5f, c.angle);
        ASSERT_EQ(id, 1u) << c.what;
        const Renderer::Mesh& mesh = w.mesh(id);
        EXPECT_NEAR(area(mesh), c.expectedArea, 1e-4f) << c.what;
        EXPECT_TRUE(mesh.visible && !mesh.castsShadow) << c.what;
        EXPECT_EQ(mesh.material.flags, 0x105809u);
        EXPECT_EQ(mesh.shadeMode, 1);
        EXPECT_EQ(mesh.material.texture, w.textures.find("blood"));
        EXPECT_FLOAT_EQ(mesh.tint[3], 1.0f);
        EXPECT_EQ(mesh.transform, Math::Matrix4::translation(c.at)) << c.what;
        for (const Renderer::MeshVertex& v : mesh.vertices) {
            EXPECT_NEAR(v.position.y, 0.01f, 1e-6f) << c.what;
            EXPECT_TRUE(v.u >= -1e-5f && v.u <= 1.0f + 1e-5f && v.v >= -1e-5f && v.v <= 1.0f + 1e-5f)
                << c.what << " uv " << v.u << ", " << v.v;
            EXPECT_EQ(v.normal, (Vector3{0, 1, 0})) << c.what;
            const bool red = v.colour[0] == 1.0f && v.colour[1] == 0.0f;
            const bool green = v.colour[0] == 0.0f && v.colour[1] == 1.0f;
            // Points cut on the diagonal interpolate within one triangle, so they keep its colour.
            EXPECT_TRUE(red || green) << c.what;
            EXPECT_EQ(v.colour[3], 1.0f);
        }
    }
}

// Kind 9 differs from kind 1 by its tint alpha, 200 / 255 against 1.
TEST(Decals, WallsReceiveByTheirFacing) {
    DecalWorld w;
    // Seen edge-on from above: the wall's normal is at right angles to the decal's.
    EXPECT_EQ(w.add(1, {3, 1, 0}, {0, 1, 0}, 0.5f), 0u);
    // The wall faces -x; a decal pointing +x still takes it, its normal turned towards +x.
    const uint32_t id = w.add(9, {3, 1, 0}, {1, 0, 0}, 0.5f);
    ASSERT_NE(id, 0u);
    const Renderer::Mesh& mesh = w.mesh(id);
    EXPECT_NEAR(area(mesh), 0.25f, 1e-4f);
    for (const Renderer::MeshVertex& v : mesh.vertices) {
        EXPECT_EQ(v.normal, (Vector3{1, 0, 0}));
        EXPECT_NEAR(v.position.x, 0.01f, 1e-6f);
        EXPECT_EQ(v.colour, (std::array<float, 4>{1, 1, 1, 1})); // no colour entry for the wall
    }
    EXPECT_NEAR(mesh.tint[3], 200.0f / 255.0f, 1e-6f);
}

// A size of -1 asks for a random size, which kinds 0 and 4 cannot give.
TEST(Decals, RefusedAddsUseNoId) {
    struct Case {
        const char* what;
        uint32_t kind;
        Vector3 at;
        float size;
        float angle;
    } cases[] = {
        {"in the air", 1, {0, 5, 0}, 0.5f, 0.0f},
        {"kind past the table", 26, {0, 0, 0}, 0.5f, 0.0f},
        {"random size of a kind without a range", 4, {0, 0, 0}, -1.0f, 0.0f},
        {"random size of kind 0", 0, {0, 0, 0}, -1.0f, 0.0f},
        {"size 0", 1, {0, 0, 0}, 0.0f, 0.0f},
        {"NaN position", 1, {kNaN, 0, 0}, 0.5f, 0.0f},
        {"NaN size", 1, {0, 0, 0}, kNaN, 0.0f},
        {"NaN angle", 1, {0, 0, 0}, 0.5f, kNaN},
        {"infinite size", 1, {0, 0, 0}, std::numeric_limits<float>::infinity(), 0.0f},
    };
    DecalWorld w;
    for (const Case& c : cases)
        EXPECT_EQ(w.add(c.kind, c.at, {0, 1, 0}, c.size, c.angle), 0u) << c.what;
    // No refused add left a mesh in the scene, and the next accepted add still gets id 1, so
    // refusals use no id.
    EXPECT_TRUE(w.scene.entities.empty());
    EXPECT_EQ(w.add(1, {0, 0, 0}, {0, 1, 0}, 0.5f), 1u);

    Game::Decals unset; // no level loaded
    std::mt19937 random;
    EXPECT_EQ(unset.add(1, {0, 0, 0}, {0, 1, 0}, 0.5f, 0.0f, random), 0u);
    Renderer::TextureStore empty;
    // Rebinding to an empty store leaves kind 1 without its blood texture, so the add is refused.
    w.decals.reset(&w.scene, nullptr, &w.world, &empty); // the texture is missing
    EXPECT_EQ(w.add(1, {0, 0, 0}, {0, 1, 0}, 0.5f), 0u);
}

// Size is 0.03 + f * 0.04, where f is the draw's top 11 bits over 2047; the square lies wholly on
// the floor, so its area is size squared.
TEST(Decals, RandomSizeComesFromTheKindsRange) {
    DecalWorld w;
    std::mt19937 copy = w.random;
    const float fraction = static_cast<float>(copy() >> 21) / 2047.0f;
    const float size = 0.03f + fraction * (0.07f - 0.03f);
    const uint32_t id = w.add(10, {0, 0, 0}, {0, 1, 0}, -1.0f, 0.0f);
    ASSERT_NE(id, 0u);
    EXPECT_NEAR(area(w.mesh(id)), size * size, 1e-6f);
}

// Add 131 takes ids 1 to 131; the first record is dropped with its mesh, so setScale on id 1 then
// fails.
TEST(Decals, TheOldestGivesWayPastTheCap) {
    DecalWorld w;
    std::vector<uint32_t> meshIds;
    for (uint32_t i = 1; i <= 131; ++i) {
        ASSERT_EQ(w.add(1, {0, 0, 0}, {0, 1, 0}, 0.5f), i);
        meshIds.push_back(w.decals.decals.back().mesh->id);
    }
    EXPECT_EQ(w.decals.decals.size(), 130u);
    EXPECT_EQ(w.decals.decals.front().id, 2u);
    EXPECT_EQ(w.scene.find(meshIds[0]), nullptr);
    EXPECT_NE(w.scene.find(meshIds[1]), nullptr);
    EXPECT_NE(w.scene.find(meshIds[130]), nullptr);
    EXPECT_FALSE(w.decals.setScale(1, 2.0f));
}

// Scaling works from the added transform rather than the current one: 2 doubles the two in-plane
// axes around the hit point (3, 1, 0), keeps the normal axis, and 1 restores the original matrix.
TEST(Decals, ScaleStretchesWithinThePlaneOnly) {
    DecalWorld w;
    const uint32_t id = w.add(9, {3, 1, 0}, {-1, 0, 0}, 0.5f, 20.0f);
    ASSERT_NE(id, 0u);
    const Renderer::Mesh& mesh = w.mesh(id);
    const Math::Matrix4 added = mesh.transform;
    ASSERT_TRUE(w.decals.setScale(id, 2.0f));
    for (const Renderer::MeshVertex& v : mesh.vertices) {
        const Vector3 at = mesh.transform.transformPoint(v.position) - Vector3{3, 1, 0};
        EXPECT_NEAR(at.x, v.position.x, 1e-6f); // along the normal: unchanged
        EXPECT_NEAR(at.y, 2.0f * v.position.y, 1e-5f);
        EXPECT_NEAR(at.z, 2.0f * v.position.z, 1e-5f);
    }
    ASSERT_TRUE(w.decals.setScale(id, 1.0f));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(mesh.transform[i], added[i], 1e-6f);
    EXPECT_FALSE(w.decals.setScale(999, 2.0f));
    EXPECT_FALSE(w.decals.setScale(0, 2.0f));
}

// Points with dot(p - origin, normal) at most the offset are kept. Cutting at x = 1 gives four
// points: (0, 0, 0), (1, 0, 0), (1, 0, 1) and (0, 0, 2). cut[1] lies half way along the edge to
// the black corner, so its colour is the average of the two.
TEST(Decals, ClipKeepsTheInnerSide) {
    using Polygon = Game::Decals::Polygon;
    Polygon triangle(3);
    triangle[0].position = {0, 0, 0};
    triangle[1].position = {2, 0, 0};
    triangle[2].position = {0, 0, 2};
    triangle[1].colour = {0, 0, 0, 1};
    struct Case {
        const char* what;
        float offset;
        size_t points;
        float maxX;
    } cases[] = {
        {"all inside", 3.0f, 3, 2.0f}, {"cut at x = 1", 1.0f, 4, 1.0f}, {"all outside", -1.0f, 0, 0.0f}};
    for (const Case& c : cases) {
        const Polygon out = Game::Decals::clipPolygon(triangle, {0, 0, 0}, {1, 0, 0}, c.offset);
        ASSERT_EQ(out.size(), c.points) << c.what;
        float maxX = 0.0f;
        for (const Game::Decals::Point& p : out)
            maxX = std::max(maxX, p.position.x);
        EXPECT_FLOAT_EQ(maxX, c.maxX) << c.what;
    }
    const Polygon cut = Game::Decals::clipPolygon(triangle, {0, 0, 0}, {1, 0, 0}, 1.0f);
    EXPECT_FLOAT_EQ(cut[1].colour[0], 0.5f); // halfway to the black corner
    EXPECT_FLOAT_EQ(cut[1].colour[3], 1.0f);
}

} // namespace
