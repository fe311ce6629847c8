#pragma once

#include "Renderer/frame_builder.h"
#include "Renderer/frame_records.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Renderer {

class GBufferPass;
class LampShadowPass;
class LightingPass;
class PipelineBuilds;
class ShadowPass;
struct VulkanDevice;

// A translucent item and its distance from the camera (0 for items without a sphere).
struct ForwardDraw {
    float distance = 0.0f;
    const DrawItem* item = nullptr;
};

enum class ForwardPipeline { StaticAlpha, SkinnedAlpha, StaticAdditive };

// Skinned items always blend by alpha; otherwise additive items add.
ForwardPipeline forwardPipelineFor(const DrawItem& item);

// The visible translucent items, farthest first.
void collectForwardDraws(const std::vector<DrawItem>& items, const GpuMatrix& viewProjection,
                         const std::array<float, 3>& cameraPosition, std::vector<ForwardDraw>& draws);

// Translucent geometry, lit in its own program and blended far to near onto the lit image, tested
// against the g-buffer depth without writing it.
class ForwardPass {
public:
    // Starts the pipelines' builds in `builds`; they are usable once it has waited for them.
    void init(const VulkanDevice& gpu, uint32_t width, uint32_t height, VkDescriptorSetLayout frameSetLayout,
              VkDescriptorSetLayout materialSetLayout, const GBufferPass& gbuffer,
              const LightingPass& lighting, const ShadowPass& shadow, const LampShadowPass& lampShadow,
              PipelineBuilds& builds);
    void record(VkCommandBuffer commands, const FrameBuilder& frame, const GpuMatrix& viewProjection,
                const std::array<float, 3>& cameraPosition, VkDescriptorSet frameSet);
    void destroy();

    const VulkanDevice* device = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    std::array<VkPipeline, 3> pipelines{}; // by ForwardPipeline
    std::vector<ForwardDraw> draws;        // kept between frames

private:
    void createRenderPass(VkImageView litView, VkImageView depthView);
    void startPipelineBuilds(PipelineBuilds& builds);
    void writeSet(const ShadowPass& shadow, const LampShadowPass& lampShadow);
};

} // namespace Renderer
