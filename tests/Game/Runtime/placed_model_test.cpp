/*
 * Tests how a placed model's clump becomes renderer meshes, and three small helpers it relies on.
 * buildPlacedMeshes gives each geometry one mesh per material that its triangles use. It registers
 * each mesh with the scene in the order it returns them, applies the rotation and scale to
 * positions, and makes no mesh for collision-only texture names. Further cases cover
 * instanceRotation's quaternion-to-matrix conversion, transformPoint's divide by w, and
 * startsWith. The quad, clumpOf and material helpers build the small geometries that every case
 * feeds in.
 */
#include "Assets/dff_reader.h"
#include "Game/Runtime/placed_model.h"
#include "Game/World/level_world.h"
#include "Math/projective_point.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Assets::DffGeometry;

// A quad of four vertices in two triangles, all of one material.
DffGeometry quad(uint32_t material, std::vector<Assets::DffMaterial> materials) {
    // Each vertex row reads as position, normal, then u and v, which is how the winding test later
    // reads vertex 1 and vertex 3.
    DffGeometry g;
    g.vertices = {{0, 0, 0, 0, 0, 1, 0, 0},
                  {1, 0, 0, 0, 0, 1, 1, 0},
                  {0, 1, 0, 0, 0, 1, 0, 1},
                  {1, 1, 0, 0, 0, 1, 1, 1}};
    // Both triangles carry the same material index, which may be past the end of the material
    // list; the winding test relies on that.
    g.triangles = {{0, 1, 2, material}, {2, 1, 3, material}};
    g.materials = std::move(materials);
    return g;
}

// The geometries are taken by value and moved into shared const pointers, so each atomic owns its
// own copy.
Assets::DffClump clumpOf(std::vector<DffGeometry> geometries) {
    Assets::DffClump clump;
    for (DffGeometry& g : geometries)
        clump.atomics.push_back({std::make_shared<const DffGeometry>(std::move(g)), ""});
    return clump;
}

// The colour defaults to opaque white, so most cases only name a texture.
Assets::DffMaterial material(const std::string& texture, std::array<float, 4> colour = {1, 1, 1, 1}) {
    return {colour, texture};
}

// Expected result: (geometry 1, material 0), (geometry 1, material 2), (geometry 2, material 1).
// Material 1 of the first geometry has no triangles, so it makes no mesh, and the meshes come out
// in geometry order and then material order.
TEST(PlacedModel, OneMeshPerGeometryAndMaterialInOrder) {
    DffGeometry first =
        quad(2, {material("", {0.5f, 0.25f, 1, 0.1f}), material("unused"), material("wood.tga")});
    // This adds a third triangle with material 0, so the first geometry uses materials 0 and 2 and
    // leaves "unused" without triangles.
    first.triangles.push_back({0, 1, 3, 0});
    first.hasVertexColours = true;
    DffGeometry second = quad(1, {material(""), material("")});
    Renderer::Scene scene;
    Renderer::TextureStore textures;
    // The store holds the image under "WOOD", while the material asks for "wood.tga". The mesh
    // must still get the same texture that find("wood") returns.
    Assets::TxdImage wood{"WOOD", 1, 1, 1, 0, {10, 20, 30, 128}};
    textures.add({wood});
    const auto meshes = Game::buildPlacedMeshes(clumpOf({first, second}), {}, 1.0f, &textures, scene);
    ASSERT_EQ(meshes.size(), 3u);
    ASSERT_EQ(scene.entities.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.entities[i].get(), meshes[i]);
        // Masking the 0xC000 bits lets every mesh pass one check, including mesh 1, whose
        // blended-alpha bit lies among them.
        EXPECT_EQ(meshes[i]->material.flags & ~0xC000u, 0x101809u);
        EXPECT_FALSE(meshes[i]->castsShadow);
        EXPECT_TRUE(meshes[i]->visible);
        EXPECT_EQ(meshes[i]->transform, Math::Matrix4{});
    }
    // (geometry 1, material 0): one triangle, the material colour with alpha 1, vertex colours on.
    EXPECT_EQ(meshes[0]->triangles.size(), 1u);
    // The material's own alpha of 0.1 is replaced by 1 while its red, green and blue are kept.
    EXPECT_EQ(meshes[0]->material.colour, (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
    // Shade mode 1 follows from hasVertexColours on the first geometry; the second geometry lacks
    // it and gets 0 at the end.
    EXPECT_EQ(meshes[0]->shadeMode, 1);
    EXPECT_EQ(meshes[0]->material.texture, nullptr);
    // (geometry 1, material 2): textured from the store, with its blended-alpha bit.
    EXPECT_EQ(meshes[1]->triangles.size(), 2u);
    EXPECT_EQ(meshes[1]->material.texture, textures.find("wood"));
    EXPECT_EQ(meshes[1]->material.flags, 0x101809u | Renderer::kMaterialBlendedAlpha);
    // (geometry 2, material 1).
    EXPECT_EQ(meshes[2]->triangles.size(), 2u);
    EXPECT_EQ(meshes[2]->shadeMode, 0);
}

// Only a name that starts with lowercase "inv_" is dropped. "Inv_x.tga", "INV_X", "inv.tga" and
// "x.inv_" all still draw, and "inv_" on its own is dropped.
TEST(PlacedModel, CollisionOnlyTexturesMakeNoMesh) {
    struct Case {
        const char* texture;
        bool drawn;
    } cases[] = {{"inv_x.tga", false}, {"inv_wall", false}, {"inv.tga", true}, {"Inv_x.tga", true},
                 {"inv_", false},      {"INV_X", true},     {"x.inv_", true},  {"inv_.a.b", false}};
    for (const Case& c : cases) {
        Renderer::Scene scene;
        const auto meshes =
            Game::buildPlacedMeshes(clumpOf({quad(0, {material(c.texture)})}), {}, 1, nullptr, scene);
        EXPECT_EQ(meshes.size(), c.drawn ? 1u : 0u) << c.texture;
    }
}

TEST(PlacedModel, WindingIsKeptAndVerticesAreSharedWithinAMesh) {
    DffGeometry g = quad(0, {material("")});
    g.triangles.push_back({3, 1, 9, 0}); // a corner past the vertex list: left out
    g.triangles.push_back({0, 1, 3, 7}); // a material past the list: its own white, untextured mesh
    g.materials[0].colour = {0.2f, 0.2f, 0.2f, 1};
    // Vertex 3's normal is zeroed so the test can show it is not normalised into a NaN.
    g.vertices[3].nx = g.vertices[3].ny = g.vertices[3].nz = 0;
    Renderer::Scene scene;
    // The quaternion's third component drives a turn about the up axis: half-angle 45 degrees, so
    // a 90 degree turn.
    const Math::Matrix4 turn =
        Game::instanceRotation(0, 0, std::sin(0.25f * 3.14159265f), std::cos(0.25f * 3.14159265f));
    // A scale of 2 is applied together with the turn, so unit coordinates become 2 in the checks
    // below.
    const auto meshes = Game::buildPlacedMeshes(clumpOf({g}), turn, 2.0f, nullptr, scene);
    ASSERT_EQ(meshes.size(), 2u);
    const Renderer::Mesh& m = *meshes[0];
    // Corners are met third, second, first: triangle (0, 1, 2) adds 2, 1, 0, then (2, 1, 3) adds 3.
    ASSERT_EQ(m.vertices.size(), 4u);
    ASSERT_EQ(m.triangles.size(), 2u);
    EXPECT_EQ(m.triangles[0].indices, (std::array<uint32_t, 3>{2, 1, 0}));
    // The second triangle reuses mesh vertices 0 and 1 for source corners 2 and 1, and only source
    // 3 is new, so the mesh keeps four vertices.
    EXPECT_EQ(m.triangles[1].indices, (std::array<uint32_t, 3>{0, 1, 3}));
    // Source vertex 1 at (1, 0, 0), scaled by 2 and turned 90 degrees about the up axis.
    const Math::Vector3 p = m.vertices[1].position;
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 2.0f, 1e-6f);
    EXPECT_EQ(m.vertices[1].u, 1.0f);
    EXPECT_EQ(m.vertices[3].normal, (Math::Vector3{})); // a zero normal stays zero
    EXPECT_NEAR(Math::length(m.vertices[0].normal), 1.0f, 1e-6f);
    // The source quad spans y from 0 to 1 and x from 0 to 1. Scaled by 2 and turned, it spans y up
    // to 2 and z from 0 to 2.
    EXPECT_TRUE(m.hasBounds);
    EXPECT_NEAR(m.boundsMax.z, 2.0f, 1e-6f);
    EXPECT_NEAR(m.boundsMax.y, 2.0f, 1e-6f);
    EXPECT_NEAR(m.boundsMin.z, 0.0f, 1e-6f);
    const Renderer::Mesh& white = *meshes[1];
    // Material index 7 has no entry, so that triangle falls back to an opaque white mesh without a
    // texture.
    EXPECT_EQ(white.material.colour, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(white.material.texture, nullptr);
    EXPECT_EQ(white.triangles.size(), 1u);
}

// An all-zero quaternion yields identity instead of NaNs. (0, 0, 0, 2) and the quaternion scaled
// by 3 match their unit forms, so the input is normalised first.
TEST(PlacedModel, QuaternionRotations) {
    const float theta = 0.6f;
    const Math::Matrix4 aboutUp{{std::cos(theta), 0, -std::sin(theta), 0, 0, 1, 0, 0, std::sin(theta), 0,
                                 std::cos(theta), 0, 0, 0, 0, 1}};
    struct Case {
        std::array<float, 4> q;
        Math::Matrix4 expected;
    } cases[] = {
        {{0, 0, 0, 0}, Math::Matrix4{}},
        {{0, 0, 0, 1}, Math::Matrix4{}},
        {{0, 0, 0, 2}, Math::Matrix4{}},
        {{0, 0, std::sin(theta / 2), std::cos(theta / 2)}, aboutUp},
        {{0, 0, 3 * std::sin(theta / 2), 3 * std::cos(theta / 2)}, aboutUp},
    };
    // All 16 elements are compared within 1e-6, and the message names the case by its third
    // component and the element index.
    for (const Case& c : cases)
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(Game::instanceRotation(c.q[0], c.q[1], c.q[2], c.q[3])[i], c.expected[i], 1e-6f)
                << c.q[2] << " element " << i;
}

TEST(PlacedModel, ProjectivePointTransform) {
    Math::Matrix4 m = Math::Matrix4::translation({1, 2, 3});
    EXPECT_EQ(Math::transformPoint(m, 1, 1, 1), (Math::Vector3{2, 3, 4}));
    m[15] = 2; // w = 2 divides
    EXPECT_EQ(Math::transformPoint(m, 1, 1, 1), (Math::Vector3{1, 1.5f, 2}));
    m[15] = 0; // a last row of zeros leaves the point undivided
    EXPECT_EQ(Math::transformPoint(m, 1, 1, 1), (Math::Vector3{2, 3, 4}));
    m[12] = NAN; // a NaN w divides
    EXPECT_TRUE(std::isnan(Math::transformPoint(m, 1, 1, 1).x));
    // startsWith is case-sensitive, an empty prefix always matches, and a prefix longer than the
    // string never does.
    EXPECT_TRUE(Game::startsWith("Test_BodM1", "Test_"));
    EXPECT_TRUE(Game::startsWith("x", ""));
    EXPECT_FALSE(Game::startsWith("Te", "Test"));
    EXPECT_FALSE(Game::startsWith("test_a", "Test_"));
}

} // namespace
