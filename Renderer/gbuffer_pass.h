#pragma once

#include "Renderer/frame_records.h"
#include "Renderer/gpu_utils.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>

namespace Renderer {

class FrameBuilder;
class PipelineBuilds;
struct VulkanDevice;

// Draws every visible opaque item into four colour targets and a depth target.
class GBufferPass {
public:
    static constexpr uint32_t kColourTargets = 4;

    // Starts the pipelines' builds in `builds`; they are usable once it has waited for them.
    void init(const VulkanDevice& gpu, uint32_t width, uint32_t height, VkPipelineLayout sharedLayout,
              PipelineBuilds& builds);
    void record(VkCommandBuffer commands, const FrameBuilder& frame, const GpuMatrix& viewProjection,
                VkDescriptorSet frameSet);
    void destroy();

    const VulkanDevice* device = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    std::array<GpuImage, kColourTargets> targets; // shader read-only after the pass
    GpuImage depth;                               // D32, shader read-only after the pass
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    VkPipeline staticPipeline = VK_NULL_HANDLE;
    VkPipeline skinnedPipeline = VK_NULL_HANDLE;
};

} // namespace Renderer
