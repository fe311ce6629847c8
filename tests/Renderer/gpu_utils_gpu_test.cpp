/*
 * Runs the gpu_utils helpers on a real device with the validation layer. Buffers are made mapped
 * with their initial bytes and reset on destroy. An offscreen target is cleared by a render pass
 * and read back. Images get views and layout transitions over several layers or a whole mip chain.
 * Each test destroys what it creates before the fixture closes the device.
 */
#include "gpu_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using GpuTesting::GpuTest;

TEST_F(GpuTest, BuffersAreMappedWithTheirInitialBytes) {
    openDevice();
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        VkDeviceSize requested;
        const void* data;
        VkDeviceSize size;
    };
    // A request of 0 bytes still yields a 4-byte buffer; otherwise the size is the request. With
    // data the requested bytes are copied in; without it only the mapping is checked.
    for (const Case& c : {Case{0, nullptr, 4}, Case{6, bytes, 6}, Case{1024, nullptr, 1024}}) {
        Renderer::GpuBuffer buffer =
            Renderer::createBuffer(gpu, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, c.requested, c.data);
        EXPECT_EQ(buffer.size, c.size);
        ASSERT_NE(buffer.mapped, nullptr);
        if (c.data) {
            EXPECT_EQ(std::memcmp(buffer.mapped, c.data, c.requested), 0);
        }
        Renderer::destroyBuffer(gpu, buffer);
        // destroyBuffer resets the record, so calling it again on the same record does nothing.
        EXPECT_EQ(buffer.buffer, VK_NULL_HANDLE);
        EXPECT_EQ(buffer.size, 0u);
        Renderer::destroyBuffer(gpu, buffer); // an empty record is left alone
    }
}

TEST_F(GpuTest, OffscreenTargetClearedLikeTheFrameReadsBackTheClearColour) {
    openDevice();
    const uint32_t width = 16, height = 8;
    Renderer::GpuImage target = GpuTesting::createTarget(gpu, width, height);
    EXPECT_EQ(target.desc.width, width);
    // The pass ends in COLOR_ATTACHMENT_OPTIMAL, so the transition below is what brings the target
    // to the layout readBack copies from.
    VkRenderPass pass = GpuTesting::createClearPass(gpu.device, VK_FORMAT_R8G8B8A8_UNORM,
                                                    VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    VkFramebuffer framebuffer = GpuTesting::createFramebuffer(gpu.device, pass, {target.view}, width, height);
    {
        Renderer::OneShotCommands oneShot(gpu);
        // UNORM storage scales by 255: 0.2, 0.4 and 0.6 become 51, 102 and 153, and alpha 1.0
        // becomes 255.
        GpuTesting::beginPass(oneShot.commands(), pass, framebuffer, width, height, {0.2f, 0.4f, 0.6f, 1.0f});
        vkCmdEndRenderPass(oneShot.commands());
        Renderer::LayoutTransition toTransfer{
            VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,      VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
            VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,          VK_ACCESS_TRANSFER_READ_BIT,
            VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT};
        // As in the later calls, the last three arguments are the first mip, the mip count and the
        // layer count.
        Renderer::transitionImage(oneShot.commands(), target.image, VK_IMAGE_ASPECT_COLOR_BIT, toTransfer, 0,
                                  1, 1);
    }
    std::vector<uint8_t> rgba = GpuTesting::readBack(gpu, target);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            ASSERT_EQ(GpuTesting::pixel(rgba, width, x, y), (std::array<int, 4>{51, 102, 153, 255}))
                << x << "," << y;

    vkDestroyFramebuffer(gpu.device, framebuffer, nullptr);
    vkDestroyRenderPass(gpu.device, pass, nullptr);
    Renderer::destroyImage(gpu, target);
    EXPECT_EQ(target.image, VK_NULL_HANDLE);
    // After destroyImage the handle is null, and the description reads RGBA8 with sampled usage
    // only, not the target's attachment and transfer usage.
    EXPECT_EQ(target.desc.format, VK_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(target.desc.usage, VkImageUsageFlags(VK_IMAGE_USAGE_SAMPLED_BIT));
}

TEST_F(GpuTest, ImagesGetViewsOverAllMipsAndLayers) {
    openDevice();
    Renderer::ImageDesc desc;
    desc.width = 64;
    desc.height = 32;
    desc.format = VK_FORMAT_D32_SFLOAT;
    desc.usage = VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    desc.aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
    desc.layerCount = 3;
    desc.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
    Renderer::GpuImage array = Renderer::createImage(gpu, desc);
    // The array image comes with a view over all three layers.
    ASSERT_TRUE(array.view);
    VkImageView layer =
        Renderer::createImageView(gpu, array.image, desc.format, desc.aspect, VK_IMAGE_VIEW_TYPE_2D, 2, 1, 1);
    {
        Renderer::OneShotCommands oneShot(gpu);
        Renderer::LayoutTransition toRead{VK_IMAGE_LAYOUT_UNDEFINED,
                                          VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                          0,
                                          VK_ACCESS_SHADER_READ_BIT,
                                          VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                                          VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};
        // One transition covers mip 0 of all three layers.
        Renderer::transitionImage(oneShot.commands(), array.image, desc.aspect, toRead, 0, 1, 3);
    }
    vkDestroyImageView(gpu.device, layer, nullptr);
    Renderer::destroyImage(gpu, array);

    // Reset to the defaults; the format keeps its default while size, mip count and usage are set.
    // A 256 x 256 image has nine levels, from 256 down to 1.
    desc = {};
    desc.width = 256;
    desc.height = 256;
    desc.mipCount = 9;
    desc.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    Renderer::GpuImage mipped = Renderer::createImage(gpu, desc);
    {
        Renderer::OneShotCommands oneShot(gpu);
        Renderer::LayoutTransition toWrite{VK_IMAGE_LAYOUT_UNDEFINED,
                                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                           0,
                                           VK_ACCESS_TRANSFER_WRITE_BIT,
                                           VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                                           VK_PIPELINE_STAGE_TRANSFER_BIT};
        // The whole chain moves to the transfer-destination layout at once, then each mip moves on
        // by itself.
        Renderer::transitionImage(oneShot.commands(), mipped.image, VK_IMAGE_ASPECT_COLOR_BIT, toWrite, 0, 9,
                                  1);
        Renderer::LayoutTransition toRead{
            VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
            VK_ACCESS_TRANSFER_WRITE_BIT,         VK_ACCESS_SHADER_READ_BIT,
            VK_PIPELINE_STAGE_TRANSFER_BIT,       VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};
        // Mips one at a time, as a mip chain is built.
        for (uint32_t mip = 0; mip < 9; ++mip)
            Renderer::transitionImage(oneShot.commands(), mipped.image, VK_IMAGE_ASPECT_COLOR_BIT, toRead,
                                      mip, 1, 1);
    }
    Renderer::destroyImage(gpu, mipped);
}

} // namespace
