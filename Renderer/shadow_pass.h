#pragma once

#include "Renderer/frame_records.h"
#include "Renderer/gpu_utils.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <functional>

namespace Renderer {

class FrameBuilder;
struct DrawItem;
struct VulkanDevice;

// Which shadow layer a pass is about to record; tests count layers through it.
enum class ShadowLayerKind { SunDepth, SunTint, LampDepth, LampTint };
using ShadowLayerHook = std::function<void(ShadowLayerKind kind, uint32_t layer)>;

// A shadow map caster draws into the depth layers, a translucent non-additive static one only
// tints. Additive items and skinned translucent items cast full shadows.
bool isDepthCaster(const DrawItem& item);
bool isTintCaster(const DrawItem& item);

// The sun's depth maps, one layer per cascade, and their tint layers.
class ShadowPass {
public:
    static constexpr uint32_t kLayers = 3;
    static constexpr uint32_t kDepthSize = 2048;
    static constexpr uint32_t kTintSize = 1024;

    void init(const VulkanDevice& gpu, VkPipelineLayout sharedLayout);
    // Draws the first min(cascadeCount, 3) cascades of the block; the other layers are cleared.
    void record(VkCommandBuffer commands, const FrameBuilder& frame, const FrameUniforms& block,
                VkDescriptorSet frameSet, uint32_t cascadeCount);
    void destroy();

    const VulkanDevice* device = nullptr;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    GpuImage depthImage; // view: 2D array over the three layers, sampled by later passes
    GpuImage tintImage;
    std::array<VkImageView, kLayers> depthViews{};
    std::array<VkImageView, kLayers> tintViews{};
    std::array<VkFramebuffer, kLayers> depthFramebuffers{};
    std::array<VkFramebuffer, kLayers> tintFramebuffers{};
    VkRenderPass depthRenderPass = VK_NULL_HANDLE;
    VkRenderPass tintRenderPass = VK_NULL_HANDLE;
    VkSampler depthSampler = VK_NULL_HANDLE; // "shadow": comparison
    VkSampler tintSampler = VK_NULL_HANDLE;  // "shadow tint"
    VkPipeline staticPipeline = VK_NULL_HANDLE;
    VkPipeline skinnedPipeline = VK_NULL_HANDLE;
    VkPipeline tintPipeline = VK_NULL_HANDLE;
    ShadowLayerHook layerHook; // optional
};

// Spot lamp shadows: slot s owns depth layer 2s (static casters, cached while the lamp shadow hash
// stays the same), depth layer 2s + 1 (dynamic casters, every frame) and tint layer s.
class LampShadowPass {
public:
    static constexpr uint32_t kSlots = 16;
    static constexpr uint32_t kDepthLayers = 32;
    static constexpr uint32_t kDepthSize = 1024;
    static constexpr uint32_t kTintSize = 512;

    void init(const VulkanDevice& gpu, VkPipelineLayout sharedLayout);
    void record(VkCommandBuffer commands, const FrameBuilder& frame, VkDescriptorSet frameSet);
    void recordDepth(VkCommandBuffer commands, const FrameBuilder& frame, VkDescriptorSet frameSet,
                     uint32_t layer, int32_t lightIndex, uint8_t dynamicFlag);
    void recordTint(VkCommandBuffer commands, const FrameBuilder& frame, VkDescriptorSet frameSet,
                    uint32_t slot, int32_t lightIndex);
    void destroy();

    const VulkanDevice* device = nullptr;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    GpuImage depthImage; // view: 2D array over the 32 layers
    GpuImage tintImage;  // view: 2D array over the 16 layers
    std::array<VkImageView, kDepthLayers> depthViews{};
    std::array<VkImageView, kSlots> tintViews{};
    std::array<VkFramebuffer, kDepthLayers> depthFramebuffers{};
    std::array<VkFramebuffer, kSlots> tintFramebuffers{};
    VkRenderPass depthRenderPass = VK_NULL_HANDLE;
    VkRenderPass tintRenderPass = VK_NULL_HANDLE;
    VkSampler depthSampler = VK_NULL_HANDLE; // "lamp shadow": comparison
    VkSampler tintSampler = VK_NULL_HANDLE;  // "lamp tint"
    VkPipeline staticPipeline = VK_NULL_HANDLE;
    VkPipeline skinnedPipeline = VK_NULL_HANDLE;
    VkPipeline tintPipeline = VK_NULL_HANDLE;
    bool cacheValid = false;
    uint64_t cachedHash = 0;
    ShadowLayerHook layerHook; // optional
};

} // namespace Renderer
