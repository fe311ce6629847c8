/*
 * Checks how fillFrameUniforms packs a Scene, its camera and the per-frame inputs into the
 * FrameUniforms block the shaders read, by reading floats back at fixed byte offsets with at(). It
 * also checks the debug-view name lookup, and that a VulkanRenderer that was never initialised
 * ignores every call. fillFrameUniforms returns the number of shadow cascades it computed. The
 * tests tie that count to the lighting mode, the sun-shadow flag and whether the scene has a
 * camera.
 */
#include "Renderer/camera.h"
#include "Renderer/frame_uniforms.h"
#include "Renderer/scene.h"
#include "Renderer/vulkan_renderer.h"
#include "tests/support/math_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using Renderer::FrameUniforms;
using Renderer::GpuMatrix;

using TestSupport::kIdentity;

// A float of the block by byte offset, as the shaders read it.
float at(const FrameUniforms& block, size_t offset) {
    float value;
    // memcpy copies the four bytes instead of casting the pointer, so the read needs no float
    // alignment at the offset and keeps to C++ aliasing rules.
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&block) + offset, sizeof(value));
    return value;
}

// Each value is picked to show up distinctly in the block: 640 and 360 at offsets 208 and 212, 5
// at 216 and 3 at 220.
Renderer::FrameBlockInputs inputs() {
    Renderer::FrameBlockInputs in;
    in.width = 640;
    in.height = 360;
    in.lightCount = 5;
    in.debugView = 3.0f;
    return in;
}

// The scene owns the camera after add, so the returned pointer is good only while the scene holds
// it. Near 0.1 and far 200 bound the cascade splits of 10 and 120 expected below.
Renderer::Camera* addCamera(Renderer::Scene& scene) {
    auto camera = std::make_unique<Renderer::Camera>();
    camera->setPerspective(16.0f / 9.0f, 60.0f, 0.1f, 200.0f);
    camera->setPose({3, 2, 1}, 0.5f, 0.1f, 0);
    return static_cast<Renderer::Camera*>(scene.add(std::move(camera)));
}

TEST(FrameUniforms, WithoutCameraTheMatricesAreIdentityAndNoCascadeIsComputed) {
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        Renderer::Scene scene;
        scene.lightingMode = mode;
        scene.sunShadows = true;
        FrameUniforms block;
        // Filling every byte with 0x7F first means a float the function leaves unwritten would not
        // read as 0 or as the expected constants, so the checks show each value really is written
        // even with no camera.
        std::memset(&block, 0x7F, sizeof(block));
        EXPECT_EQ(Renderer::fillFrameUniforms(block, scene, inputs()), 0u) << mode;
        EXPECT_EQ(block.view, kIdentity);
        EXPECT_EQ(block.viewProjection, kIdentity);
        EXPECT_EQ(block.inverseViewProjection, kIdentity);
        // Without a camera these offsets are zeroed in every lighting mode, even with sunShadows
        // set; they include the cascade count at 564 and the shadow flag at 252.
        for (size_t offset : {192u, 196u, 200u, 204u, 252u, 564u, 272u, 528u, 568u, 620u})
            EXPECT_EQ(at(block, offset), 0.0f) << "mode " << mode << " offset " << offset;
        // The floats at 560 and 576 are written as 1/2048 and 1/1024 whether or not the scene has
        // a camera.
        EXPECT_EQ(at(block, 560), 1.0f / 2048.0f);
        EXPECT_EQ(at(block, 576), 1.0f / 1024.0f);
    }
}

TEST(FrameUniforms, SceneValuesLandAtTheirOffsets) {
    Renderer::Scene scene;
    scene.lightingMode = Renderer::kLightingDynamic;
    scene.sunDirection = {0, -2, 0};
    scene.sunIntensity = 3.5f;
    scene.sunColour = {0.9f, 0.8f, 0.7f};
    scene.ambientColour = {0.1f, 0.2f, 0.3f, 0.4f};
    scene.shadeParams = {0.6f, 0.7f};
    scene.fogColour = {0.25f, 0.5f, 0.75f};
    scene.fogEnabled = true;
    scene.fogNear = 12;
    scene.fogFar = 34;
    FrameUniforms block;
    Renderer::fillFrameUniforms(block, scene, inputs());
    struct Case {
        size_t offset;
        float value;
    };
    // The sun direction {0, -2, 0} is expected as {0, -1, 0} at 224..232, so it lands at unit
    // length. The ambient colour spans 256..268 and the fog colour spans 592..600.
    for (const Case& c : {Case{208, 640}, {212, 360},  {216, 5},    {220, 3},    {224, 0},     {228, -1},
                          {232, 0},       {236, 3.5f}, {240, 0.9f}, {244, 0.8f}, {248, 0.7f},  {256, 0.1f},
                          {268, 0.4f},    {580, 0.6f}, {584, 0.7f}, {588, 3},    {592, 0.25f}, {600, 0.75f},
                          {604, 1},       {608, 12},   {612, 34},   {616, 1}})
        EXPECT_FLOAT_EQ(at(block, c.offset), c.value) << "offset " << c.offset;
}

TEST(FrameUniforms, SunAndFogFollowTheLightingMode) {
    struct Case {
        uint32_t mode;
        float sunIntensity;
        uint32_t cascades;
        float fog;
    };
    // Sun intensity and three cascades appear only in modes 1 and 3. Fog reads 0 only in mode 1,
    // although fogEnabled is set in every case.
    for (const Case& c : {Case{0, 0, 0, 1}, {1, 4, 3, 0}, {2, 0, 0, 1}, {3, 4, 3, 1}}) {
        Renderer::Scene scene;
        addCamera(scene);
        scene.lightingMode = c.mode;
        scene.sunIntensity = 4;
        scene.sunShadows = true;
        scene.fogEnabled = true;
        FrameUniforms block;
        EXPECT_EQ(Renderer::fillFrameUniforms(block, scene, inputs()), c.cascades) << c.mode;
        EXPECT_EQ(at(block, 236), c.sunIntensity) << c.mode;
        EXPECT_EQ(at(block, 564), static_cast<float>(c.cascades)) << c.mode;
        EXPECT_EQ(at(block, 252), c.cascades ? 1.0f : 0.0f) << c.mode;
        EXPECT_EQ(at(block, 616), c.fog) << c.mode;
        // With three cascades computed, the fourth matrix slot stays all zero.
        EXPECT_EQ(block.cascadeMatrices[3], GpuMatrix{}) << c.mode;
        if (c.cascades) {
            EXPECT_EQ(block.cascadeSplits[0], 10.0f);
            EXPECT_EQ(block.cascadeSplits[2], 120.0f);
            EXPECT_EQ(block.cascadeSplits[3], 0.0f);
            EXPECT_GT(block.cascadeTexelSizes[0], 0.0f);
        }
    }
    // With the default lighting mode and sunShadows off, a camera alone yields no cascades.
    Renderer::Scene noShadows;
    addCamera(noShadows);
    noShadows.sunShadows = false;
    FrameUniforms block;
    EXPECT_EQ(Renderer::fillFrameUniforms(block, noShadows, inputs()), 0u);
}

TEST(FrameUniforms, CameraMatricesAreColumnMajorAndTheInverseUndoesTheProjection) {
    Renderer::Scene scene;
    Renderer::Camera* camera = addCamera(scene);
    FrameUniforms block;
    Renderer::fillFrameUniforms(block, scene, inputs());
    // The block holds the camera's matrices transposed, that is column-major: the element in row r
    // and column c sits at index c*4 + r.
    EXPECT_EQ(block.view, camera->view.transposed().m);
    EXPECT_EQ(block.viewProjection, camera->viewProjection.transposed().m);
    EXPECT_EQ(at(block, 192), 3.0f);
    EXPECT_EQ(at(block, 200), 1.0f);
    EXPECT_EQ(at(block, 204), 1.0f);
    // inverse * viewProjection = identity, both column-major.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += block.inverseViewProjection[k * 4 + row] * block.viewProjection[column * 4 + k];
            EXPECT_NEAR(sum, row == column ? 1.0f : 0.0f, 1e-4f) << row << "," << column;
        }
}

TEST(DebugView, OnlyTheExactLowerCaseNamesSelectAView) {
    struct Case {
        const char* name;
        Renderer::DebugView view;
    };
    // Null and empty both give off. A capital letter, a trailing space or a number as text also
    // give off, so only exact names match.
    for (const Case& c : {Case{nullptr, Renderer::kDebugViewOff},
                          {"", Renderer::kDebugViewOff},
                          {"albedo", Renderer::kDebugViewAlbedo},
                          {"light", Renderer::kDebugViewLight},
                          {"normal", Renderer::kDebugViewNormal},
                          {"baked", Renderer::kDebugViewBaked},
                          {"product", Renderer::kDebugViewProduct},
                          {"Albedo", Renderer::kDebugViewOff},
                          {"albedo ", Renderer::kDebugViewOff},
                          {"5", Renderer::kDebugViewOff}})
        EXPECT_EQ(Renderer::debugViewFromName(c.name), c.view) << (c.name ? c.name : "(unset)");
}

TEST(VulkanRenderer, EveryOperationBeforeInitIsHarmless) {
    Renderer::VulkanRenderer renderer;
    Renderer::RgbaImage image;
    image.setSize(2, 2);
    renderer.overlayImageId = 7;
    // Before init, setOverlayImage leaves the id as it was, while clearOverlayImage still resets
    // it to 0.
    renderer.setOverlayImage(image);
    EXPECT_EQ(renderer.overlayImageId, 7u);
    renderer.clearOverlayImage();
    EXPECT_EQ(renderer.overlayImageId, 0u);
    // With no device, beginFrame reports false. Render, endFrame, the releases and shutdown are
    // still called and must do nothing, which leaves the stats at no draws and no valid GPU
    // timing.
    EXPECT_FALSE(renderer.beginFrame());
    renderer.render(renderer.scene(), renderer.quads());
    renderer.endFrame();
    renderer.releaseTexture(image.id);
    renderer.releaseEntities(renderer.scene().entities);
    renderer.shutdown();
    EXPECT_EQ(renderer.stats.drawCount, 0u);
    EXPECT_FALSE(renderer.stats.gpuValid);
}

} // namespace
