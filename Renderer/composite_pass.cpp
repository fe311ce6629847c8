/*
 * Records the frame's last pass into a swapchain image: one full-screen draw runs the composite
 * program over the lit image and a second image (an overlay or the fallback texture), fed by a
 * uniform block rewritten each frame, then screen quads are written into a mapped vertex buffer
 * and drawn in batches with alpha or additive blending. init must run before anything else and its
 * pipeline builds must finish before record; checkSwapchain rebuilds framebuffers after swapchain
 * re-creation, and destroy releases everything and resets the object.
 */
#include "Renderer/composite_pass.h"

#include "Renderer/material_cache.h"
#include "Renderer/pass_utils.h"
#include "Renderer/pipeline_builds.h"
#include "Renderer/pipelines.h"
#include "Renderer/ui_batches.h"
#include "Renderer/vulkan_device.h"

#include <algorithm>
#include <cstring>

namespace Renderer {

float brightnessFactor(float brightness) {
    // Example: 0 or -2 gives 1.0 and 1.5 stays 1.5; a NaN fails the comparison and also gives 1.
    return brightness > 0.0f ? brightness : 1.0f;
}

CompositeBlock makeCompositeBlock(const CompositeParams& params, bool overlayActive, uint32_t height) {
    // Slots 0-8 fill floats 0-8, the overlay flag float 9, slots 9-12 floats 10-13, the height
    // float 14 and slot 13, after brightnessFactor, float 15; this order must match the 64-byte
    // layout of CompositeBlock.
    const std::array<float, 14> slots = params.slots();
    CompositeBlock block;
    std::copy(slots.begin(), slots.begin() + 9, block.slots0to8.begin());
    block.overlayActive = overlayActive ? 1.0f : 0.0f;
    std::copy(slots.begin() + 9, slots.begin() + 13, block.slots9to12.begin());
    block.height = static_cast<float>(height);
    block.brightness = brightnessFactor(slots[13]);
    return block;
}

void writeUiQuadVertices(const UiQuad& quad, UiVertex* out) {
    UiVertex corners[4];
    // Only a hasCorners of exactly 1 uses the explicit corners; any other value builds the corners
    // from rect and uvRect read as (x0, y0, x1, y1), going (x0, y0), (x1, y0), (x1, y1), (x0, y1).
    if (quad.hasCorners == 1) {
        for (int i = 0; i < 4; ++i)
            corners[i] = {quad.cornerX[i], quad.cornerY[i], quad.cornerU[i], quad.cornerV[i], quad.colour};
    } else {
        const auto& r = quad.rect;
        const auto& t = quad.uvRect;
        corners[0] = {r[0], r[1], t[0], t[1], quad.colour};
        corners[1] = {r[2], r[1], t[2], t[1], quad.colour};
        corners[2] = {r[2], r[3], t[2], t[3], quad.colour};
        corners[3] = {r[0], r[3], t[0], t[3], quad.colour};
    }
    // Each quad fills exactly six consecutive vertices of out, with no index buffer, so out must
    // have room for six.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        out[i] = corners[order[i]];
}

void CompositePass::createRenderPass() {
    SingleAttachmentPass desc;
    desc.format = device->swapchainFormat;
    // The image's previous contents are not loaded, so any pixel this pass does not write is
    // undefined.
    desc.load = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    desc.present = true;
    renderPass = createSingleAttachmentPass(device->device, desc, "vkCreateRenderPass(composite)");
}

void CompositePass::init(const VulkanDevice& gpu, MaterialCache& materials, VkImageView litImage,
                         PipelineBuilds& builds) {
    device = &gpu;
    width = gpu.width;
    height = gpu.height;
    overlayActive = false;
    fallbackView = materials.fallbackTexture.image.view;
    createRenderPass();
    // Binding 0 is the lit image, binding 1 the overlay or fallback, binding 2 the CompositeBlock
    // uniform, all read by the fragment stage.
    setLayout = createDescriptorSetLayout(
        gpu.device,
        {layoutBinding(0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT),
         layoutBinding(1, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT),
         layoutBinding(2, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_FRAGMENT_BIT)});
    compositeLayout = createPipelineLayout(gpu.device, {setLayout}, 0);
    // Reuses the material cache's set layout so its per-texture sets bind directly, plus one float
    // of push constant for the brightness factor.
    uiLayout = createPipelineLayout(gpu.device, {materials.setLayout}, sizeof(float));
    startPipelineBuilds(builds);
    rebuildFramebuffers(gpu);

    VkSamplerCreateInfo samplerInfo{};
    samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    samplerInfo.magFilter = VK_FILTER_LINEAR;
    samplerInfo.minFilter = VK_FILTER_LINEAR;
    samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.maxLod = VK_LOD_CLAMP_NONE;
    vkCheck(vkCreateSampler(gpu.device, &samplerInfo, nullptr, &sampler), "vkCreateSampler(composite)");

    // Sized for exactly one set: two image samplers and one uniform buffer.
    VkDescriptorPoolSize sizes[2] = {{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 2},
                                     {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1}};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 2;
    poolInfo.pPoolSizes = sizes;
    vkCheck(vkCreateDescriptorPool(gpu.device, &poolInfo, nullptr, &pool),
            "vkCreateDescriptorPool(composite)");
    VkDescriptorSetAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocate.descriptorPool = pool;
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &setLayout;
    vkCheck(vkAllocateDescriptorSets(gpu.device, &allocate, &set), "vkAllocateDescriptorSets(composite)");

    uniformBuffer = createBuffer(gpu, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, sizeof(CompositeBlock));
    // Zeroed so the uniform holds defined values before the first record writes it.
    std::memset(uniformBuffer.mapped, 0, sizeof(CompositeBlock));
    vertexBuffer = createBuffer(gpu, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, kUiVertexBufferBytes);

    // Binding 1 starts on the fallback, matching overlayActive being false.
    writeImageBinding(0, litImage);
    writeImageBinding(1, fallbackView);
    VkDescriptorBufferInfo bufferInfo{uniformBuffer.buffer, 0, sizeof(CompositeBlock)};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = 2;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    write.pBufferInfo = &bufferInfo;
    vkUpdateDescriptorSets(gpu.device, 1, &write, 0, nullptr);
}

void CompositePass::startPipelineBuilds(PipelineBuilds& builds) {
    PipelineDesc desc;
    desc.vertexShader = "fullscreen.vert.spv";
    desc.fragmentShader = "composite.frag.spv";
    desc.vertexFormat = kVertexNone;
    desc.renderPass = renderPass;
    desc.layout = compositeLayout;
    desc.colourAttachmentCount = 1;
    desc.blendMode = kBlendOff;
    builds.start(device->device, desc, compositePipeline);

    desc.vertexShader = "ui.vert.spv";
    desc.fragmentShader = "ui.frag.spv";
    desc.vertexFormat = kVertexUi;
    desc.layout = uiLayout;
    desc.blendMode = kBlendAlpha;
    builds.start(device->device, desc, uiAlphaPipeline);
    desc.blendMode = kBlendAdditive;
    builds.start(device->device, desc, uiAdditivePipeline);
}

void CompositePass::checkSwapchain(const VulkanDevice& gpu) {
    // generation is copied from the device on each rebuild, so any change, not only a size change,
    // triggers a rebuild.
    if (gpu.generation != generation)
        rebuildFramebuffers(gpu);
}

void CompositePass::rebuildFramebuffers(const VulkanDevice& gpu) {
    // The old framebuffers are destroyed without waiting, so none may still be used by pending
    // commands.
    for (VkFramebuffer framebuffer : framebuffers)
        vkDestroyFramebuffer(gpu.device, framebuffer, nullptr);
    framebuffers.clear();
    // A re-created swapchain of another size keeps the pass's size where it fits; a framebuffer must
    // never be larger than its image.
    framebufferWidth = std::min(width, gpu.width);
    framebufferHeight = std::min(height, gpu.height);
    // One framebuffer per swapchain image, indexed by the image index passed to record.
    for (VkImageView view : gpu.imageViews) {
        VkFramebufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        info.renderPass = renderPass;
        info.attachmentCount = 1;
        info.pAttachments = &view;
        info.width = framebufferWidth;
        info.height = framebufferHeight;
        info.layers = 1;
        VkFramebuffer framebuffer = VK_NULL_HANDLE;
        vkCheck(vkCreateFramebuffer(gpu.device, &info, nullptr, &framebuffer),
                "vkCreateFramebuffer(composite)");
        framebuffers.push_back(framebuffer);
    }
    generation = gpu.generation;
}

void CompositePass::writeImageBinding(uint32_t binding, VkImageView view) {
    // The view must be in SHADER_READ_ONLY_OPTIMAL layout whenever the set is used.
    VkDescriptorImageInfo imageInfo{sampler, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = binding;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &imageInfo;
    // The set is updated in place, so it must not be in use by commands still executing.
    vkUpdateDescriptorSets(device->device, 1, &write, 0, nullptr);
}

void CompositePass::setOverlay(VkImageView view) {
    // Binding 1 changes at once; the flag reaches the uniform only at the next record.
    overlayActive = view != VK_NULL_HANDLE;
    writeImageBinding(1, overlayActive ? view : fallbackView);
}

void CompositePass::record(VkCommandBuffer commands, uint32_t imageIndex, const CompositeParams& params,
                           const std::vector<UiQuad>& quads, MaterialCache& materials) {
    // Copied into the mapped uniform on every record; the height is the one stored by init, not
    // framebufferHeight.
    const CompositeBlock block = makeCompositeBlock(params, overlayActive, height);
    std::memcpy(uniformBuffer.mapped, &block, sizeof(block));

    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = renderPass;
    begin.framebuffer = framebuffers[imageIndex];
    begin.renderArea.extent = {framebufferWidth, framebufferHeight};
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    setViewportScissor(commands, framebufferWidth, framebufferHeight);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, compositePipeline);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, compositeLayout, 0, 1, &set, 0,
                            nullptr);
    // Three vertices and no bound vertex buffer, matching the kVertexNone vertex format of this
    // pipeline.
    vkCmdDraw(commands, 3, 1, 0, 0);
    recordQuads(commands, quads, params.brightness, materials);
    vkCmdEndRenderPass(commands);
}

void CompositePass::recordQuads(VkCommandBuffer commands, const std::vector<UiQuad>& quads, float brightness,
                                MaterialCache& materials) {
    // Quads beyond kMaxUiQuads are not written into the buffer.
    const size_t count = std::min(quads.size(), kMaxUiQuads);
    if (count == 0)
        return;
    auto* vertices = static_cast<UiVertex*>(vertexBuffer.mapped);
    // Quad k starts at vertex k * kVerticesPerUiQuad; batches address their quads through
    // firstVertex.
    for (size_t k = 0; k < count; ++k)
        writeUiQuadVertices(quads[k], vertices + k * kVerticesPerUiQuad);

    VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commands, 0, 1, &vertexBuffer.buffer, &offset);
    const float factor = brightnessFactor(brightness);
    // Tracks the bound pipeline so consecutive batches with the same blend mode skip rebinding.
    VkPipeline bound = VK_NULL_HANDLE;
    for (const UiBatch& batch : buildUiBatches(quads, framebufferWidth, framebufferHeight)) {
        VkDescriptorSet materialSet = batch.keepsTexelSize ? materials.plainMaterialSet(batch.texture)
                                                           : materials.materialSet(batch.texture);
        // A blend of 1 selects additive; any other value draws with alpha blending.
        VkPipeline pipeline = batch.blend == 1 ? uiAdditivePipeline : uiAlphaPipeline;
        if (pipeline != bound) {
            vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
            bound = pipeline;
        }
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, uiLayout, 0, 1, &materialSet, 0,
                                nullptr);
        vkCmdPushConstants(commands, uiLayout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                           sizeof(float), &factor);
        vkCmdDraw(commands, batch.vertexCount, 1, batch.firstVertex, 0);
    }
}

void CompositePass::destroy() {
    // Returns at once when init never ran, and on a second call, since the reset below clears
    // device.
    if (!device)
        return;
    VkDevice vk = device->device;
    for (VkPipeline pipeline : {compositePipeline, uiAlphaPipeline, uiAdditivePipeline})
        vkDestroyPipeline(vk, pipeline, nullptr);
    vkDestroyPipelineLayout(vk, compositeLayout, nullptr);
    vkDestroyPipelineLayout(vk, uiLayout, nullptr);
    destroyBuffer(*device, vertexBuffer);
    destroyBuffer(*device, uniformBuffer);
    vkDestroyDescriptorPool(vk, pool, nullptr);
    vkDestroyDescriptorSetLayout(vk, setLayout, nullptr);
    vkDestroySampler(vk, sampler, nullptr);
    for (VkFramebuffer framebuffer : framebuffers)
        vkDestroyFramebuffer(vk, framebuffer, nullptr);
    vkDestroyRenderPass(vk, renderPass, nullptr);
    *this = CompositePass{};
}

} // namespace Renderer
