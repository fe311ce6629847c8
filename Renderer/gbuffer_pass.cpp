/*
 * Sets up and records the opaque geometry pass: one render pass that writes four colour targets
 * and a D32 depth target, one framebuffer over them, and a static and a skinned pipeline sharing
 * the caller's layout. init creates all of these at the given size and starts the pipeline builds.
 * record draws each frame's visible opaque items, and destroy releases everything. The render pass
 * leaves every target in the shader read-only layout, so later passes can sample them.
 */
#include "Renderer/gbuffer_pass.h"

#include "Renderer/frame_builder.h"
#include "Renderer/pass_utils.h"
#include "Renderer/pipeline_builds.h"
#include "Renderer/pipelines.h"
#include "Renderer/vulkan_device.h"

namespace Renderer {

namespace {

// Entry i is colour attachment i and fragment output i; target 1 is the only 10-bit packed format.
constexpr std::array<VkFormat, GBufferPass::kColourTargets> kTargetFormats = {
    VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_A2B10G10R10_UNORM_PACK32, VK_FORMAT_R8G8B8A8_UNORM,
    VK_FORMAT_R8G8B8A8_UNORM};
constexpr VkFormat kGBufferDepthFormat = VK_FORMAT_D32_SFLOAT;

// Attachments 0 to 3 are the colour targets and attachment 4 is the depth target; the framebuffer
// views built in init must follow the same order.
VkRenderPass createGBufferRenderPass(VkDevice device) {
    std::array<VkAttachmentDescription, GBufferPass::kColourTargets + 1> attachments{};
    std::array<VkAttachmentReference, GBufferPass::kColourTargets> colourReferences{};
    for (uint32_t i = 0; i < attachments.size(); ++i) {
        VkAttachmentDescription& attachment = attachments[i];
        attachment.format = i < GBufferPass::kColourTargets ? kTargetFormats[i] : kGBufferDepthFormat;
        attachment.samples = VK_SAMPLE_COUNT_1_BIT;
        attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        // Stencil operations are ignored because D32_SFLOAT has no stencil.
        attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // An undefined initial layout discards earlier contents, which the clear on load makes
        // unnecessary to keep.
        attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        // Ending in shader read-only lets later passes sample the targets with no separate layout
        // transition.
        attachment.finalLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        if (i < GBufferPass::kColourTargets)
            colourReferences[i] = {i, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    }
    VkAttachmentReference depthReference{GBufferPass::kColourTargets,
                                         VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = GBufferPass::kColourTargets;
    subpass.pColorAttachments = colourReferences.data();
    subpass.pDepthStencilAttachment = &depthReference;

    // Makes the subpass's colour and depth writes visible to fragment shader reads after the pass
    // ends.
    VkSubpassDependency after{};
    after.srcSubpass = 0;
    after.dstSubpass = VK_SUBPASS_EXTERNAL;
    after.srcStageMask =
        VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    after.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    after.dstStageMask = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    after.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;

    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = static_cast<uint32_t>(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 1;
    info.pDependencies = &after;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    vkCheck(vkCreateRenderPass(device, &info, nullptr, &renderPass), "vkCreateRenderPass(gbuffer)");
    return renderPass;
}

// The two pipelines differ only in vertex shader and vertex format; each writes all four colour
// targets with blending off and depth test and write on.
PipelineDesc gbufferPipelineDesc(VkRenderPass renderPass, VkPipelineLayout layout, const char* vertexShader,
                                 uint32_t vertexFormat) {
    PipelineDesc desc;
    desc.vertexShader = vertexShader;
    desc.fragmentShader = "gbuffer.frag.spv";
    desc.vertexFormat = vertexFormat;
    desc.renderPass = renderPass;
    desc.layout = layout;
    desc.colourAttachmentCount = GBufferPass::kColourTargets;
    desc.blendMode = kBlendOff;
    desc.depthTest = true;
    desc.depthWrite = true;
    return desc;
}

} // namespace

void GBufferPass::init(const VulkanDevice& gpu, uint32_t targetWidth, uint32_t targetHeight,
                       VkPipelineLayout sharedLayout, PipelineBuilds& builds) {
    device = &gpu;
    width = targetWidth;
    height = targetHeight;
    layout = sharedLayout;
    renderPass = createGBufferRenderPass(gpu.device);
    // These calls only start the builds, and record binds these pipeline handles, so it must not
    // run before builds has waited for them.
    builds.start(gpu.device, gbufferPipelineDesc(renderPass, layout, "gbuffer.vert.spv", kVertexStatic),
                 staticPipeline);
    builds.start(gpu.device, gbufferPipelineDesc(renderPass, layout, "skin.gbuffer.vert.spv", kVertexSkinned),
                 skinnedPipeline);
    std::vector<VkImageView> views;
    // Runs kColourTargets + 1 times, and the last iteration makes the depth image; pushing views
    // in loop order keeps them matched to the render pass's attachment indices.
    for (uint32_t i = 0; i <= kColourTargets; ++i) {
        ImageDesc desc;
        desc.width = width;
        desc.height = height;
        bool isDepth = i == kColourTargets;
        desc.format = isDepth ? kGBufferDepthFormat : kTargetFormats[i];
        // Sampled usage on every image is what lets later passes read them.
        desc.usage =
            (isDepth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) |
            VK_IMAGE_USAGE_SAMPLED_BIT;
        desc.aspect = isDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
        GpuImage& image = isDepth ? depth : targets[i];
        image = createImage(gpu, desc);
        views.push_back(image.view);
    }
    framebuffer =
        createFramebuffer(gpu.device, renderPass, views, width, height, "vkCreateFramebuffer(gbuffer)");
}

void GBufferPass::record(VkCommandBuffer commands, const FrameBuilder& frame, const GpuMatrix& viewProjection,
                         VkDescriptorSet frameSet) {
    std::array<VkClearValue, kColourTargets + 1> clears{};
    // Value-initialisation clears the other colour targets to zero; target 1 clears to 0.5, 0.5,
    // 1, 0.
    clears[1].color = {{0.5f, 0.5f, 1.0f, 0.0f}};
    // Depth clears to 1, the far end of the depth range.
    clears[kColourTargets].depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = renderPass;
    begin.framebuffer = framebuffer;
    begin.renderArea = {{0, 0}, {width, height}};
    begin.clearValueCount = static_cast<uint32_t>(clears.size());
    begin.pClearValues = clears.data();
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    setViewportScissor(commands, width, height);
    // The frame set is bound once at set 0 and serves every draw in the pass.
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &frameSet, 0, nullptr);

    Frustum frustum = Frustum::fromViewProjection(viewProjection);
    VkPipeline bound = VK_NULL_HANDLE;
    for (const DrawItem& item : frame.drawItems) {
        // Translucent items are skipped here, and items whose bounding sphere lies outside the
        // frustum are culled.
        if (item.translucent || !Frustum::sphereVisible(frustum, item))
            continue;
        VkPipeline wanted = item.skinned ? skinnedPipeline : staticPipeline;
        // The pipeline is rebound only when consecutive items differ in skinning, so a run of one
        // kind costs a single bind.
        if (wanted != bound) {
            vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, wanted);
            bound = wanted;
        }
        recordDrawItem(commands, layout, item, item.push.passIndex);
    }
    vkCmdEndRenderPass(commands);
}

void GBufferPass::destroy() {
    // Returns at once before init or after an earlier destroy, because device is null then.
    if (!device)
        return;
    VkDevice vk = device->device;
    if (staticPipeline)
        vkDestroyPipeline(vk, staticPipeline, nullptr);
    if (skinnedPipeline)
        vkDestroyPipeline(vk, skinnedPipeline, nullptr);
    if (framebuffer)
        vkDestroyFramebuffer(vk, framebuffer, nullptr);
    if (renderPass)
        vkDestroyRenderPass(vk, renderPass, nullptr);
    for (GpuImage& target : targets)
        destroyImage(*device, target);
    destroyImage(*device, depth);
    // Nulling the handles and the device makes a second destroy return at the guard above.
    staticPipeline = skinnedPipeline = VK_NULL_HANDLE;
    framebuffer = VK_NULL_HANDLE;
    renderPass = VK_NULL_HANDLE;
    device = nullptr;
}

} // namespace Renderer
