#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

// What the geometry passes share: one-attachment render passes, framebuffers, samplers and the
// recording of one draw item.
namespace Renderer {

struct DrawItem;
struct VulkanDevice;

struct SingleAttachmentPass {
    VkFormat format = VK_FORMAT_UNDEFINED;
    bool depth = false;
    VkAttachmentLoadOp load = VK_ATTACHMENT_LOAD_OP_CLEAR;
    // Also wait for earlier fragment-shader reads of the image before writing it.
    bool afterShaderReads = false;
    // A swapchain image: waits for the acquire's colour-output stage and ends ready to present.
    bool present = false;
};

// Initial layout undefined, final layout shader read-only, one subpass, and a dependency from the
// subpass to later fragment-shader reads (for a swapchain image: final layout present). `what` names the call
// in an abort, e.g. "vkCreateRenderPass(shadow)".
VkRenderPass createSingleAttachmentPass(VkDevice device, const SingleAttachmentPass& desc, const char* what);
VkFramebuffer createFramebuffer(VkDevice device, VkRenderPass renderPass,
                                const std::vector<VkImageView>& views, uint32_t width, uint32_t height,
                                const char* what);

struct SamplerDesc {
    VkFilter filter = VK_FILTER_LINEAR;
    VkSamplerAddressMode address = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    bool compare = false; // less-or-equal depth comparison
};
// Mip mode nearest, level 0 only, opaque white border.
VkSampler createSampler(VkDevice device, const SamplerDesc& desc, const char* what);

// Binds the item's material set (set 1), pushes its block with the pass index, binds its buffers and
// draws it once.
void recordDrawItem(VkCommandBuffer commands, VkPipelineLayout layout, const DrawItem& item,
                    int32_t passIndex);

} // namespace Renderer
