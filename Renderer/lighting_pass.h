#pragma once

#include "Renderer/gpu_utils.h"

#include <vulkan/vulkan.h>

#include <cstdint>

namespace Renderer {

class GBufferPass;
class LampShadowPass;
class PipelineBuilds;
class ShadowPass;
struct VulkanDevice;

// One full-screen program that lights the g-buffer into the lit image (RGBA16F, shader read-only
// after the pass), which the forward pass blends onto and the composite pass presents.
class LightingPass {
public:
    // Starts the pipeline's build in `builds`; it is usable once that has waited for it.
    void init(const VulkanDevice& gpu, uint32_t width, uint32_t height, VkDescriptorSetLayout frameSetLayout,
              const GBufferPass& gbuffer, const ShadowPass& shadow, const LampShadowPass& lampShadow,
              PipelineBuilds& builds);
    void record(VkCommandBuffer commands, VkDescriptorSet frameSet);
    // The lit image of an empty g-buffer, opaque black, without the pipeline.
    void recordBlack(VkCommandBuffer commands);
    void destroy();

    const VulkanDevice* device = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    GpuImage litImage; // colour attachment and sampled
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE; // "gbuffer": nearest, clamp to edge
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;

private:
    void beginPass(VkCommandBuffer commands) const;
};

} // namespace Renderer
