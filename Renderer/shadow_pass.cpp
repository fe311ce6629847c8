#include "Renderer/shadow_pass.h"

#include "Renderer/frame_builder.h"
#include "Renderer/pass_utils.h"
#include "Renderer/pipelines.h"
#include "Renderer/vulkan_device.h"

#include <algorithm>

namespace Renderer {

namespace {

constexpr VkFormat kDepthFormat = VK_FORMAT_D32_SFLOAT;
constexpr VkFormat kTintFormat = VK_FORMAT_R16G16B16A16_SFLOAT;

struct DepthBias {
    float constant;
    float slope;
};
constexpr DepthBias kSunBias{1.5f, 2.0f};
constexpr DepthBias kLampBias{2.0f, 2.5f};

GpuImage createLayers(const VulkanDevice& gpu, uint32_t size, uint32_t layers, bool depth) {
    ImageDesc desc;
    desc.width = size;
    desc.height = size;
    desc.format = depth ? kDepthFormat : kTintFormat;
    desc.usage = (depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) |
                 VK_IMAGE_USAGE_SAMPLED_BIT;
    desc.aspect = depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    desc.layerCount = layers;
    desc.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
    return createImage(gpu, desc);
}

// One 2D view and one framebuffer per layer.
template <size_t N>
void createLayerTargets(const VulkanDevice& gpu, const GpuImage& image, VkRenderPass renderPass,
                        std::array<VkImageView, N>& views, std::array<VkFramebuffer, N>& framebuffers,
                        const char* what) {
    for (uint32_t layer = 0; layer < N; ++layer) {
        views[layer] = createImageView(gpu, image.image, image.desc.format, image.desc.aspect,
                                       VK_IMAGE_VIEW_TYPE_2D, layer, 1, 1);
        framebuffers[layer] = createFramebuffer(gpu.device, renderPass, {views[layer]}, image.desc.width,
                                                image.desc.height, what);
    }
}

template <size_t N>
void destroyLayerTargets(VkDevice device, std::array<VkImageView, N>& views,
                         std::array<VkFramebuffer, N>& framebuffers) {
    for (VkFramebuffer& framebuffer : framebuffers) {
        if (framebuffer)
            vkDestroyFramebuffer(device, framebuffer, nullptr);
        framebuffer = VK_NULL_HANDLE;
    }
    for (VkImageView& view : views) {
        if (view)
            vkDestroyImageView(device, view, nullptr);
        view = VK_NULL_HANDLE;
    }
}

void destroyHandle(VkDevice device, VkPipeline& pipeline) {
    if (pipeline)
        vkDestroyPipeline(device, pipeline, nullptr);
    pipeline = VK_NULL_HANDLE;
}
void destroyHandle(VkDevice device, VkRenderPass& renderPass) {
    if (renderPass)
        vkDestroyRenderPass(device, renderPass, nullptr);
    renderPass = VK_NULL_HANDLE;
}
void destroyHandle(VkDevice device, VkSampler& sampler) {
    if (sampler)
        vkDestroySampler(device, sampler, nullptr);
    sampler = VK_NULL_HANDLE;
}

void beginLayer(VkCommandBuffer commands, VkRenderPass renderPass, VkFramebuffer framebuffer, uint32_t size,
                bool depth) {
    VkClearValue clear{};
    if (depth)
        clear.depthStencil = {1.0f, 0};
    else
        clear.color = {{1.0f, 1.0f, 1.0f, 1.0f}};
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = renderPass;
    begin.framebuffer = framebuffer;
    begin.renderArea = {{0, 0}, {size, size}};
    begin.clearValueCount = 1;
    begin.pClearValues = &clear;
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
}

struct DepthPipelines {
    VkPipeline staticPipeline;
    VkPipeline skinnedPipeline;
    DepthBias bias;
};

// Depth casters that pass the layer's frustum (and, for lamp layers, have the wanted dynamic flag),
// switching pipeline and bias only when the pipeline changes.
void drawDepthCasters(VkCommandBuffer commands, VkPipelineLayout layout, const FrameBuilder& frame,
                      const GpuMatrix& layerMatrix, int32_t passIndex, const DepthPipelines& pipelines,
                      int dynamicFlag) {
    Frustum frustum = Frustum::fromViewProjection(layerMatrix);
    VkPipeline bound = VK_NULL_HANDLE;
    for (const DrawItem& item : frame.drawItems) {
        if (!isDepthCaster(item) || (dynamicFlag >= 0 && item.dynamicCaster != dynamicFlag) ||
            !Frustum::sphereVisible(frustum, item))
            continue;
        VkPipeline wanted = item.skinned ? pipelines.skinnedPipeline : pipelines.staticPipeline;
        if (wanted != bound) {
            vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, wanted);
            vkCmdSetDepthBias(commands, pipelines.bias.constant, 0.0f, pipelines.bias.slope);
            bound = wanted;
        }
        recordDrawItem(commands, layout, item, passIndex);
    }
}

void drawTintCasters(VkCommandBuffer commands, VkPipelineLayout layout, const FrameBuilder& frame,
                     VkDescriptorSet frameSet, const GpuMatrix& layerMatrix, int32_t passIndex,
                     VkPipeline pipeline) {
    Frustum frustum = Frustum::fromViewProjection(layerMatrix);
    bool bound = false;
    for (const DrawItem& item : frame.drawItems) {
        if (!isTintCaster(item) || !Frustum::sphereVisible(frustum, item))
            continue;
        if (!bound) {
            vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
            vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &frameSet, 0,
                                    nullptr);
            bound = true;
        }
        recordDrawItem(commands, layout, item, passIndex);
    }
}

VkPipeline createShadowPipeline(VkDevice device, VkRenderPass renderPass, VkPipelineLayout layout,
                                const char* vertexShader, const char* fragmentShader, uint32_t vertexFormat,
                                bool tint) {
    PipelineDesc desc;
    desc.vertexShader = vertexShader;
    desc.fragmentShader = fragmentShader;
    desc.vertexFormat = vertexFormat;
    desc.renderPass = renderPass;
    desc.layout = layout;
    desc.colourAttachmentCount = tint ? 1 : 0;
    desc.blendMode = tint ? kBlendMultiply : kBlendOff;
    desc.depthTest = !tint;
    desc.depthWrite = !tint;
    desc.depthBias = !tint;
    return createGraphicsPipeline(device, desc);
}

} // namespace

bool isDepthCaster(const DrawItem& item) {
    return item.castsShadow && !(item.translucent && !item.additive && !item.skinned);
}

bool isTintCaster(const DrawItem& item) {
    return item.castsShadow && item.translucent && !item.additive && !item.skinned;
}

void ShadowPass::init(const VulkanDevice& gpu, VkPipelineLayout sharedLayout) {
    device = &gpu;
    layout = sharedLayout;
    VkDevice vk = gpu.device;
    depthRenderPass = createSingleAttachmentPass(vk, {kDepthFormat, true}, "vkCreateRenderPass(shadow)");
    tintRenderPass = createSingleAttachmentPass(vk, {kTintFormat, false}, "vkCreateRenderPass(shadow tint)");
    depthImage = createLayers(gpu, kDepthSize, kLayers, true);
    tintImage = createLayers(gpu, kTintSize, kLayers, false);
    createLayerTargets(gpu, depthImage, depthRenderPass, depthViews, depthFramebuffers,
                       "vkCreateFramebuffer(shadow)");
    createLayerTargets(gpu, tintImage, tintRenderPass, tintViews, tintFramebuffers,
                       "vkCreateFramebuffer(shadow tint)");
    depthSampler = createSampler(vk, {VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, true},
                                 "vkCreateSampler(shadow)");
    tintSampler = createSampler(vk, {VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, false},
                                "vkCreateSampler(shadow tint)");
    staticPipeline = createShadowPipeline(vk, depthRenderPass, layout, "shadow.vert.spv", "shadow.frag.spv",
                                          kVertexStatic, false);
    skinnedPipeline = createShadowPipeline(vk, depthRenderPass, layout, "skin.shadow.vert.spv",
                                           "shadow.frag.spv", kVertexSkinned, false);
    tintPipeline = createShadowPipeline(vk, tintRenderPass, layout, "shadow.vert.spv", "shadowtint.frag.spv",
                                        kVertexStatic, true);
}

void ShadowPass::record(VkCommandBuffer commands, const FrameBuilder& frame, const FrameUniforms& block,
                        VkDescriptorSet frameSet, uint32_t cascadeCount) {
    const uint32_t drawn = std::min(cascadeCount, kLayers);
    const DepthPipelines pipelines{staticPipeline, skinnedPipeline, kSunBias};
    for (uint32_t i = 0; i < kLayers; ++i) {
        if (layerHook)
            layerHook(ShadowLayerKind::SunDepth, i);
        beginLayer(commands, depthRenderPass, depthFramebuffers[i], kDepthSize, true);
        if (i < drawn) {
            setViewportScissor(commands, kDepthSize, kDepthSize);
            vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &frameSet, 0,
                                    nullptr);
            drawDepthCasters(commands, layout, frame, block.cascadeMatrices[i], int32_t(i), pipelines, -1);
        }
        vkCmdEndRenderPass(commands);
    }
    for (uint32_t i = 0; i < kLayers; ++i) {
        if (layerHook)
            layerHook(ShadowLayerKind::SunTint, i);
        beginLayer(commands, tintRenderPass, tintFramebuffers[i], kTintSize, false);
        if (i < drawn) {
            setViewportScissor(commands, kTintSize, kTintSize);
            drawTintCasters(commands, layout, frame, frameSet, block.cascadeMatrices[i], int32_t(i),
                            tintPipeline);
        }
        vkCmdEndRenderPass(commands);
    }
}

void ShadowPass::destroy() {
    if (!device)
        return;
    VkDevice vk = device->device;
    destroyHandle(vk, staticPipeline);
    destroyHandle(vk, skinnedPipeline);
    destroyHandle(vk, tintPipeline);
    destroyLayerTargets(vk, depthViews, depthFramebuffers);
    destroyLayerTargets(vk, tintViews, tintFramebuffers);
    destroyImage(*device, depthImage);
    destroyImage(*device, tintImage);
    destroyHandle(vk, depthRenderPass);
    destroyHandle(vk, tintRenderPass);
    destroyHandle(vk, depthSampler);
    destroyHandle(vk, tintSampler);
    device = nullptr;
}

void LampShadowPass::init(const VulkanDevice& gpu, VkPipelineLayout sharedLayout) {
    device = &gpu;
    layout = sharedLayout;
    cacheValid = false;
    cachedHash = 0;
    VkDevice vk = gpu.device;
    depthRenderPass = createSingleAttachmentPass(vk, {kDepthFormat, true, VK_ATTACHMENT_LOAD_OP_CLEAR, true},
                                                 "vkCreateRenderPass(lamp shadow)");
    tintRenderPass = createSingleAttachmentPass(vk, {kTintFormat, false, VK_ATTACHMENT_LOAD_OP_CLEAR, true},
                                                "vkCreateRenderPass(lamp tint)");
    depthImage = createLayers(gpu, kDepthSize, kDepthLayers, true);
    tintImage = createLayers(gpu, kTintSize, kSlots, false);
    createLayerTargets(gpu, depthImage, depthRenderPass, depthViews, depthFramebuffers,
                       "vkCreateFramebuffer(lamp shadow)");
    createLayerTargets(gpu, tintImage, tintRenderPass, tintViews, tintFramebuffers,
                       "vkCreateFramebuffer(lamp tint)");
    depthSampler = createSampler(vk, {VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, true},
                                 "vkCreateSampler(lamp shadow)");
    tintSampler = createSampler(vk, {VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, false},
                                "vkCreateSampler(lamp tint)");
    staticPipeline = createShadowPipeline(vk, depthRenderPass, layout, "lampshadow.vert.spv",
                                          "shadow.frag.spv", kVertexStatic, false);
    skinnedPipeline = createShadowPipeline(vk, depthRenderPass, layout, "skin.lampshadow.vert.spv",
                                           "shadow.frag.spv", kVertexSkinned, false);
    tintPipeline = createShadowPipeline(vk, tintRenderPass, layout, "lampshadow.vert.spv",
                                        "shadowtint.frag.spv", kVertexStatic, true);
}

void LampShadowPass::record(VkCommandBuffer commands, const FrameBuilder& frame, VkDescriptorSet frameSet) {
    std::array<int32_t, kSlots> slotLight;
    slotLight.fill(-1);
    for (size_t i = 0; i < frame.lights.size(); ++i) {
        float slot = frame.lights[i].shadowSlot;
        if (slot >= 0.0f && slot <= float(kSlots - 1))
            slotLight[size_t(slot)] = int32_t(i);
    }
    if (cacheValid && cachedHash == frame.lampShadowHash) {
        for (uint32_t s = 0; s < kSlots; ++s) {
            if (slotLight[s] < 0)
                continue;
            recordDepth(commands, frame, frameSet, 2 * s + 1, slotLight[s], 1);
            recordTint(commands, frame, frameSet, s, slotLight[s]);
        }
    } else {
        for (uint32_t s = 0; s < kSlots; ++s) {
            recordDepth(commands, frame, frameSet, 2 * s, slotLight[s], 0);
            if (!cacheValid || slotLight[s] >= 0) {
                recordDepth(commands, frame, frameSet, 2 * s + 1, slotLight[s], 1);
                recordTint(commands, frame, frameSet, s, slotLight[s]);
            }
        }
    }
    cacheValid = true;
    cachedHash = frame.lampShadowHash;
}

void LampShadowPass::recordDepth(VkCommandBuffer commands, const FrameBuilder& frame,
                                 VkDescriptorSet frameSet, uint32_t layer, int32_t lightIndex,
                                 uint8_t dynamicFlag) {
    if (layerHook)
        layerHook(ShadowLayerKind::LampDepth, layer);
    beginLayer(commands, depthRenderPass, depthFramebuffers[layer], kDepthSize, true);
    if (lightIndex >= 0) {
        setViewportScissor(commands, kDepthSize, kDepthSize);
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &frameSet, 0,
                                nullptr);
        drawDepthCasters(commands, layout, frame, frame.lights[size_t(lightIndex)].shadowMatrix, lightIndex,
                         {staticPipeline, skinnedPipeline, kLampBias}, dynamicFlag);
    }
    vkCmdEndRenderPass(commands);
}

void LampShadowPass::recordTint(VkCommandBuffer commands, const FrameBuilder& frame, VkDescriptorSet frameSet,
                                uint32_t slot, int32_t lightIndex) {
    if (layerHook)
        layerHook(ShadowLayerKind::LampTint, slot);
    beginLayer(commands, tintRenderPass, tintFramebuffers[slot], kTintSize, false);
    if (lightIndex >= 0) {
        setViewportScissor(commands, kTintSize, kTintSize);
        drawTintCasters(commands, layout, frame, frameSet, frame.lights[size_t(lightIndex)].shadowMatrix,
                        lightIndex, tintPipeline);
    }
    vkCmdEndRenderPass(commands);
}

void LampShadowPass::destroy() {
    cacheValid = false;
    if (!device)
        return;
    VkDevice vk = device->device;
    destroyHandle(vk, staticPipeline);
    destroyHandle(vk, skinnedPipeline);
    destroyHandle(vk, tintPipeline);
    destroyLayerTargets(vk, depthViews, depthFramebuffers);
    destroyLayerTargets(vk, tintViews, tintFramebuffers);
    destroyImage(*device, depthImage);
    destroyImage(*device, tintImage);
    destroyHandle(vk, depthRenderPass);
    destroyHandle(vk, tintRenderPass);
    destroyHandle(vk, depthSampler);
    destroyHandle(vk, tintSampler);
    device = nullptr;
}

} // namespace Renderer
