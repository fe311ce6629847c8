/*
 * GPU tests of FrameDescriptors: how update grows its buffers and copies data into their mapped
 * memory, and whether the descriptor set the shaders read follows a light buffer that update has
 * replaced. SetUp opens a device before init, and TearDown destroys the frame before the base
 * class tears the device down.
 */
#include "Renderer/frame_descriptors.h"
#include "Renderer/material_cache.h"
#include "Renderer/mesh.h"
#include "Renderer/pipelines.h"
#include "gpu_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using GpuTesting::GpuTest;

class FrameDescriptorsTest : public GpuTest {
protected:
    void SetUp() override {
        openDevice();
        frame.init(gpu);
    }
    void TearDown() override {
        frame.destroy();
        GpuTest::TearDown();
    }

    Renderer::FrameDescriptors frame;
};

// The range acts as a marker for readback, and the identity shadow matrix lets the lamp shadow
// program pass positions through unchanged.
Renderer::LightRecord lightWithRange(float range) {
    Renderer::LightRecord light{};
    light.range = range;
    light.shadowMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return light;
}

TEST_F(FrameDescriptorsTest, StorageGrowsAtLeastTwofoldAndNeverShrinks) {
    // Starting capacities: 8192 bytes hold 64 light records of 128 bytes, and 262144 bytes hold
    // 4096 bone matrices of 64 bytes.
    EXPECT_EQ(frame.blockBuffer.size, 624u);
    EXPECT_EQ(frame.boneBuffer.size, 262144u);
    EXPECT_EQ(frame.lightBuffer.size, 8192u);

    struct Step {
        size_t lights, bones;
        VkDeviceSize lightBytes, boneBytes;
    };
    // 65 lights need 8320 bytes, so the light buffer doubles to 16384. 5000 bones need 320000
    // bytes, so the bone buffer doubles to 524288. 64 lights and 4096 bones then fit and nothing
    // shrinks. 300 lights need 38400 bytes, more than a doubling to 32768, so the buffer grows to
    // exactly the needed size.
    const Step steps[] = {
        {0, 0, 8192, 262144},      {65, 0, 16384, 262144},  {10, 5000, 16384, 524288},
        {64, 4096, 16384, 524288}, {300, 0, 38400, 524288},
    };
    Renderer::FrameUniforms block{};
    for (const Step& step : steps) {
        std::vector<Renderer::LightRecord> lights;
        for (size_t i = 0; i < step.lights; ++i)
            lights.push_back(lightWithRange(float(i)));
        std::vector<Renderer::GpuMatrix> bones(step.bones, Renderer::GpuMatrix{});
        if (!bones.empty())
            bones.back()[15] = 42.0f;
        block.lightCount = float(step.lights);
        frame.update(block, bones, lights);

        EXPECT_EQ(frame.lightBuffer.size, step.lightBytes) << step.lights << " lights";
        EXPECT_EQ(frame.boneBuffer.size, step.boneBytes) << step.bones << " bones";
        float count;
        // Byte 216 of the uniform block holds lightCount, which shows the block is rewritten on
        // every update.
        std::memcpy(&count, static_cast<const uint8_t*>(frame.blockBuffer.mapped) + 216, sizeof count);
        EXPECT_EQ(count, float(step.lights));
        if (!lights.empty()) {
            Renderer::LightRecord last;
            std::memcpy(&last,
                        static_cast<const uint8_t*>(frame.lightBuffer.mapped) + (lights.size() - 1) * 128,
                        128);
            EXPECT_EQ(last.range, float(lights.size() - 1));
        }
        if (!bones.empty()) {
            Renderer::GpuMatrix last;
            std::memcpy(&last, static_cast<const uint8_t*>(frame.boneBuffer.mapped) + (bones.size() - 1) * 64,
                        64);
            EXPECT_EQ(last[15], 42.0f);
        }
    }
}

// The lamp shadow program reads its matrix from the light list: a light past the first buffer's
// end, mirrored, shows that the binding follows the grown buffer.
TEST_F(FrameDescriptorsTest, GrownLightBufferIsWhatTheShadersRead) {
    Renderer::MaterialCache cache;
    cache.init(gpu);
    VkPipelineLayout layout =
        Renderer::createPipelineLayout(gpu.device, {frame.setLayout, cache.setLayout}, 128);
    VkRenderPass pass = GpuTesting::createClearPass(gpu.device, VK_FORMAT_R8G8B8A8_UNORM,
                                                    VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    Renderer::PipelineDesc desc{"lampshadow.vert.spv", "shadowtint.frag.spv", 1, pass, layout, 1, 0};
    VkPipeline pipeline = Renderer::createGraphicsPipeline(gpu.device, desc);

    // 65 records overflow the starting 64-record buffer, so this update replaces it; only record
    // 64, which lies past the old end, is mirrored.
    std::vector<Renderer::LightRecord> lights(65, lightWithRange(1));
    lights[64].shadowMatrix[0] = -1.0f; // mirror x
    frame.update(Renderer::FrameUniforms{}, {}, lights);

    // A triangle in the left half of clip space.
    Renderer::Mesh mesh;
    mesh.vertices.resize(3);
    mesh.vertices[0].position = {-1, -1, 0.5f};
    mesh.vertices[1].position = {0, -1, 0.5f};
    mesh.vertices[2].position = {-1, 1, 0.5f};
    mesh.triangles = {{{0, 1, 2}}};
    const Renderer::MeshBuffers& buffers = cache.meshBuffers(mesh);

    std::array<float, 32> push{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    push[16 + 4] = 1; // colour red
    push[16 + 7] = 1;
    for (int i = 24; i < 28; ++i)
        push[i] = 1; // tint white
    const int32_t passIndex = 64;
    // The index is copied as int32 bits into the float array, the same way the push block holds
    // its integer words.
    std::memcpy(&push[29], &passIndex, 4);

    const uint32_t size = 32;
    Renderer::GpuImage target = GpuTesting::createTarget(gpu, size, size);
    VkFramebuffer framebuffer = GpuTesting::createFramebuffer(gpu.device, pass, {target.view}, size, size);
    {
        Renderer::OneShotCommands oneShot(gpu);
        VkCommandBuffer commands = oneShot.commands();
        // The clear colour is blue, so any pixel the triangle does not cover reads as 0, 0, 255.
        GpuTesting::beginPass(commands, pass, framebuffer, size, size, {0, 0, 1, 1});
        Renderer::setViewportScissor(commands, size, size);
        vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        VkDescriptorSet sets[2] = {frame.set, cache.materialSet(nullptr)};
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 2, sets, 0, nullptr);
        vkCmdPushConstants(commands, layout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                           128, push.data());
        VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(commands, 0, 1, &buffers.vertexBuffer.buffer, &offset);
        vkCmdBindIndexBuffer(commands, buffers.indexBuffer.buffer, 0, VK_INDEX_TYPE_UINT32);
        vkCmdDrawIndexed(commands, buffers.indexCount, 1, 0, 0, 0);
        vkCmdEndRenderPass(commands);
        // The target is moved to a transfer-source layout after the pass so that readBack can copy
        // it out.
        Renderer::transitionImage(commands, target.image, VK_IMAGE_ASPECT_COLOR_BIT,
                                  {VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                                   VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                                   VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                                   VK_PIPELINE_STAGE_TRANSFER_BIT},
                                  0, 1, 1);
    }
    std::vector<uint8_t> rgba = GpuTesting::readBack(gpu, target);
    // Pixel (29, 2) is in the right half, so red there shows that record 64's mirrored matrix was
    // applied; the clear blue at (2, 2) shows the unmirrored position stayed empty.
    EXPECT_EQ(GpuTesting::pixel(rgba, size, 29, 2), (std::array<int, 4>{255, 0, 0, 255}))
        << "mirrored triangle";
    EXPECT_EQ(GpuTesting::pixel(rgba, size, 2, 2), (std::array<int, 4>{0, 0, 255, 255}))
        << "where it would be unmirrored";

    // Objects are destroyed in reverse order of creation; frame itself is destroyed in TearDown.
    vkDestroyFramebuffer(gpu.device, framebuffer, nullptr);
    Renderer::destroyImage(gpu, target);
    vkDestroyPipeline(gpu.device, pipeline, nullptr);
    vkDestroyRenderPass(gpu.device, pass, nullptr);
    vkDestroyPipelineLayout(gpu.device, layout, nullptr);
    cache.destroy();
}

} // namespace
