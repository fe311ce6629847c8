#pragma once

#include "Renderer/gpu_utils.h"
#include "Renderer/scene.h"
#include "Renderer/ui_quad.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Renderer {

class MaterialCache;
class PipelineBuilds;
struct VulkanDevice;

// The 64-byte uniform block of the composite program.
struct CompositeBlock {
    std::array<float, 9> slots0to8{}; // fade colour and amount, second colour and amount, effect 0
    float overlayActive = 0.0f;       // 1 while an overlay image is bound
    std::array<float, 4> slots9to12{};
    float height = 0.0f; // the pass's height in pixels
    float brightness = 1.0f;
};
static_assert(sizeof(CompositeBlock) == 64);

// One vertex of a screen quad (20 bytes): screen position, texture coordinates, RGBA8 colour.
struct UiVertex {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
    uint32_t colour = 0;
};
static_assert(sizeof(UiVertex) == 20);

constexpr VkDeviceSize kUiVertexBufferBytes = 983040; // 8192 quads x 6 vertices x 20 bytes

// A brightness slot of 0 or less counts as 1.
float brightnessFactor(float brightness);
CompositeBlock makeCompositeBlock(const CompositeParams& params, bool overlayActive, uint32_t height);
// The two triangles (c0, c1, c2) and (c0, c2, c3) of a quad, from its rectangle or its explicit corners.
void writeUiQuadVertices(const UiQuad& quad, UiVertex* out);

// The frame's last pass: the lit image (or the overlay image) into the swapchain image, faded and
// brightened, with the screen quads drawn on top.
class CompositePass {
public:
    // Starts the pipelines' builds in `builds`; they are usable once it has waited for them.
    void init(const VulkanDevice& gpu, MaterialCache& materials, VkImageView litImage,
              PipelineBuilds& builds);
    // Rebuilds the framebuffers when the swapchain was re-created since they were built.
    void checkSwapchain(const VulkanDevice& gpu);
    void rebuildFramebuffers(const VulkanDevice& gpu);
    // Samples the view in place of the lit image; null goes back to the lit image.
    void setOverlay(VkImageView view);
    void record(VkCommandBuffer commands, uint32_t imageIndex, const CompositeParams& params,
                const std::vector<UiQuad>& quads, MaterialCache& materials);
    void destroy();

    const VulkanDevice* device = nullptr;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    std::vector<VkFramebuffer> framebuffers;
    VkSampler sampler = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
    VkPipelineLayout compositeLayout = VK_NULL_HANDLE;
    VkPipelineLayout uiLayout = VK_NULL_HANDLE;
    VkPipeline compositePipeline = VK_NULL_HANDLE;
    VkPipeline uiAlphaPipeline = VK_NULL_HANDLE;
    VkPipeline uiAdditivePipeline = VK_NULL_HANDLE;
    GpuBuffer uniformBuffer;
    GpuBuffer vertexBuffer;
    VkImageView fallbackView = VK_NULL_HANDLE;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t framebufferWidth = 0; // the pass's size, cut down to a smaller re-created swapchain
    uint32_t framebufferHeight = 0;
    bool overlayActive = false;
    uint32_t generation = 0;

private:
    void createRenderPass();
    void startPipelineBuilds(PipelineBuilds& builds);
    void writeImageBinding(uint32_t binding, VkImageView view);
    void recordQuads(VkCommandBuffer commands, const std::vector<UiQuad>& quads, float brightness,
                     MaterialCache& materials);
};

} // namespace Renderer
