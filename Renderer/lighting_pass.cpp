/*
 * Builds and records the full-screen lighting step. init makes one RGBA16F colour target with its
 * render pass and framebuffer, a fragment-only layout of nine combined image samplers, and starts
 * the pipeline build through `builds`. It then writes that set once from the g-buffer targets and
 * depth and from the depth and tint images of the two shadow passes. record draws three vertices
 * with the frame set at index 0 and this pass's set at index 1, while recordBlack clears the same
 * target to opaque black inside the same render pass. destroy returns early when device is null,
 * so it is harmless before init or when called twice.
 */
#include "Renderer/lighting_pass.h"

#include "Renderer/gbuffer_pass.h"
#include "Renderer/pass_utils.h"
#include "Renderer/pipeline_builds.h"
#include "Renderer/pipelines.h"
#include "Renderer/shadow_pass.h"
#include "Renderer/vulkan_device.h"

#include <array>
#include <utility>

namespace Renderer {

namespace {

// One count drives the layout, the pool size and the writes: four g-buffer targets, g-buffer
// depth, two shadow depths and two shadow tints. A new source means changing this and `sources`
// together.
constexpr uint32_t kLightingBindings = 9;

} // namespace

void LightingPass::init(const VulkanDevice& gpu, uint32_t targetWidth, uint32_t targetHeight,
                        VkDescriptorSetLayout frameSetLayout, const GBufferPass& gbuffer,
                        const ShadowPass& shadow, const LampShadowPass& lampShadow, PipelineBuilds& builds) {
    // destroy reaches the device through this pointer, and it being non-null is what marks the
    // pass as initialised.
    device = &gpu;
    width = targetWidth;
    height = targetHeight;
    VkDevice vk = gpu.device;

    ImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = VK_FORMAT_R16G16B16A16_SFLOAT;
    desc.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    // Every pixel is written, so the old contents need not be loaded.
    renderPass = createSingleAttachmentPass(vk, {desc.format, false, VK_ATTACHMENT_LOAD_OP_DONT_CARE, false},
                                            "vkCreateRenderPass(lighting)");
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    // Binding i is written from sources[i] below, so the binding numbers and the order of
    // `sources` must stay in step.
    for (uint32_t binding = 0; binding < kLightingBindings; ++binding)
        bindings.push_back(
            layoutBinding(binding, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT));
    setLayout = createDescriptorSetLayout(vk, bindings);
    // Set 0 is the frame set supplied by the caller and set 1 is this pass's own; record binds
    // them in this order.
    pipelineLayout = createPipelineLayout(vk, {frameSetLayout, setLayout}, 0);
    PipelineDesc pipelineDesc;
    pipelineDesc.vertexShader = "fullscreen.vert.spv";
    pipelineDesc.fragmentShader = "light.frag.spv";
    // No vertex buffer is ever bound; record draws three vertices with no input, so the
    // full-screen vertex shader must produce the covering triangle itself.
    pipelineDesc.vertexFormat = kVertexNone;
    pipelineDesc.renderPass = renderPass;
    pipelineDesc.layout = pipelineLayout;
    pipelineDesc.colourAttachmentCount = 1;
    // The pipeline is only filled in through `builds`. recordBlack uses just renderPass and
    // framebuffer, so it never depends on the build.
    builds.start(vk, pipelineDesc, pipeline);

    // The image uses the same desc as the render pass above, so the framebuffer attachment format
    // matches the pass.
    litImage = createImage(gpu, desc);
    framebuffer =
        createFramebuffer(vk, renderPass, {litImage.view}, width, height, "vkCreateFramebuffer(lighting)");
    // Nearest filtering, so each pixel reads a single g-buffer texel rather than a blend of its
    // neighbours.
    sampler = createSampler(vk, {VK_FILTER_NEAREST, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE, false},
                            "vkCreateSampler(gbuffer)");

    // The pool holds exactly one set of nine samplers. The set is never freed on its own; it goes
    // with the pool in destroy.
    VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kLightingBindings};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;
    vkCheck(vkCreateDescriptorPool(vk, &poolInfo, nullptr, &pool), "vkCreateDescriptorPool(lighting)");
    VkDescriptorSetAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocation.descriptorPool = pool;
    allocation.descriptorSetCount = 1;
    allocation.pSetLayouts = &setLayout;
    vkCheck(vkAllocateDescriptorSets(vk, &allocation, &set), "vkAllocateDescriptorSets(lighting)");

    // The shadow images come with their own samplers, and the g-buffer images share the nearest
    // sampler. Every entry is written as SHADER_READ_ONLY_OPTIMAL, so all nine images must be in
    // that layout whenever record runs.
    const std::array<std::pair<VkImageView, VkSampler>, kLightingBindings> sources = {{
        {gbuffer.targets[0].view, sampler},
        {gbuffer.targets[1].view, sampler},
        {gbuffer.targets[2].view, sampler},
        {gbuffer.targets[3].view, sampler},
        {gbuffer.depth.view, sampler},
        {shadow.depthImage.view, shadow.depthSampler},
        {lampShadow.depthImage.view, lampShadow.depthSampler},
        {shadow.tintImage.view, shadow.tintSampler},
        {lampShadow.tintImage.view, lampShadow.tintSampler},
    }};
    // Each write points into `images`, so both arrays must stay alive until vkUpdateDescriptorSets
    // returns.
    std::array<VkDescriptorImageInfo, kLightingBindings> images{};
    std::array<VkWriteDescriptorSet, kLightingBindings> writes{};
    for (uint32_t binding = 0; binding < kLightingBindings; ++binding) {
        images[binding] = {sources[binding].second, sources[binding].first,
                           VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        VkWriteDescriptorSet& write = writes[binding];
        write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        write.dstSet = set;
        write.dstBinding = binding;
        write.descriptorCount = 1;
        write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        write.pImageInfo = &images[binding];
    }
    // The set is written only once. If any source image or view is recreated, these descriptors go
    // stale and init has to run again.
    vkUpdateDescriptorSets(vk, kLightingBindings, writes.data(), 0, nullptr);
}

void LightingPass::record(VkCommandBuffer commands, VkDescriptorSet frameSet) {
    beginPass(commands);
    setViewportScissor(commands, width, height);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    const VkDescriptorSet sets[2] = {frameSet, set};
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout, 0, 2, sets, 0,
                            nullptr);
    // One draw of three vertices and one instance covers the whole target.
    vkCmdDraw(commands, 3, 1, 0, 0);
    vkCmdEndRenderPass(commands);
}

void LightingPass::recordBlack(VkCommandBuffer commands) {
    beginPass(commands);
    VkClearAttachment clear{};
    clear.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    clear.colorAttachment = 0;
    clear.clearValue.color = {{0.0f, 0.0f, 0.0f, 1.0f}};
    // The pass loads with DONT_CARE, so the attachment has no defined contents until this clear.
    // The rect covers the full target, layer 0, one layer.
    const VkClearRect rect{{{0, 0}, {width, height}}, 0, 1};
    vkCmdClearAttachments(commands, 1, &clear, 1, &rect);
    vkCmdEndRenderPass(commands);
}

// The render area is the whole target, and no clear values are passed because nothing is cleared
// on load.
void LightingPass::beginPass(VkCommandBuffer commands) const {
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = renderPass;
    begin.framebuffer = framebuffer;
    begin.renderArea = {{0, 0}, {width, height}};
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
}

void LightingPass::destroy() {
    if (!device)
        return;
    VkDevice vk = device->device;
    if (pipeline)
        vkDestroyPipeline(vk, pipeline, nullptr);
    if (pipelineLayout)
        vkDestroyPipelineLayout(vk, pipelineLayout, nullptr);
    if (pool)
        vkDestroyDescriptorPool(vk, pool, nullptr);
    if (setLayout)
        vkDestroyDescriptorSetLayout(vk, setLayout, nullptr);
    if (sampler)
        vkDestroySampler(vk, sampler, nullptr);
    if (framebuffer)
        vkDestroyFramebuffer(vk, framebuffer, nullptr);
    if (renderPass)
        vkDestroyRenderPass(vk, renderPass, nullptr);
    // The descriptor set is only nulled below, not freed, because destroying the pool above
    // already released it.
    destroyImage(*device, litImage);
    pipeline = VK_NULL_HANDLE;
    pipelineLayout = VK_NULL_HANDLE;
    pool = VK_NULL_HANDLE;
    set = VK_NULL_HANDLE;
    setLayout = VK_NULL_HANDLE;
    sampler = VK_NULL_HANDLE;
    framebuffer = VK_NULL_HANDLE;
    renderPass = VK_NULL_HANDLE;
    device = nullptr;
}

} // namespace Renderer
