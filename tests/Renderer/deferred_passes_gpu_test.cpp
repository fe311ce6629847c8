/*
 * Runs the deferred passes (sun shadow cascades, lamp shadows, G-buffer and lighting) on a test
 * GPU device outside the full renderer, and checks which shadow layers each frame records and how
 * bright the lit floor comes out. The fixture builds the passes once in SetUp on one shared
 * pipeline layout. runFrame gathers the scene with FrameBuilder, fills the frame uniforms as the
 * renderer would, uploads them with the bone matrices and lights, and records the four passes in
 * order with GPU timer marks between them. A layer hook on both shadow passes tallies each
 * recorded layer by kind and index. readLitImage copies the lit image into a readable RGBA8 target
 * so that litPixel can sample it at a world point.
 */
#include "Renderer/camera.h"
#include "Renderer/frame_builder.h"
#include "Renderer/frame_descriptors.h"
#include "Renderer/gbuffer_pass.h"
#include "Renderer/gpu_timer.h"
#include "Renderer/light.h"
#include "Renderer/lighting_pass.h"
#include "Renderer/material_cache.h"
#include "Renderer/mesh.h"
#include "Renderer/pipeline_builds.h"
#include "Renderer/pipelines.h"
#include "Renderer/scene.h"
#include "Renderer/shadow_cascades.h"
#include "Renderer/shadow_pass.h"
#include "gpu_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>

namespace {

using GpuTesting::GpuTest;
using Math::Vector3;
using Renderer::ShadowLayerKind;

// A box of the given half sizes around the centre, six faces with outward normals.
std::unique_ptr<Renderer::Mesh> makeBox(Vector3 centre, Vector3 half) {
    auto mesh = std::make_unique<Renderer::Mesh>();
    // Each axis and sign gives one face: the normal points along that axis, and u and v are the
    // other two axes in cyclic order, e.g. axis 1 (Y) gives u = 2 (Z) and v = 0 (X).
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            float n[3] = {0, 0, 0};
            n[axis] = sign;
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            uint32_t base = uint32_t(mesh->vertices.size());
            // The four corners go round the (u, v) square so the two triangles below, base-1-2 and
            // base-2-3, cover the face; base is the face's first vertex index, since each face
            // appends four vertices.
            for (auto [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                float p[3];
                p[axis] = sign;
                p[u] = su;
                p[v] = sv;
                Renderer::MeshVertex vertex;
                // Positions stay around the local origin, scaled per axis by the half sizes; the
                // transform set below moves the box to its centre.
                vertex.position = {p[0] * half.x, p[1] * half.y, p[2] * half.z};
                vertex.normal = {n[0], n[1], n[2]};
                mesh->vertices.push_back(vertex);
            }
            mesh->triangles.push_back({{base, base + 1, base + 2}});
            mesh->triangles.push_back({{base, base + 2, base + 3}});
        }
    }
    // The bounds are local like the vertices, running from -half to +half.
    mesh->boundsMin = -1.0f * half;
    mesh->boundsMax = half;
    mesh->hasBounds = true;
    mesh->transform = Math::Matrix4::translation(centre);
    return mesh;
}

// A white spot lamp that casts shadows.
std::unique_ptr<Renderer::Light> makeShadowedSpot(Vector3 position, Vector3 direction, float innerAngle,
                                                  float outerAngle, float intensity, float range) {
    auto lamp = std::make_unique<Renderer::Light>();
    lamp->lightType = Renderer::Light::kSpot;
    lamp->position = position;
    lamp->direction = direction;
    lamp->innerAngle = innerAngle;
    lamp->outerAngle = outerAngle;
    lamp->colour = {1, 1, 1, 1};
    lamp->intensity = intensity;
    lamp->range = range;
    lamp->castsShadow = true;
    return lamp;
}

// A camera 10 m above the origin looking straight down.
Renderer::Camera* addTopDownCamera(Renderer::Scene& scene, uint32_t width, uint32_t height) {
    auto camera = std::make_unique<Renderer::Camera>();
    camera->setPerspective(float(width) / float(height), 60.0f, 0.1f, 100.0f);
    // A pitch of -1.5707 stops just short of a quarter turn down, and the eye sits 0.01 off along
    // Z, so the view is almost but not exactly straight down.
    camera->setPose({0, 10, 0.01f}, 0.0f, -1.5707f, 0.0f);
    // scene.add takes ownership of the camera and returns the added object, which is cast back to
    // its camera type.
    return static_cast<Renderer::Camera*>(scene.add(std::move(camera)));
}

Renderer::GpuMatrix toGpu(const Math::Matrix4& matrix) {
    // The GPU block stores the transposed matrix's elements.
    return matrix.transposed().m;
}

// The frame block as the renderer fills it for a scene with a camera, with or without sun shadows.
uint32_t fillFrameBlock(Renderer::FrameUniforms& block, const Renderer::Scene& scene, uint32_t width,
                        uint32_t height, uint32_t lightCount, bool sunShadows) {
    const Renderer::Camera& camera = *scene.camera;
    // Resetting first leaves every cascade field and the sunShadows flag at zero unless the
    // cascade step below fills them.
    block = {};
    block.view = toGpu(camera.view);
    block.viewProjection = toGpu(camera.viewProjection);
    block.inverseViewProjection = toGpu(camera.viewProjection.inverted());
    block.cameraPosition = {camera.position.x, camera.position.y, camera.position.z};
    block.hasCamera = 1.0f;
    block.screenSize = {float(width), float(height)};
    block.lightCount = float(lightCount);
    block.lightingMode = float(scene.lightingMode);
    Vector3 sun = Math::normalize(scene.sunDirection);
    block.sunDirection = {sun.x, sun.y, sun.z};
    block.sunIntensity = scene.sunIntensity;
    block.sunColour = {scene.sunColour.x, scene.sunColour.y, scene.sunColour.z};
    block.ambientColour = scene.ambientColour;
    // These are the texel sizes of a 2048-texel sun map (the size also passed to
    // computeShadowCascades) and a 1024-texel lamp map.
    block.sunTexelSize = 1.0f / 2048.0f;
    block.lampTexelSize = 1.0f / 1024.0f;
    block.shadeParams = scene.shadeParams;
    block.fogColourOne = 1.0f;
    // Without sun shadows the count returned is zero, and runFrame passes that count on to the sun
    // shadow pass.
    if (!sunShadows)
        return 0;

    Renderer::CascadeCamera cascadeCamera;
    cascadeCamera.position = camera.position;
    cascadeCamera.view = block.view;
    cascadeCamera.fovDegrees = camera.fovDegrees;
    cascadeCamera.aspect = camera.aspect;
    // These are the far edges of the three cascades, ending at the 120 that is also passed as the
    // last argument.
    const float splits[3] = {10.0f, 35.0f, 120.0f};
    Renderer::ShadowCascades cascades =
        Renderer::computeShadowCascades(cascadeCamera, camera.nearPlane, splits, 3, sun, 2048, 120.0f);
    // Only the cascades actually computed are copied; any later slots keep the zeros from the
    // reset.
    for (uint32_t i = 0; i < cascades.count; ++i) {
        block.cascadeMatrices[i] = cascades.cascades[i].viewProjection;
        block.cascadeSplits[i] = cascades.cascades[i].split;
        block.cascadeTexelSizes[i] = cascades.cascades[i].texelSize;
    }
    block.cascadeCount = float(cascades.count);
    // The flag is set only when at least one cascade was made.
    block.sunShadows = cascades.count > 0 ? 1.0f : 0.0f;
    return cascades.count;
}

class DeferredPassesTest : public GpuTest {
protected:
    void SetUp() override {
        // The cache and frame descriptors supply the two set layouts of the shared pipeline
        // layout, and the lighting pass is given the G-buffer and both shadow passes, so all of
        // those are set up before it.
        openDevice();
        cache.init(gpu);
        frameDescriptors.init(gpu);
        sharedLayout =
            Renderer::createPipelineLayout(gpu.device, {frameDescriptors.setLayout, cache.setLayout}, 128);
        Renderer::PipelineBuilds builds;
        shadowPass.init(gpu, sharedLayout, builds);
        lampShadowPass.init(gpu, sharedLayout, builds);
        gbufferPass.init(gpu, gpu.width, gpu.height, sharedLayout, builds);
        lightingPass.init(gpu, gpu.width, gpu.height, frameDescriptors.setLayout, gbufferPass, shadowPass,
                          lampShadowPass, builds);
        // Pipelines started through builds are waited on before any frame records with them.
        builds.wait();
        timer.init(gpu);
        // Each layer that either shadow pass records adds one to its (kind, layer) entry; runFrame
        // clears the map, so the counts cover one frame.
        auto count = [this](ShadowLayerKind kind, uint32_t layer) { ++layersRecorded[{kind, layer}]; };
        shadowPass.layerHook = count;
        lampShadowPass.layerHook = count;
    }
    void TearDown() override {
        // Waits for the device to go idle before destroying anything, then releases in the reverse
        // order of SetUp.
        gpu.waitIdle();
        timer.destroy();
        lightingPass.destroy();
        gbufferPass.destroy();
        lampShadowPass.destroy();
        shadowPass.destroy();
        if (sharedLayout)
            vkDestroyPipelineLayout(gpu.device, sharedLayout, nullptr);
        frameDescriptors.destroy();
        cache.destroy();
        GpuTest::TearDown();
    }

    // Records and runs one frame of the four passes, as the renderer orders them.
    void runFrame(const Renderer::Scene& scene, bool sunShadows = true) {
        layersRecorded.clear();
        builder.build(scene, cache);
        Renderer::FrameUniforms block;
        // The returned cascade count tells the sun shadow pass how many cascades to draw; it is 0
        // when sunShadows is false.
        uint32_t cascadeCount =
            fillFrameBlock(block, scene, gpu.width, gpu.height, uint32_t(builder.lights.size()), sunShadows);
        // Uploads the uniforms, bone matrices and lights that the passes bind through
        // frameDescriptors.set.
        frameDescriptors.update(block, builder.boneMatrices, builder.lights);
        {
            Renderer::OneShotCommands oneShot(gpu);
            VkCommandBuffer commands = oneShot.commands();
            // Mark 0 closes the sun shadow span, 1 the lamp shadows and 2 the G-buffer; marks 3 to
            // 5 follow the lighting pass with nothing recorded between them, so only the span up
            // to mark 3 holds work.
            timer.begin(commands);
            shadowPass.record(commands, builder, block, frameDescriptors.set, cascadeCount);
            timer.mark(commands, 0);
            lampShadowPass.record(commands, builder, frameDescriptors.set);
            timer.mark(commands, 1);
            gbufferPass.record(commands, builder, block.viewProjection, frameDescriptors.set);
            timer.mark(commands, 2);
            lightingPass.record(commands, frameDescriptors.set);
            for (uint32_t pass = 3; pass < 6; ++pass)
                timer.mark(commands, pass);
        }
        // Collected after the inner scope has ended the one-shot commands; the tests then read
        // timer.valid and the per-pass times.
        timer.collect();
    }

    uint32_t countLayers(ShadowLayerKind kind) const {
        uint32_t total = 0;
        for (const auto& [key, count] : layersRecorded)
            total += key.first == kind ? count : 0;
        return total;
    }

    // The lit image drawn by a test-only copy program into an RGBA8 image that can be read back.
    std::vector<uint8_t> readLitImage() {
        const uint32_t width = gpu.width, height = gpu.height;
        Renderer::GpuImage target = GpuTesting::createTarget(gpu, width, height);
        // The clear pass leaves the target in transfer-source layout so that readBack can copy it
        // out.
        VkRenderPass pass = GpuTesting::createClearPass(gpu.device, VK_FORMAT_R8G8B8A8_UNORM,
                                                        VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        VkFramebuffer framebuffer =
            GpuTesting::createFramebuffer(gpu.device, pass, {target.view}, width, height);
        VkDescriptorSetLayout setLayout = Renderer::createDescriptorSetLayout(
            gpu.device, {Renderer::layoutBinding(0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER,
                                                 VK_SHADER_STAGE_FRAGMENT_BIT)});
        // The layout has one combined image sampler at binding 0 for the fragment stage and no
        // other contents.
        VkPipelineLayout layout = Renderer::createPipelineLayout(gpu.device, {setLayout}, 0);
        Renderer::PipelineDesc desc;
        desc.vertexShader = "fullscreen.vert.spv";
        desc.fragmentShader = "lit_copy.frag.spv";
        desc.renderPass = pass;
        desc.layout = layout;
        desc.colourAttachmentCount = 1;
        VkPipeline pipeline = Renderer::createGraphicsPipeline(gpu.device, desc);

        const GpuTesting::OneSet descriptors =
            GpuTesting::allocateOneSet(gpu.device, setLayout, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1);
        const VkDescriptorPool pool = descriptors.pool;
        const VkDescriptorSet set = descriptors.set;
        // Binds the lighting pass's lit image and sampler in shader-read layout, which assumes the
        // lighting pass left the image in that layout.
        VkDescriptorImageInfo image{lightingPass.sampler, lightingPass.litImage.view,
                                    VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        VkWriteDescriptorSet write{};
        write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        write.dstSet = set;
        write.dstBinding = 0;
        write.descriptorCount = 1;
        write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        write.pImageInfo = &image;
        vkUpdateDescriptorSets(gpu.device, 1, &write, 0, nullptr);
        {
            Renderer::OneShotCommands oneShot(gpu);
            VkCommandBuffer commands = oneShot.commands();
            GpuTesting::beginPass(commands, pass, framebuffer, width, height, {0, 0, 0, 0});
            Renderer::setViewportScissor(commands, width, height);
            vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
            vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &set, 0,
                                    nullptr);
            // Three vertices with no vertex buffer bound, for the fullscreen vertex shader.
            vkCmdDraw(commands, 3, 1, 0, 0);
            vkCmdEndRenderPass(commands);
        }
        // Read back once the one-shot commands are done; every object made here is then destroyed,
        // the target last.
        std::vector<uint8_t> rgba = GpuTesting::readBack(gpu, target);
        vkDestroyDescriptorPool(gpu.device, pool, nullptr);
        vkDestroyPipeline(gpu.device, pipeline, nullptr);
        vkDestroyPipelineLayout(gpu.device, layout, nullptr);
        vkDestroyDescriptorSetLayout(gpu.device, setLayout, nullptr);
        vkDestroyFramebuffer(gpu.device, framebuffer, nullptr);
        vkDestroyRenderPass(gpu.device, pass, nullptr);
        Renderer::destroyImage(gpu, target);
        return rgba;
    }

    // The red channel of the lit image where the camera sees the world point.
    uint8_t litPixel(const std::vector<uint8_t>& lit, const Renderer::Camera& eye, Vector3 world) {
        const Math::Matrix4& vp = eye.viewProjection;
        Math::Vector3 p = vp.transformPoint(world);
        // w is the fourth row of the view-projection applied to the point. Dividing x and y by it
        // gives coordinates in -1..1, which map to pixels; for example 0 lands at column width/2.
        float w = vp.at(3, 0) * world.x + vp.at(3, 1) * world.y + vp.at(3, 2) * world.z + vp.at(3, 3);
        uint32_t x = uint32_t((p.x / w * 0.5f + 0.5f) * float(gpu.width));
        uint32_t y = uint32_t((p.y / w * 0.5f + 0.5f) * float(gpu.height));
        // A point off screen fails these expectations, while the clamps below still keep the read
        // inside the image.
        EXPECT_LT(x, gpu.width);
        EXPECT_LT(y, gpu.height);
        // Byte 0 of the pixel is red; the sun and lamps are white, so red stands for brightness.
        return GpuTesting::pixel(lit, gpu.width, std::min(x, gpu.width - 1), std::min(y, gpu.height - 1))[0];
    }

    Renderer::MaterialCache cache;
    Renderer::FrameDescriptors frameDescriptors;
    VkPipelineLayout sharedLayout = VK_NULL_HANDLE;
    Renderer::ShadowPass shadowPass;
    Renderer::LampShadowPass lampShadowPass;
    Renderer::GBufferPass gbufferPass;
    Renderer::LightingPass lightingPass;
    Renderer::GpuTimer timer;
    Renderer::FrameBuilder builder;
    // Count of shadow layers recorded in the latest runFrame, per (kind, layer).
    std::map<std::pair<ShadowLayerKind, uint32_t>, uint32_t> layersRecorded;
};

TEST_F(DeferredPassesTest, FloorTwoBoxesSunAndLampShadows) {
    Renderer::Scene scene;
    scene.lightingMode = Renderer::kLightingDynamic;
    scene.sunDirection = {1.0f, -1.0f, 0.0f}; // sunlight travels towards +X: shadows fall on the +X side
    scene.sunColour = {1.0f, 1.0f, 1.0f};
    scene.sunIntensity = 1.0f;
    scene.ambientColour = {0.2f, 0.2f, 0.2f, 1.0f};
    scene.add(makeBox({0, -0.05f, 0}, {10, 0.05f, 10})); // floor, top at y = 0
    scene.add(makeBox({-2, 0.5f, 0}, {0.5f, 0.5f, 0.5f}));
    scene.add(makeBox({2, 0.5f, 0}, {0.5f, 0.5f, 0.5f}));
    // Lights a far corner only.
    auto* shadowedLamp = static_cast<Renderer::Light*>(
        scene.add(makeShadowedSpot({-7, 3, -7}, {0, -1, 0}, 0.3f, 0.5f, 1.0f, 4.0f)));
    Renderer::Camera* eye = addTopDownCamera(scene, gpu.width, gpu.height);

    using Layers = std::map<std::pair<ShadowLayerKind, uint32_t>, uint32_t>;
    // The three sun cascades are each drawn once as depth and once as tint in every frame.
    Layers sunLayers;
    for (uint32_t layer = 0; layer < 3; ++layer) {
        sunLayers[{ShadowLayerKind::SunDepth, layer}] = 1;
        sunLayers[{ShadowLayerKind::SunTint, layer}] = 1;
    }
    for (int frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 4)
            shadowedLamp->position.x = -6.5f;
        runFrame(scene);
        ASSERT_EQ(builder.lights.size(), 1u);
        // The single lamp takes shadow slot 0, so its layers are depth 0 and 1 and tint 0.
        EXPECT_EQ(builder.lights[0].shadowSlot, 0.0f);
        Layers expected = sunLayers;
        if (frame == 1 || frame == 4) {
            // First frame, and the lamp moved: the static layer of its slot is drawn (again);
            // slots without a lamp are never drawn.
            expected[{ShadowLayerKind::LampDepth, 0}] = 1;
        }
        // The dynamic layer and the tint layer of the used slot are drawn every frame.
        expected[{ShadowLayerKind::LampDepth, 1}] = 1;
        expected[{ShadowLayerKind::LampTint, 0}] = 1;
        EXPECT_EQ(layersRecorded, expected);
        // Each timed span must have recorded some GPU time.
        ASSERT_TRUE(timer.valid);
        EXPECT_GT(timer.shadow, 0.0f);
        EXPECT_GT(timer.gbuffer, 0.0f);
        EXPECT_GT(timer.lighting, 0.0f);
    }

    std::vector<uint8_t> lit = readLitImage();
    auto brightness = [&](Vector3 world) { return litPixel(lit, *eye, world); };
    // Each box shades the metre of floor on its +X side; the floor on its -X side and beside the
    // shadow is in the sun.
    const Vector3 shadowed[] = {{3.0f, 0, 0}, {-1.0f, 0, 0}, {2.8f, 0, 0.3f}};
    // 1.2 and -2.8 lie on the boxes' -X sides, 4.2 lies past the end of the shadow, and (3.0, 1.5)
    // and (-1.0, -1.5) lie beside the shadows in z.
    const Vector3 sunny[] = {{1.2f, 0, 0}, {-2.8f, 0, 0}, {3.0f, 0, 1.5f}, {-1.0f, 0, -1.5f}, {4.2f, 0, 0}};
    for (const Vector3& point : sunny)
        EXPECT_GT(brightness(point), 200) << point.x << "," << point.z;
    for (const Vector3& point : shadowed)
        EXPECT_LT(brightness(point), 80) << point.x << "," << point.z;
}

// Without cascades and lamps a frame draws no shadow layer at all; the lighting pass still samples
// the arrays (validation-clean). The first lamp to appear gets its three layers, and its shadow.
TEST_F(DeferredPassesTest, ShadowLayersOnlyForWhatTheFrameUses) {
    Renderer::Scene scene;
    scene.lightingMode = Renderer::kLightingMixed; // baked light and lamps, no sun
    auto floor = makeBox({0, -0.05f, 0}, {10, 0.05f, 10});
    for (Renderer::MeshVertex& vertex : floor->vertices)
        vertex.colour = {0.1f, 0.1f, 0.1f, 1.0f}; // dim baked light, so the lamp shows
    scene.add(std::move(floor));
    scene.add(makeBox({0, 2.0f, 0}, {0.3f, 0.3f, 0.3f})); // floats between the lamp and the floor
    Renderer::Camera* eye = addTopDownCamera(scene, gpu.width, gpu.height);

    // With sunShadows false no cascade is made, and there is no lamp yet, so neither pass records
    // a layer in either of these two frames.
    runFrame(scene, false);
    EXPECT_TRUE(layersRecorded.empty());
    runFrame(scene, false);
    EXPECT_TRUE(layersRecorded.empty());

    scene.add(
        makeShadowedSpot({0, 4, 0}, Math::normalize(Vector3{0.0f, -1.0f, 0.05f}), 0.5f, 0.6f, 4.0f, 8.0f));
    using Layers = std::map<std::pair<ShadowLayerKind, uint32_t>, uint32_t>;
    // The new lamp's first frame draws its static depth layer, its dynamic depth layer and its
    // tint layer.
    runFrame(scene, false);
    EXPECT_EQ(layersRecorded, (Layers{{{ShadowLayerKind::LampDepth, 0}, 1},
                                      {{ShadowLayerKind::LampDepth, 1}, 1},
                                      {{ShadowLayerKind::LampTint, 0}, 1}}));
    // On the next frame the lamp is unchanged, so its static layer is not drawn again.
    runFrame(scene, false);
    EXPECT_EQ(layersRecorded,
              (Layers{{{ShadowLayerKind::LampDepth, 1}, 1}, {{ShadowLayerKind::LampTint, 0}, 1}}));

    std::vector<uint8_t> lit = readLitImage();
    auto brightness = [&](Vector3 world) { return int(litPixel(lit, *eye, world)); };
    // The box's shadow reaches 0.6 m from the centre; the camera sees the floor beyond 0.4 m.
    for (float x : {-0.5f, 0.5f})
        EXPECT_LT(brightness({x, 0, 0}), 40) << x;
    // Past the shadow, at ±1.5, the lamp lights the floor above 150, compared with below 40 inside
    // the shadow at ±0.5.
    for (float x : {-1.5f, 1.5f})
        EXPECT_GT(brightness({x, 0, 0}), 150) << x;
}

} // namespace
