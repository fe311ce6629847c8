/*
 * Records the translucent pass, which draws over the lit image, tested against the g-buffer depth
 * without writing to it. init builds the render pass and framebuffer, then the descriptor layouts,
 * then starts the pipeline builds, then the descriptor set. The builds need the render pass and
 * pipeline layout, so that order must hold. Each frame, record asks collectForwardDraws for the
 * visible translucent items sorted far to near and draws them in that order. forwardPipelineFor
 * picks one of three pipelines for each draw.
 */
#include "Renderer/forward_pass.h"

#include "Renderer/gbuffer_pass.h"
#include "Renderer/lighting_pass.h"
#include "Renderer/material_cache.h"
#include "Renderer/pipeline_builds.h"
#include "Renderer/pipelines.h"
#include "Renderer/shadow_pass.h"
#include "Renderer/vulkan_device.h"

#include <algorithm>
#include <cmath>

namespace Renderer {

namespace {

// Both are negative, so they push translucent fragments toward the near plane (depth 0). This lets
// surfaces lying on opaque geometry pass the depth test against the g-buffer depth they share.
constexpr float kDepthBiasConstant = -2.0f;
constexpr float kDepthBiasSlope = -1.5f;

} // namespace

// A skinned item uses SkinnedAlpha even when it is additive, because there is no skinned additive
// pipeline.
ForwardPipeline forwardPipelineFor(const DrawItem& item) {
    if (item.skinned)
        return ForwardPipeline::SkinnedAlpha;
    return item.additive ? ForwardPipeline::StaticAdditive : ForwardPipeline::StaticAlpha;
}

// The entries hold pointers into `items`, so `draws` is valid only while that vector is unchanged.
// `draws` is cleared first, so its storage is reused from frame to frame.
void collectForwardDraws(const std::vector<DrawItem>& items, const GpuMatrix& viewProjection,
                         const std::array<float, 3>& cameraPosition, std::vector<ForwardDraw>& draws) {
    const Frustum frustum = Frustum::fromViewProjection(viewProjection);
    draws.clear();
    for (const DrawItem& item : items) {
        // Opaque items are skipped. sphereVisible accepts any item whose radius is negative.
        if (!item.translucent || !Frustum::sphereVisible(frustum, item))
            continue;
        // Items without a bounding sphere keep distance 0, so after the sort they come last and
        // draw after every sphere item.
        float distance = 0.0f;
        if (item.sphereRadius >= 0.0f) {
            const float dx = item.sphereCentre[0] - cameraPosition[0];
            const float dy = item.sphereCentre[1] - cameraPosition[1];
            const float dz = item.sphereCentre[2] - cameraPosition[2];
            distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        draws.push_back({distance, &item});
    }
    // The sort is descending, so farthest draws first. For example, with the camera at the origin
    // and sphere centres at distances 5 and 2, the one at 5 draws first. std::sort is not stable,
    // so items at equal distance have no fixed order.
    std::sort(draws.begin(), draws.end(),
              [](const ForwardDraw& a, const ForwardDraw& b) { return a.distance > b.distance; });
}

void ForwardPass::createRenderPass(VkImageView litView, VkImageView depthView) {
    VkAttachmentDescription attachments[2]{};
    attachments[0].format = VK_FORMAT_R16G16B16A16_SFLOAT;
    attachments[1].format = VK_FORMAT_D32_SFLOAT;
    for (VkAttachmentDescription& attachment : attachments) {
        attachment.samples = VK_SAMPLE_COUNT_1_BIT;
        // LOAD keeps the lit colour and the g-buffer depth already written, so this pass blends
        // onto them instead of clearing them.
        attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // Both images arrive sampled by earlier passes and leave in the same layout, so later
        // passes can sample them again without another transition.
        attachment.initialLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        attachment.finalLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    }
    VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    // The depth attachment is only read because the pipelines are built with depthWrite false.
    // This read-only layout lets the same image stay bound as the depth test source.
    VkAttachmentReference depth{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour;
    subpass.pDepthStencilAttachment = &depth;
    VkSubpassDependency dependencies[2]{};
    // Before the pass starts, waits for earlier colour and depth writes and fragment shader reads
    // to finish. Only then do this pass's depth tests, colour blending and shader reads begin.
    dependencies[0].srcSubpass = VK_SUBPASS_EXTERNAL;
    dependencies[0].dstSubpass = 0;
    dependencies[0].srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                   VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT |
                                   VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    dependencies[0].srcAccessMask =
        VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    dependencies[0].dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                   VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT |
                                   VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT;
    dependencies[0].dstAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_READ_BIT |
                                    VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT |
                                    VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT;
    // After the pass, makes its colour writes visible to later fragment shaders that sample the
    // lit image.
    dependencies[1].srcSubpass = 0;
    dependencies[1].dstSubpass = VK_SUBPASS_EXTERNAL;
    dependencies[1].srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependencies[1].srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    dependencies[1].dstStageMask = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    dependencies[1].dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 2;
    info.pAttachments = attachments;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 2;
    info.pDependencies = dependencies;
    vkCheck(vkCreateRenderPass(device->device, &info, nullptr, &renderPass), "vkCreateRenderPass(forward)");

    // The view order must match the attachment indices: 0 is the lit colour and 1 is the depth.
    VkImageView views[2] = {litView, depthView};
    VkFramebufferCreateInfo framebufferInfo{};
    framebufferInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    framebufferInfo.renderPass = renderPass;
    framebufferInfo.attachmentCount = 2;
    framebufferInfo.pAttachments = views;
    framebufferInfo.width = width;
    framebufferInfo.height = height;
    framebufferInfo.layers = 1;
    vkCheck(vkCreateFramebuffer(device->device, &framebufferInfo, nullptr, &framebuffer),
            "vkCreateFramebuffer(forward)");
}

// Bindings 0 to 3 are sun depth, lamp depth, sun tint and lamp tint. The loop index is the
// binding, so this array's order is the shader's binding order.
void ForwardPass::writeSet(const ShadowPass& shadow, const LampShadowPass& lampShadow) {
    const VkDescriptorImageInfo images[4] = {
        {shadow.depthSampler, shadow.depthImage.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
        {lampShadow.depthSampler, lampShadow.depthImage.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
        {shadow.tintSampler, shadow.tintImage.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
        {lampShadow.tintSampler, lampShadow.tintImage.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
    };
    VkWriteDescriptorSet writes[4]{};
    for (uint32_t i = 0; i < 4; ++i) {
        writes[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        writes[i].dstSet = set;
        writes[i].dstBinding = i;
        writes[i].descriptorCount = 1;
        writes[i].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        writes[i].pImageInfo = &images[i];
    }
    vkUpdateDescriptorSets(device->device, 4, writes, 0, nullptr);
}

void ForwardPass::init(const VulkanDevice& gpu, uint32_t passWidth, uint32_t passHeight,
                       VkDescriptorSetLayout frameSetLayout, VkDescriptorSetLayout materialSetLayout,
                       const GBufferPass& gbuffer, const LightingPass& lighting, const ShadowPass& shadow,
                       const LampShadowPass& lampShadow, PipelineBuilds& builds) {
    device = &gpu;
    width = passWidth;
    height = passHeight;
    // The colour target is the lighting pass's lit image and the depth is the g-buffer's, so both
    // passes must be initialised first.
    createRenderPass(lighting.litImage.view, gbuffer.depth.view);

    std::vector<VkDescriptorSetLayoutBinding> bindings;
    for (uint32_t i = 0; i < 4; ++i)
        bindings.push_back(
            layoutBinding(i, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT));
    setLayout = createDescriptorSetLayout(gpu.device, bindings);
    // Set 0 is the frame set, set 1 the per-item material and set 2 this pass's shadow maps.
    // record binds them at those indices. The push range is one DrawPushBlock.
    pipelineLayout = createPipelineLayout(gpu.device, {frameSetLayout, materialSetLayout, setLayout},
                                          sizeof(DrawPushBlock));
    // Needs renderPass and pipelineLayout, which is why it runs after they are created. The
    // pipelines are filled in once `builds` has waited.
    startPipelineBuilds(builds);

    // The pool is sized for exactly one set of four combined image samplers, matching setLayout. A
    // second allocation from it would not fit.
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 4};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &size;
    vkCheck(vkCreateDescriptorPool(gpu.device, &poolInfo, nullptr, &pool), "vkCreateDescriptorPool(forward)");
    VkDescriptorSetAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocate.descriptorPool = pool;
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &setLayout;
    vkCheck(vkAllocateDescriptorSets(gpu.device, &allocate, &set), "vkAllocateDescriptorSets(forward)");
    writeSet(shadow, lampShadow);
}

void ForwardPass::startPipelineBuilds(PipelineBuilds& builds) {
    PipelineDesc desc;
    desc.fragmentShader = "forward.frag.spv";
    desc.renderPass = renderPass;
    desc.layout = pipelineLayout;
    desc.colourAttachmentCount = 1;
    desc.depthTest = true;
    desc.depthWrite = false;
    desc.depthBias = true;
    struct Choice {
        ForwardPipeline which;
        const char* vertexShader;
        uint32_t vertexFormat;
        uint32_t blendMode;
    };
    // Each entry writes to the pipelines slot indexed by its ForwardPipeline value, so the array
    // order does not matter. All three share the fragment shader, the depth state and the bias.
    const Choice choices[3] = {
        {ForwardPipeline::StaticAlpha, "gbuffer.vert.spv", kVertexStatic, kBlendAlpha},
        {ForwardPipeline::SkinnedAlpha, "skin.gbuffer.vert.spv", kVertexSkinned, kBlendAlpha},
        {ForwardPipeline::StaticAdditive, "gbuffer.vert.spv", kVertexStatic, kBlendAdditive},
    };
    for (const Choice& choice : choices) {
        desc.vertexShader = choice.vertexShader;
        desc.vertexFormat = choice.vertexFormat;
        desc.blendMode = choice.blendMode;
        builds.start(device->device, desc, pipelines[static_cast<size_t>(choice.which)]);
    }
}

void ForwardPass::record(VkCommandBuffer commands, const FrameBuilder& frame, const GpuMatrix& viewProjection,
                         const std::array<float, 3>& cameraPosition, VkDescriptorSet frameSet) {
    // Rebuilt every frame from the frame's draw items, so the camera's current position decides
    // the order.
    collectForwardDraws(frame.drawItems, viewProjection, cameraPosition, draws);

    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = renderPass;
    begin.framebuffer = framebuffer;
    begin.renderArea.extent = {width, height};
    // The pass is begun and ended even with no draws, so the render pass dependencies and layouts
    // apply either way.
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    if (!draws.empty()) {
        setViewportScissor(commands, width, height);
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout, 0, 1, &frameSet, 0,
                                nullptr);
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout, 2, 1, &set, 0,
                                nullptr);
        // Draws are ordered by distance, not by pipeline, so consecutive items may alternate
        // pipelines. Tracking the bound pipeline skips rebinding when neighbours match.
        VkPipeline bound = VK_NULL_HANDLE;
        for (const ForwardDraw& draw : draws) {
            const DrawItem& item = *draw.item;
            VkPipeline pipeline = pipelines[static_cast<size_t>(forwardPipelineFor(item))];
            if (pipeline != bound) {
                vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
                // Set with each pipeline bind, so every pipeline draws with the same bias.
                vkCmdSetDepthBias(commands, kDepthBiasConstant, 0.0f, kDepthBiasSlope);
                bound = pipeline;
            }
            // The material set differs per item, so set 1 is rebound every draw, while sets 0 and
            // 2 stay bound from above.
            vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout, 1, 1,
                                    &item.materialSet, 0, nullptr);
            vkCmdPushConstants(commands, pipelineLayout,
                               VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                               sizeof(DrawPushBlock), &item.push);
            VkDeviceSize offset = 0;
            vkCmdBindVertexBuffers(commands, 0, 1, &item.buffers->vertexBuffer.buffer, &offset);
            vkCmdBindIndexBuffer(commands, item.buffers->indexBuffer.buffer, 0, VK_INDEX_TYPE_UINT32);
            // One instance of the whole index buffer, from index 0 with no vertex offset.
            vkCmdDrawIndexed(commands, item.buffers->indexCount, 1, 0, 0, 0);
        }
    }
    vkCmdEndRenderPass(commands);
}

void ForwardPass::destroy() {
    // A pass that was never initialised has no device and nothing to free.
    if (!device)
        return;
    VkDevice vk = device->device;
    // Vulkan's destroy calls ignore VK_NULL_HANDLE, so pipelines whose builds never finished are
    // passed through without harm.
    for (VkPipeline pipeline : pipelines)
        vkDestroyPipeline(vk, pipeline, nullptr);
    vkDestroyPipelineLayout(vk, pipelineLayout, nullptr);
    vkDestroyDescriptorPool(vk, pool, nullptr);
    vkDestroyDescriptorSetLayout(vk, setLayout, nullptr);
    vkDestroyFramebuffer(vk, framebuffer, nullptr);
    vkDestroyRenderPass(vk, renderPass, nullptr);
    *this = ForwardPass{};
}

} // namespace Renderer
