/*
 * Creates the objects the geometry passes set up once, and records their draws. A render pass has
 * one subpass over a single colour or depth attachment, with dependencies picked from its
 * description. A framebuffer binds views to such a pass, a sampler reads level 0 alone, and one
 * indexed draw is recorded inside a begun pass.
 */
#include "Renderer/pass_utils.h"

#include "Renderer/frame_builder.h"
#include "Renderer/gpu_utils.h"
#include "Renderer/material_cache.h"

namespace Renderer {

VkRenderPass createSingleAttachmentPass(VkDevice device, const SingleAttachmentPass& desc, const char* what) {
    VkAttachmentDescription attachment{};
    attachment.format = desc.format;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    // Load comes from the description, either clearing or keeping what an earlier pass left; the
    // result is always stored for later passes or presentation.
    attachment.loadOp = desc.load;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    attachment.finalLayout =
        desc.present ? VK_IMAGE_LAYOUT_PRESENT_SRC_KHR : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;

    // Attachment 0 is the only one. Its layout in the subpass follows depth or colour, and the
    // reference fills exactly one of the two slots below.
    VkAttachmentReference reference{0, desc.depth ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL
                                                  : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    if (desc.depth) {
        subpass.pDepthStencilAttachment = &reference;
    } else {
        subpass.colorAttachmentCount = 1;
        subpass.pColorAttachments = &reference;
    }

    VkPipelineStageFlags writeStages = desc.depth ? VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT
                                                  : VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkAccessFlags writeAccess =
        desc.depth ? VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT : VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    std::vector<VkSubpassDependency> dependencies;
    if (desc.present) {
        // Orders the first write after colour output outside the pass, so writes to a swapchain
        // image follow an acquire that was waited at that stage.
        VkSubpassDependency acquire{};
        acquire.srcSubpass = VK_SUBPASS_EXTERNAL;
        acquire.dstSubpass = 0;
        acquire.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        acquire.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        acquire.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
        dependencies.push_back(acquire);
    }
    if (desc.afterShaderReads) {
        // Write-after-read: an image sampled by an earlier fragment shader must not be overwritten
        // while those reads may still run.
        VkSubpassDependency before{};
        before.srcSubpass = VK_SUBPASS_EXTERNAL;
        before.dstSubpass = 0;
        before.srcStageMask = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
        before.srcAccessMask = VK_ACCESS_SHADER_READ_BIT;
        before.dstStageMask = desc.depth ? VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                                               VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT
                                         : VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        before.dstAccessMask = writeAccess;
        dependencies.push_back(before);
    }
    // Makes the writes visible to later fragment-shader reads; a swapchain image leaves for
    // presentation instead. For example, a depth pass with afterShaderReads gets two dependencies,
    // and a presented colour pass without it gets one.
    if (!desc.present) {
        VkSubpassDependency after{};
        after.srcSubpass = 0;
        after.dstSubpass = VK_SUBPASS_EXTERNAL;
        after.srcStageMask = writeStages;
        after.srcAccessMask = writeAccess;
        after.dstStageMask = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
        after.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
        dependencies.push_back(after);
    }

    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 1;
    info.pAttachments = &attachment;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = static_cast<uint32_t>(dependencies.size());
    info.pDependencies = dependencies.data();
    VkRenderPass renderPass = VK_NULL_HANDLE;
    vkCheck(vkCreateRenderPass(device, &info, nullptr, &renderPass), what);
    return renderPass;
}

VkFramebuffer createFramebuffer(VkDevice device, VkRenderPass renderPass,
                                const std::vector<VkImageView>& views, uint32_t width, uint32_t height,
                                const char* what) {
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = renderPass;
    info.attachmentCount = static_cast<uint32_t>(views.size());
    info.pAttachments = views.data();
    info.width = width;
    info.height = height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    vkCheck(vkCreateFramebuffer(device, &info, nullptr, &framebuffer), what);
    return framebuffer;
}

VkSampler createSampler(VkDevice device, const SamplerDesc& desc, const char* what) {
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = desc.filter;
    info.minFilter = desc.filter;
    // Nearest mip mode with minLod and maxLod both 0 clamps every lookup to level 0, so an image
    // with smaller levels is still read at full size.
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = desc.address;
    info.addressModeV = desc.address;
    info.addressModeW = desc.address;
    // With compare on, a lookup yields whether the reference depth is less than or equal to the
    // stored one; with it off, the op is unused.
    info.compareEnable = desc.compare ? VK_TRUE : VK_FALSE;
    info.compareOp = desc.compare ? VK_COMPARE_OP_LESS_OR_EQUAL : VK_COMPARE_OP_ALWAYS;
    info.minLod = 0.0f;
    info.maxLod = 0.0f;
    // Clamp-to-border reads opaque white outside the image, so with compare on, any reference
    // depth up to 1 passes there.
    info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    VkSampler sampler = VK_NULL_HANDLE;
    vkCheck(vkCreateSampler(device, &info, nullptr, &sampler), what);
    return sampler;
}

void recordDrawItem(VkCommandBuffer commands, VkPipelineLayout layout, const DrawItem& item,
                    int32_t passIndex) {
    // Takes a copy so the item stays const while its pass index is set; the same item can be
    // recorded in several passes with different indices.
    DrawPushBlock push = item.push;
    push.passIndex = passIndex;
    // Only set 1 is bound here; any other sets of the layout stay as they were bound earlier.
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 1, 1, &item.materialSet, 0,
                            nullptr);
    vkCmdPushConstants(commands, layout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                       sizeof(push), &push);
    VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commands, 0, 1, &item.buffers->vertexBuffer.buffer, &offset);
    // 32-bit indices from offset 0, drawn as one instance with no vertex offset.
    vkCmdBindIndexBuffer(commands, item.buffers->indexBuffer.buffer, 0, VK_INDEX_TYPE_UINT32);
    vkCmdDrawIndexed(commands, item.buffers->indexCount, 1, 0, 0, 0);
}

} // namespace Renderer
