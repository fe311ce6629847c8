#pragma once

#include "Renderer/frame_records.h"
#include "Renderer/gpu_utils.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace Renderer {

class FrameBuilder;
class PipelineBuilds;
struct DrawItem;
struct VulkanDevice;

// Which shadow layer a pass is about to record; tests count layers through it.
enum class ShadowLayerKind { SunDepth, SunTint, LampDepth, LampTint };
using ShadowLayerHook = std::function<void(ShadowLayerKind kind, uint32_t layer)>;

// A shadow map caster draws into the depth layers, a translucent non-additive static one only
// tints. Additive items and skinned translucent items cast full shadows.
bool isDepthCaster(const DrawItem& item);
bool isTintCaster(const DrawItem& item);

// The depth and tint layers of one kind of shadow, with the targets, samplers and pipelines that
// draw into and sample them. Later passes read the images through their 2D-array views.
struct ShadowMaps {
    void destroy();

    const VulkanDevice* device = nullptr;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    GpuImage depthImage;
    GpuImage tintImage;
    std::vector<VkImageView> depthViews; // one 2D view and framebuffer per layer
    std::vector<VkImageView> tintViews;
    std::vector<VkFramebuffer> depthFramebuffers;
    std::vector<VkFramebuffer> tintFramebuffers;
    VkRenderPass depthRenderPass = VK_NULL_HANDLE;
    VkRenderPass tintRenderPass = VK_NULL_HANDLE;
    VkSampler depthSampler = VK_NULL_HANDLE; // comparison
    VkSampler tintSampler = VK_NULL_HANDLE;
    VkPipeline staticPipeline = VK_NULL_HANDLE;
    VkPipeline skinnedPipeline = VK_NULL_HANDLE;
    VkPipeline tintPipeline = VK_NULL_HANDLE;
    ShadowLayerHook layerHook; // optional
};

// The sun's depth maps, one layer per cascade, and their tint layers.
class ShadowPass : public ShadowMaps {
public:
    static constexpr uint32_t kLayers = 3;
    static constexpr uint32_t kDepthSize = 2048;
    static constexpr uint32_t kTintSize = 1024;

    // Starts the pipelines' builds in `builds`; they are usable once it has waited for them.
    void init(const VulkanDevice& gpu, VkPipelineLayout sharedLayout, PipelineBuilds& builds);
    // Draws the first min(cascadeCount, 3) cascades of the block; the other layers, which nothing
    // samples, are left alone.
    void record(VkCommandBuffer commands, const FrameBuilder& frame, const FrameUniforms& block,
                VkDescriptorSet frameSet, uint32_t cascadeCount);
};

// Spot lamp shadows: slot s owns depth layer 2s (static casters, cached while the lamp shadow hash
// stays the same), depth layer 2s + 1 (dynamic casters, every frame) and tint layer s. Slots without
// a lamp are not drawn.
class LampShadowPass : public ShadowMaps {
public:
    static constexpr uint32_t kSlots = 16;
    static constexpr uint32_t kDepthLayers = 32;
    static constexpr uint32_t kDepthSize = 1024;
    static constexpr uint32_t kTintSize = 512;

    // Starts the pipelines' builds in `builds`; they are usable once it has waited for them.
    void init(const VulkanDevice& gpu, VkPipelineLayout sharedLayout, PipelineBuilds& builds);
    void record(VkCommandBuffer commands, const FrameBuilder& frame, VkDescriptorSet frameSet);
    void recordDepth(VkCommandBuffer commands, const FrameBuilder& frame, VkDescriptorSet frameSet,
                     uint32_t layer, int32_t lightIndex, uint8_t dynamicFlag);
    void recordTint(VkCommandBuffer commands, const FrameBuilder& frame, VkDescriptorSet frameSet,
                    uint32_t slot, int32_t lightIndex);
    void destroy();

    bool cacheValid = false;
    uint64_t cachedHash = 0;
};

} // namespace Renderer
