/*
 * Checks the mesh that makeHaloMesh returns: a unit quad in the XY plane centred on its origin,
 * with normals along +Z, white vertices, two triangles sharing vertices 0 and 2, and bounds at two
 * opposite corners. The image pointer is stored as given, so a null image leaves the mesh
 * untextured. The mesh starts hidden, casts no shadow and has a default-constructed transform, and
 * its material flags equal those of an additive fx sprite.
 */
#include "Game/Objects/halo_mesh.h"
#include "Renderer/mesh.h"
#include "Renderer/rgba_image.h"

#include <gtest/gtest.h>

namespace {

TEST(HaloMesh, AnAdditiveHiddenQuadWithTheImage) {
    Renderer::RgbaImage image;
    image.setSize(1, 1);
    const Renderer::RgbaImage* pictures[] = {&image, nullptr};
    for (const Renderer::RgbaImage* picture : pictures) {
        const auto halo = Game::makeHaloMesh(picture);
        ASSERT_EQ(halo->vertices.size(), 4u);
        const Math::Vector3 corners[4] = {
            {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        // The bottom corners carry v = 1 and the top corners v = 0, so the image appears upright
        // on the quad.
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(halo->vertices[i].position, corners[i]);
            EXPECT_EQ(halo->vertices[i].normal, (Math::Vector3{0, 0, 1}));
            EXPECT_EQ(halo->vertices[i].u, uv[i][0]);
            EXPECT_EQ(halo->vertices[i].v, uv[i][1]);
            EXPECT_EQ(halo->vertices[i].colour, (std::array<float, 4>{1, 1, 1, 1}));
        }
        ASSERT_EQ(halo->triangles.size(), 2u);
        EXPECT_EQ(halo->triangles[0].indices, (std::array<uint32_t, 3>{0, 1, 2}));
        EXPECT_EQ(halo->triangles[1].indices, (std::array<uint32_t, 3>{0, 2, 3}));
        EXPECT_TRUE(halo->hasBounds);
        EXPECT_EQ(halo->boundsMin, corners[0]);
        EXPECT_EQ(halo->boundsMax, corners[2]);
        EXPECT_EQ(halo->material.flags, 0x101C09u);
        EXPECT_EQ(halo->material.colour, (std::array<float, 4>{1, 1, 1, 1}));
        EXPECT_EQ(halo->material.texture, picture);
        EXPECT_FALSE(halo->castsShadow);
        EXPECT_FALSE(halo->visible);
        EXPECT_EQ(halo->transform, Math::Matrix4{});
    }
}

} // namespace
