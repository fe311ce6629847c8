/*
 * Covers Game::distanceFade, which shows or hides a halo mesh for a glow at a given position. For
 * a shown halo it places a camera-facing quad there, tints it with the glow colour scaled by
 * distance, draws a random alpha and optionally pulses the size. The Halo helper bundles the mesh,
 * a generator with a fixed seed, and an enabled glow of colour (200, 100, 40) and size 0.9. fade
 * clears visibility before each call, so a result of hidden can be told apart from a leftover
 * value. The camera is at the origin with right (1, 0, 0) and up (0, 1, 0).
 */
#include "Game/Objects/halo_fade.h"

#include "Renderer/mesh.h"

#include <gtest/gtest.h>

namespace {

using Math::Vector3;

struct Halo {
    Renderer::Mesh mesh;
    std::mt19937 random{7};
    Game::ItemGlow glow{true, 200, 100, 40, 0.9f, false};

    void fade(const Vector3& position, uint32_t ticks = 0) {
        mesh.visible = false;
        Game::distanceFade(mesh, glow, position, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, ticks, random);
    }
};

// At 10 m the halo has its full colour. It falls to half at 45 m and to 0.2 at 48 m, and from 50 m
// on it is hidden. Close up the colour fades in instead: 0 at 0.5 m and half at 2.3 m. Alpha is
// random, and the test checks only that it lies between 50 and 110 out of 255.
TEST(DistanceFade, ColourByDistance) {
    struct Case {
        float distance;
        bool visible;
        std::array<float, 3> rgb; // out of 255
    } cases[] = {
        {10.0f, true, {200, 100, 40}},
        {45.0f, true, {100, 50, 20}},
        {48.0f, true, {40, 20, 8}},
        {50.0f, false, {}},
        {80.0f, false, {}},
        {0.5f, true, {0, 0, 0}},
        {2.3f, true, {100, 50, 20}},
    };
    for (const Case& c : cases) {
        Halo halo;
        const std::mt19937 before = halo.random;
        halo.fade({0, 0, -c.distance});
        EXPECT_EQ(halo.mesh.visible, c.visible) << c.distance;
        if (!c.visible) {
            // Comparing whole generator states proves that the hidden path consumed no random
            // numbers.
            EXPECT_EQ(halo.random, before) << "a hidden halo draws no number at " << c.distance;
            continue;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(halo.mesh.material.colour[i] * 255.0f, c.rgb[i], 1e-3f) << c.distance;
        const float alpha = halo.mesh.material.colour[3] * 255.0f;
        EXPECT_GE(alpha, 50.0f);
        EXPECT_LE(alpha, 110.0f);
    }
}

// A disabled glow hides a mesh that was visible, and a NaN position hides it too.
TEST(DistanceFade, OffGlowHidesAndNaNHides) {
    Halo halo;
    halo.glow.enabled = false;
    halo.mesh.visible = true;
    Game::distanceFade(halo.mesh, halo.glow, {0, 0, -5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, halo.random);
    EXPECT_FALSE(halo.mesh.visible);
    halo.glow.enabled = true;
    halo.fade({NAN, 0, 0});
    EXPECT_FALSE(halo.mesh.visible);
}

TEST(DistanceFade, PulseAndCameraFacingQuad) {
    // Without a pulse the scale would be the glow's size of 0.9. With the pulse, tick 256 gives
    // 0.98 and tick 768 gives 0.82, and tick 1280 matches tick 256, so in these cases the pulse
    // repeats every 1024 ticks. The translation column is always the glow position.
    const std::pair<uint32_t, float> cases[] = {{0, 0.9f}, {256, 0.98f}, {768, 0.82f}, {1024 + 256, 0.98f}};
    for (const auto& [ticks, size] : cases) {
        Halo halo;
        halo.glow.pulse = true;
        halo.fade({3, 2, -10}, ticks);
        const Math::Matrix4& t = halo.mesh.transform;
        EXPECT_NEAR(t.at(0, 0), size, 1e-5f) << ticks;
        EXPECT_NEAR(t.at(1, 1), size, 1e-5f) << ticks;
        EXPECT_NEAR(t.at(2, 2), 1.0f, 1e-6f) << ticks; // unit normal toward the viewer's side
        EXPECT_EQ(t.at(0, 3), 3.0f);
        EXPECT_EQ(t.at(1, 3), 2.0f);
        EXPECT_EQ(t.at(2, 3), -10.0f);
    }
}

} // namespace
