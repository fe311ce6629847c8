/*
 * Drives the Vulkan renderer through its public calls on the GPU fixture, then checks what reaches
 * the screen, its caches or its counters. Helpers build a flat square mesh, a camera and a red and
 * green image. Each test sets state on renderer, renders with frames() and inspects lastFrame, the
 * material cache or the generation and stats counters. The tests cover setting, clearing and
 * releasing a full-screen overlay; warm-up; swapchain re-creation; every debug view under both
 * lighting modes; unloading a level through the asset store; and reading the debug view from the
 * environment at init.
 */
#include "Game/World/asset_store.h"
#include "Game/World/level_world.h"
#include "Renderer/camera.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/vulkan_renderer.h"
#include "gpu_fixture.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

using TestSupport::ColourBox;
using TestSupport::findColour;

using GpuTesting::kWindowHeight;
using GpuTesting::kWindowWidth;

// A flat square of two triangles in the XY plane, facing +Z.
std::unique_ptr<Renderer::Mesh> square(const Math::Vector3& centre, float half, uint32_t materialFlags) {
    // Corners run counterclockwise seen from +Z, so triangles (0,1,2) and (0,2,3) share the
    // diagonal from corner 0 to corner 2. Each corner's -1 or +1 maps to a UV of 0 or 1, so corner
    // (1, -1) gets u 1 and v 0.
    auto mesh = std::make_unique<Renderer::Mesh>();
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        Renderer::MeshVertex v;
        v.position = {centre.x + c[0] * half, centre.y + c[1] * half, centre.z};
        v.normal = {0, 0, 1};
        v.u = (c[0] + 1) / 2;
        v.v = (c[1] + 1) / 2;
        v.colour = {1, 1, 1, 0.5f};
        mesh->vertices.push_back(v);
    }
    mesh->triangles = {{{0, 1, 2}}, {{0, 2, 3}}};
    // The bounds have no depth because every vertex sits at centre.z.
    mesh->boundsMin = {centre.x - half, centre.y - half, centre.z};
    mesh->boundsMax = {centre.x + half, centre.y + half, centre.z};
    mesh->hasBounds = true;
    mesh->material.flags = materialFlags;
    mesh->tint = {1, 1, 1, 1};
    return mesh;
}

// A camera 5 m in front of the origin, looking at it.
void addCamera(Renderer::Scene& scene) {
    auto camera = std::make_unique<Renderer::Camera>();
    // The aspect comes from the fixture window so the projection matches the captured frame.
    camera->setPerspective(static_cast<float>(kWindowWidth) / kWindowHeight, 60, 0.1f, 100);
    camera->setPose({0, 0, 5}, 0, 0, 0);
    scene.add(std::move(camera));
}

// An image whose left half is red and right half green.
Renderer::RgbaImage halves() {
    return GpuTesting::columnImage([](uint32_t x) {
        // Columns 0 to 31 are red and every later column is green.
        return x < 32 ? std::array<uint8_t, 3>{255, 0, 0} : std::array<uint8_t, 3>{0, 255, 0};
    });
}

class RendererFacade : public GpuTesting::RendererTest {
protected:
    // Red and green boxes of the halves image: each half of the window, side by side.
    void expectOverlayShown(const char* when) {
        // Reads the capture left by the latest frames() call. A capture error ends this helper
        // before any colour search.
        const TestSupport::ScreenCapture& capture = lastFrame;
        ASSERT_TRUE(capture.error.empty()) << capture.error;
        ColourBox red = findColour(capture, 255, 0, 0);
        ColourBox green = findColour(capture, 0, 255, 0);
        // Each colour must cover half the window width to within 2 pixels and the whole window
        // height. Red must end before green starts, which proves the image is stretched over the
        // window with its halves in order.
        EXPECT_NEAR(red.width(), kWindowWidth / 2, 2) << when;
        EXPECT_NEAR(green.width(), kWindowWidth / 2, 2) << when;
        EXPECT_EQ(red.height(), kWindowHeight) << when;
        EXPECT_EQ(green.height(), kWindowHeight) << when;
        EXPECT_LT(red.x1, green.x0) << when;
    }
    void expectOverlayHidden(const char* when) {
        const TestSupport::ScreenCapture& capture = lastFrame;
        ASSERT_TRUE(capture.error.empty()) << capture.error;
        // A hidden overlay leaves not one pure red or pure green pixel anywhere in the frame.
        EXPECT_EQ(findColour(capture, 255, 0, 0).count, 0u) << when;
        EXPECT_EQ(findColour(capture, 0, 255, 0).count, 0u) << when;
    }

    // A scene with no entities, so any red or green in the frame comes from the overlay.
    Renderer::Scene empty;
};

TEST_F(RendererFacade, OverlayShowsFullScreenUntilClearedOrReleased) {
    Renderer::RgbaImage image = halves();
    // A default image has id 0. Setting it leaves the previous overlay in place instead of
    // clearing it.
    Renderer::RgbaImage unsized; // id 0
    renderer.setOverlayImage(image);
    EXPECT_EQ(renderer.overlayImageId, image.id);
    renderer.setOverlayImage(unsized);
    EXPECT_EQ(renderer.overlayImageId, image.id);
    frames(empty);
    expectOverlayShown("overlay set");

    // Clearing sets the id back to 0, and the next frames show neither colour.
    renderer.clearOverlayImage();
    EXPECT_EQ(renderer.overlayImageId, 0u);
    frames(empty);
    expectOverlayHidden("overlay cleared");

    renderer.setOverlayImage(image);
    // Releasing an unrelated texture id leaves the overlay alone. Releasing the overlay's own id
    // clears it, and a second release of the same id changes nothing.
    renderer.releaseTexture(image.id + 1000);
    EXPECT_EQ(renderer.overlayImageId, image.id);
    renderer.releaseTexture(image.id);
    EXPECT_EQ(renderer.overlayImageId, 0u);
    renderer.releaseTexture(image.id); // released again (a level lists a shared texture twice): nothing
    frames(empty);
    expectOverlayHidden("overlay texture released");

    // The fixture's renderer has already rendered frames, and a second init with a default config
    // is expected to fail.
    EXPECT_FALSE(renderer.init(Renderer::WindowConfig{}));
}

// Warm-up frames pass the validation layer and change nothing on screen, followed at once by an
// overlay, by frames, by another warm-up or by a shutdown.
TEST_F(RendererFacade, ScreenWarmUpLeavesTheFramesAsTheyWere) {
    Renderer::RgbaImage image = halves();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Everything printed from here to shutdown is captured, so the test can search it for
    // validation-layer messages.
    renderer.warmUpScreen();
    renderer.setOverlayImage(image);
    frames(empty);
    // The overlay capture is kept by value because the later frames() call overwrites lastFrame.
    const TestSupport::ScreenCapture overlay = lastFrame;
    renderer.warmUpScreen();
    renderer.clearOverlayImage();
    frames(empty);
    renderer.warmUpScreen();
    renderer.shutdown();
    const std::string log =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    // Any occurrence of "Validation" in either stream fails the test and prints the whole log.
    EXPECT_EQ(log.find("Validation"), std::string::npos) << log;
    // Puts the kept capture back so the shared helper checks the frame drawn with the overlay.
    lastFrame = overlay;
    expectOverlayShown("overlay set after a warm-up");
}

TEST_F(RendererFacade, SwapchainRecreationRebuildsTheCompositeFramebuffers) {
    Renderer::RgbaImage image = halves();
    renderer.setOverlayImage(image);
    frames(empty);
    // The composite pass records the device generation its framebuffers were built for. After a
    // normal frame the two agree.
    const uint32_t before = renderer.compositePass.generation;
    EXPECT_EQ(before, renderer.device.generation);
    // Setting needsRecreate makes the next frames rebuild the swapchain, which must bump the
    // device generation.
    renderer.device.needsRecreate = true;
    frames(empty);
    EXPECT_NE(renderer.device.generation, before);
    EXPECT_EQ(renderer.compositePass.generation, renderer.device.generation);
    // After the rebuild there must be one composite framebuffer per swapchain image view, and the
    // overlay must still fill the window.
    EXPECT_EQ(renderer.compositePass.framebuffers.size(), renderer.device.imageViews.size());
    expectOverlayShown("after re-creation");
}

TEST_F(RendererFacade, ScenesRenderInEveryDebugView) {
    Renderer::Scene scene;
    addCamera(scene);
    scene.add(square({0, 0, 0}, 1, 0));                                  // opaque
    scene.add(square({0.5f, 0, 1}, 1, Renderer::kMaterialBlendedAlpha)); // translucent
    scene.add(square({-0.5f, 0, 2}, 0.5f, Renderer::kMaterialAdditive)); // additive
    // One shadow-casting spot light sits above and in front of the squares and points down and
    // back toward them.
    auto lamp = std::make_unique<Renderer::Light>();
    lamp->lightType = Renderer::Light::kSpot;
    lamp->position = {0, 2, 3};
    lamp->direction = {0, -1, -1};
    lamp->innerAngle = 0.3f;
    lamp->outerAngle = 0.6f;
    lamp->colour = {1, 0.8f, 0.6f, 1};
    lamp->range = 10;
    lamp->intensity = 2;
    lamp->castsShadow = true;
    scene.add(std::move(lamp));

    // One white UI quad is drawn with every frame, so the UI path runs in every view too.
    std::vector<Renderer::UiQuad> quads(1);
    quads[0].rect = {0.1f, 0.1f, 0.2f, 0.2f};
    quads[0].colour = 0xFFFFFFFFu;

    // Two lighting modes times debug views 0 to 5 gives twelve renders. Each must draw the three
    // squares and count the single light, whatever the view.
    for (uint32_t mode : {Renderer::kLightingOriginal, Renderer::kLightingDynamic}) {
        scene.lightingMode = mode;
        for (int view = 0; view <= 5; ++view) {
            renderer.debugView = static_cast<float>(view);
            frames(scene, quads);
            EXPECT_EQ(renderer.stats.drawCount, 3u);
            EXPECT_EQ(renderer.stats.lightCount, 1u);
        }
    }
    // Releasing the scene's entities must leave the renderer's mesh cache empty.
    renderer.releaseEntities(scene.entities);
    EXPECT_TRUE(renderer.materialCache.meshes.empty());
}

// Unloading a level with an opened renderer takes the level's meshes and textures off the GPU and
// leaves what the session added itself.
TEST_F(RendererFacade, AssetStoreUnloadReleasesTheLevelFromTheGpu) {
    Renderer::Scene scene;
    addCamera(scene);
    Game::AssetStore store;
    testing::internal::CaptureStdout();
    // The load prints to stdout, which is captured and thrown away. store.levelWorld is used right
    // after, so the load is expected to create it.
    store.loadLevel("levels/NONE/", scene, &renderer);
    testing::internal::GetCapturedStdout();
    Renderer::RgbaImage picture = halves();
    // The picture goes into the level's own texture set, so it counts as level content.
    store.levelWorld->textures.addPicture("wall", picture.width, picture.height, picture.pixels, 0);
    const Renderer::RgbaImage* wall = store.levelWorld->textures.find("wall");
    ASSERT_NE(wall, nullptr);
    std::vector<const Renderer::Mesh*> levelMeshes;
    for (float x : {-1.0f, 1.0f}) {
        auto mesh = square({x, 0, 0}, 0.5f, 0);
        mesh->material.texture = wall;
        levelMeshes.push_back(mesh.get());
        // Listing the ids in levelWorld->entityIds marks these two squares as the level's. The
        // square added next is not listed and stays with the session.
        store.levelWorld->entityIds.push_back(static_cast<int32_t>(scene.add(std::move(mesh))->id));
    }
    const auto* sessionMesh = static_cast<const Renderer::Mesh*>(scene.add(square({0, 1, 0}, 0.25f, 0)));
    frames(scene);
    const auto& cache = renderer.materialCache;
    // After one render the cache holds all three meshes plus the wall texture, keyed by the image
    // id.
    ASSERT_EQ(cache.meshes.size(), 3u);
    const uint32_t wallId = wall->id; // the image goes with the level
    ASSERT_EQ(cache.textures.count(wallId), 1u);

    testing::internal::CaptureStdout();
    store.unloadLevel(scene, &renderer);
    // Unload must report exactly the two listed entities.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[assets] level unloaded: freed 2 entities\n");
    for (const Renderer::Mesh* mesh : levelMeshes)
        EXPECT_EQ(cache.meshes.count(mesh), 0u);
    EXPECT_EQ(cache.meshes.count(sessionMesh), 1u);
    EXPECT_EQ(cache.textures.count(wallId), 0u);
    frames(scene); // the remaining scene still draws
    renderer.releaseEntities(scene.entities);
}

TEST(RendererDebugView, InitReadsTheEnvironment) {
    struct Case {
        const char* value;
        float view;
    };
    // Each case sets the variable before a fresh renderer's init; the value "normal" must map to
    // debug view 3.
    for (const Case& c : {Case{"normal", 3.0f}}) {
        setenv("TAVOMIRE_DEBUG_VIEW", c.value, 1);
        Renderer::VulkanRenderer renderer;
        Renderer::WindowConfig config;
        config.width = kWindowWidth;
        config.height = kWindowHeight;
        config.validation = true;
        ASSERT_TRUE(renderer.init(config));
        EXPECT_EQ(renderer.debugView, c.view) << c.value;
        renderer.shutdown();
    }
    // Unset after the loop so later tests in the process start without the variable.
    unsetenv("TAVOMIRE_DEBUG_VIEW");
}

} // namespace
