// Decals dropped past the cap free their GPU buffers at once, between frames: with the validation
// layer on, a buffer freed while a frame still used it would be reported.
#include "Game/Session/decals.h"
#include "Game/World/level_world.h"
#include "Renderer/camera.h"
#include "Renderer/texture_store.h"
#include "gpu_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using DecalCycleTest = GpuTesting::RendererTest;

TEST_F(DecalCycleTest, TwoHundredFramesEachDroppingTheOldestDecal) {
    Game::LevelWorld world;
    const Math::Vector3 a{-5, 0, -5}, b{5, 0, -5}, c{5, 0, 5}, d{-5, 0, 5};
    world.collisionTriangles = {{a, d, c}, {a, c, b}};
    Renderer::TextureStore textures;
    std::vector<uint8_t> red;
    for (int i = 0; i < 4; ++i)
        red.insert(red.end(), {200, 0, 0, 255});
    textures.addPicture("blood", 2, 2, red, 0);

    Renderer::Scene scene;
    scene.sunShadows = false; // the frames only need to draw the decals
    auto camera = std::make_unique<Renderer::Camera>();
    camera->setPerspective(float(GpuTesting::kWindowWidth) / float(GpuTesting::kWindowHeight), 60, 0.1f, 100);
    camera->setPose({0, 6, 0.01f}, 0, -1.5f, 0);
    scene.add(std::move(camera));

    Game::Decals decals;
    decals.reset(&scene, &renderer, &world, &textures);
    std::mt19937 random(0x44454341);
    std::uniform_real_distribution<float> spot(-4.0f, 4.0f);
    for (size_t i = 0; i < Game::Decals::kMaxDecals; ++i)
        ASSERT_NE(decals.add(1, {spot(random), 0, spot(random)}, {0, 1, 0}, 0.6f, -1.0f, random), 0u);
    frames(scene);
    for (int frame = 0; frame < 200; ++frame) {
        // As in the session: the update changes the decals between endFrame and the next beginFrame.
        ASSERT_NE(decals.add(1, {spot(random), 0, spot(random)}, {0, 1, 0}, 0.6f, -1.0f, random), 0u);
        ASSERT_TRUE(renderer.beginFrame());
        renderer.render(scene, {});
        renderer.endFrame();
    }
    EXPECT_EQ(decals.decals.size(), Game::Decals::kMaxDecals);
    EXPECT_LE(renderer.materialCache.meshes.size(), Game::Decals::kMaxDecals + 1)
        << "the dropped decals' buffers are gone from the cache";
}

} // namespace
