// Drawing the same scene again with other values (camera, lamp, fades, screen effects) must not make
// the renderer or the driver keep anything new: a windowed run draws tens of frames a second for hours.
#include "Renderer/camera.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/skin_pose.h"
#include "Renderer/vulkan_renderer.h"
#include "gpu_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Bytes of the process's anonymous executable mappings: the code a driver compiles at run time
// (the software rasteriser's shader programs). Linux only; 0 elsewhere.
uint64_t compiledCodeBytes() {
    uint64_t total = 0;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, deviceNumber, inode, path;
        fields >> range >> permissions >> offset >> deviceNumber >> inode >> path;
        if (permissions.size() < 3 || permissions[2] != 'x' || !path.empty())
            continue;
        const size_t dash = range.find('-');
        total += std::stoull(range.substr(dash + 1), nullptr, 16) -
                 std::stoull(range.substr(0, dash), nullptr, 16);
    }
    return total;
}

// A floor of two triangles at y = 0, `half` metres from the origin each way.
std::unique_ptr<Renderer::Mesh> floorMesh(float half, uint32_t materialFlags) {
    auto mesh = std::make_unique<Renderer::Mesh>();
    for (const auto& [x, z] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}}) {
        Renderer::MeshVertex v;
        v.position = {x, 0, z};
        v.normal = {0, 1, 0};
        v.colour = {0.6f, 0.6f, 0.6f, 0.7f};
        mesh->vertices.push_back(v);
    }
    mesh->triangles = {{{0, 2, 1}}, {{0, 3, 2}}};
    mesh->boundsMin = {-half, 0, -half};
    mesh->boundsMax = {half, 0, half};
    mesh->hasBounds = true;
    mesh->material.flags = materialFlags;
    return mesh;
}

class FrameMemory : public GpuTesting::RendererTest {
protected:
    void SetUp() override {
        GpuTesting::RendererTest::SetUp();
        auto newCamera = std::make_unique<Renderer::Camera>();
        newCamera->setPerspective(4.0f / 3.0f, 60, 0.1f, 100);
        camera = static_cast<Renderer::Camera*>(scene.add(std::move(newCamera)));
        scene.add(floorMesh(4, 0));
        scene.add(floorMesh(1, Renderer::kMaterialBlendedAlpha));
        auto skinned = floorMesh(0.5f, Renderer::kMaterialCutoutAlpha);
        skinned->skinned = true;
        skinned->boneIndices.assign(4, {0, 1, 0, 0});
        skinned->boneWeights.assign(4, {0.5f, 0.5f, 0, 0});
        skinned->skinPose = pose;
        scene.add(std::move(skinned));
        auto newLamp = std::make_unique<Renderer::Light>();
        newLamp->lightType = Renderer::Light::kSpot;
        newLamp->direction = {0, -1, 0};
        newLamp->innerAngle = 0.3f;
        newLamp->outerAngle = 0.6f;
        newLamp->colour = {1, 0.8f, 0.6f, 1};
        newLamp->range = 10;
        newLamp->castsShadow = true;
        lamp = static_cast<Renderer::Light*>(scene.add(std::move(newLamp)));
        quads.resize(1);
        quads[0].rect = {0.1f, 0.1f, 0.2f, 0.2f};
        quads[0].colour = 0xFFFFFFFFu;
    }

    // One frame of every lighting mode, with and without sun shadows and fog; `round` moves the
    // camera, the lamp, the bones, the fades and the screen effects to values no earlier frame had.
    void drawRound(int round) {
        int frame = 0;
        for (uint32_t mode : {Renderer::kLightingOriginal, Renderer::kLightingMidday,
                              Renderer::kLightingMixed, Renderer::kLightingDynamic})
            for (bool shadowsAndFog : {true, false}) {
                const float t = static_cast<float>(round * 8 + frame++);
                scene.lightingMode = mode;
                scene.sunShadows = shadowsAndFog;
                scene.fogEnabled = shadowsAndFog;
                camera->setPose({0.1f * t, 2, 5}, 0.05f * t, -20, 0);
                lamp->position = {0.2f * t, 3, 0};
                lamp->intensity = 1.0f + 0.1f * t;
                pose->bones = {Math::Matrix4::identity(), Math::Matrix4::translation({0, 0.1f * t, 0})};
                Renderer::CompositeParams& screen = scene.composite;
                screen.fadeAmount = 0.03f * t;
                screen.second[3] = 0.02f * t;
                screen.effects = {frame % 2 ? 0.5f : 0.0f, 0.1f * (frame % 3), 0.3f, 0.2f, 0.033f * t};
                screen.brightness = 1.0f + 0.01f * t;
                ASSERT_TRUE(renderer.beginFrame());
                renderer.render(scene, quads);
                renderer.endFrame();
            }
    }

    Renderer::Scene scene;
    Renderer::Camera* camera = nullptr;
    Renderer::Light* lamp = nullptr;
    std::shared_ptr<Renderer::SkinPose> pose = std::make_shared<Renderer::SkinPose>();
    std::vector<Renderer::UiQuad> quads;
};

TEST_F(FrameMemory, RedrawingWithNewValuesKeepsNothingNew) {
    drawRound(0); // every pipeline and state once
    const uint64_t code = compiledCodeBytes();
    const size_t meshes = renderer.materialCache.meshes.size();
    const size_t textures = renderer.materialCache.textures.size();
    const size_t pools = renderer.materialCache.pools.size();
    drawRound(1);
    EXPECT_EQ(compiledCodeBytes(), code) << "the driver compiled programs for new values";
    EXPECT_EQ(renderer.materialCache.meshes.size(), meshes);
    EXPECT_EQ(renderer.materialCache.textures.size(), textures);
    EXPECT_EQ(renderer.materialCache.pools.size(), pools);
    EXPECT_EQ(renderer.stats.drawCount, 3u);
    renderer.releaseEntities(scene.entities);
}

} // namespace
