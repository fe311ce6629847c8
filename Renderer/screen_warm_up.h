#pragma once

#include "Renderer/gpu_utils.h"

#include <vulkan/vulkan.h>

#include <memory>

namespace Renderer {

class CompositePass;
class LightingPass;
class MaterialCache;
struct VulkanDevice;

// One throwaway frame of the screen passes, drawn into a small image of its own and sent without
// waiting. A software driver compiles a pipeline's drawing code for each blend and sampler it first
// draws with; sent early, that compiling runs beside the rest of the start-up rather than in the
// first frame.
class ScreenWarmUp {
public:
    ScreenWarmUp() = default;
    ScreenWarmUp(const ScreenWarmUp&) = delete;
    ScreenWarmUp& operator=(const ScreenWarmUp&) = delete;
    ~ScreenWarmUp() { finish(); }

    // The composite pass's pipelines must be built. Until finish() the frame may still read the
    // passes' buffers and images.
    void start(const VulkanDevice& gpu, LightingPass& lighting, const CompositePass& composite,
               MaterialCache& materials);
    // Waits for the frame and frees what it used; nothing when none was sent.
    void finish();

private:
    const VulkanDevice* m_device = nullptr;
    std::unique_ptr<SubmittedCommands> m_commands;
    GpuImage m_target;
    VkRenderPass m_renderPass = VK_NULL_HANDLE;
    VkFramebuffer m_framebuffer = VK_NULL_HANDLE;
    GpuBuffer m_vertices;
};

} // namespace Renderer
