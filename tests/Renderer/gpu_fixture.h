#pragma once

#include "Renderer/gpu_utils.h"
#include "Renderer/vulkan_device.h"
#include "Renderer/vulkan_renderer.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace GpuTesting {

// The size of the window every GPU test opens.
constexpr uint32_t kWindowWidth = 320;
constexpr uint32_t kWindowHeight = 240;

// A test with a 320x240 window and the validation layer on.
class GpuTest : public ::testing::Test {
protected:
    // Opens the device and returns what it logged.
    std::string openDevice();
    void TearDown() override { gpu.close(); }

    Renderer::VulkanDevice gpu;
};

// A test with the whole renderer on a 320x240 window and the validation layer on.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { renderer.shutdown(); }
    // Two frames; the second is read back as it is presented into `lastFrame`.
    void frames(const Renderer::Scene& scene, const std::vector<Renderer::UiQuad>& quads = {});

    Renderer::VulkanRenderer renderer;
    TestSupport::ScreenCapture lastFrame;
};

// A render pass with one colour attachment that is cleared and stored, from the undefined layout to
// `finalLayout`.
VkRenderPass createClearPass(VkDevice device, VkFormat format, VkImageLayout finalLayout);
VkFramebuffer createFramebuffer(VkDevice device, VkRenderPass pass, const std::vector<VkImageView>& views,
                                uint32_t width, uint32_t height);
void beginPass(VkCommandBuffer commands, VkRenderPass pass, VkFramebuffer framebuffer, uint32_t width,
               uint32_t height, const std::array<float, 4>& clearColour);

// An offscreen RGBA8 target that can be drawn into and read back.
Renderer::GpuImage createTarget(const Renderer::VulkanDevice& gpu, uint32_t width, uint32_t height);
// Copies a colour image, in the transfer-source layout, into RGBA bytes row by row.
std::vector<uint8_t> readBack(const Renderer::VulkanDevice& gpu, const Renderer::GpuImage& image);

// A descriptor pool holding one set of the layout, with `count` descriptors of the type; destroying
// the pool frees the set.
struct OneSet {
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
};
OneSet allocateOneSet(VkDevice device, VkDescriptorSetLayout layout, VkDescriptorType type, uint32_t count);

// One RGBA pixel of a read-back.
std::array<int, 4> pixel(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y);

// An opaque 64x64 image whose column x (0..63) is coloured `column(x)` throughout.
Renderer::RgbaImage columnImage(const std::function<std::array<uint8_t, 3>(uint32_t x)>& column);

} // namespace GpuTesting
