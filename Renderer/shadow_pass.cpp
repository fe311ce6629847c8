/*
 * Records the sun's cascaded shadow maps and the spot lamps' shadow maps into 2D-array images,
 * each kind with a depth array and a tint array. createShadowMaps builds both kinds the same way:
 * render passes first, then the pipeline builds, then images moved to the sampled layout, one view
 * and framebuffer per layer, and samplers; ShadowMaps::destroy frees them. Each frame, record
 * walks the wanted layers. For each layer it clears it in a render pass and draws the frame's draw
 * items that pass the layer's frustum, split by isDepthCaster and isTintCaster. The lamp pass
 * keeps a used slot's static-caster layer between frames while the frame's lamp shadow hash is
 * unchanged.
 */
#include "Renderer/shadow_pass.h"

#include "Renderer/frame_builder.h"
#include "Renderer/pass_utils.h"
#include "Renderer/pipeline_builds.h"
#include "Renderer/pipelines.h"
#include "Renderer/vulkan_device.h"

#include <algorithm>
#include <string>

namespace Renderer {

namespace {

// Depth layers hold 32-bit float depth; tint layers hold a 16-bit float RGBA colour that the tint
// pipeline multiplies into.
constexpr VkFormat kShadowDepthFormat = VK_FORMAT_D32_SFLOAT;
constexpr VkFormat kTintFormat = VK_FORMAT_R16G16B16A16_SFLOAT;

struct DepthBias {
    float constant;
    float slope;
};
// Sun and lamp casters get different biases; drawDepthCasters passes these as the constant and
// slope factors, with the clamp left at 0.
constexpr DepthBias kSunBias{1.5f, 2.0f};
constexpr DepthBias kLampBias{2.0f, 2.5f};

// Later passes sample both arrays, hence SAMPLED on top of the attachment usage; the image's own
// view covers all layers as one 2D array.
GpuImage createLayers(const VulkanDevice& gpu, uint32_t size, uint32_t layers, bool depth) {
    ImageDesc desc;
    desc.width = size;
    desc.height = size;
    desc.format = depth ? kShadowDepthFormat : kTintFormat;
    desc.usage = (depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) |
                 VK_IMAGE_USAGE_SAMPLED_BIT;
    desc.aspect = depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    desc.layerCount = layers;
    desc.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
    return createImage(gpu, desc);
}

// One 2D view and one framebuffer per layer.
void createLayerTargets(const VulkanDevice& gpu, const GpuImage& image, VkRenderPass renderPass,
                        std::vector<VkImageView>& views, std::vector<VkFramebuffer>& framebuffers,
                        const std::string& what) {
    // A framebuffer needs a view of just one layer, so every layer gets its own single-layer 2D
    // view; both vectors are sized to the layer count first, so index layer names the same layer
    // in both.
    const uint32_t layers = image.desc.layerCount;
    views.assign(layers, VK_NULL_HANDLE);
    framebuffers.assign(layers, VK_NULL_HANDLE);
    for (uint32_t layer = 0; layer < layers; ++layer) {
        views[layer] = createImageView(gpu, image.image, image.desc.format, image.desc.aspect,
                                       VK_IMAGE_VIEW_TYPE_2D, layer, 1, 1);
        framebuffers[layer] = createFramebuffer(gpu.device, renderPass, {views[layer]}, image.desc.width,
                                                image.desc.height, what.c_str());
    }
}

// Framebuffers go before the views they reference; null handles are skipped, so partly filled
// vectors can be torn down, and both vectors end empty.
void destroyLayerTargets(VkDevice device, std::vector<VkImageView>& views,
                         std::vector<VkFramebuffer>& framebuffers) {
    for (VkFramebuffer framebuffer : framebuffers)
        if (framebuffer)
            vkDestroyFramebuffer(device, framebuffer, nullptr);
    for (VkImageView view : views)
        if (view)
            vkDestroyImageView(device, view, nullptr);
    framebuffers.clear();
    views.clear();
}

// Each overload destroys a handle only when it is set and then nulls it, so a second call does
// nothing.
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

// Begins the single-attachment pass over the whole size x size layer. Its clear sets depth to 1.0,
// the farthest value, and tint to white, which a multiply blend leaves as full light where no tint
// caster draws.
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

// The two caster pipelines of one map kind, with the bias both of them use.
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
    // The layer's own view-projection gives the culling frustum, so a caster is drawn only into
    // layers it can reach.
    Frustum frustum = Frustum::fromViewProjection(layerMatrix);
    VkPipeline bound = VK_NULL_HANDLE;
    for (const DrawItem& item : frame.drawItems) {
        // A negative dynamicFlag draws every depth caster, as the sun does; 0 or 1 keeps only
        // items whose dynamicCaster equals it, for the lamps' static and dynamic layers.
        if (!isDepthCaster(item) || (dynamicFlag >= 0 && item.dynamicCaster != dynamicFlag) ||
            !Frustum::sphereVisible(frustum, item))
            continue;
        VkPipeline wanted = item.skinned ? pipelines.skinnedPipeline : pipelines.staticPipeline;
        // Pipelines are bound only when an item switches between static and skinned, and the bias
        // is set again with each bind; the caller must already have bound the frame's descriptor
        // set.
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
    // Unlike the depth path, the frame set is bound here along with the single pipeline, and only
    // once an item passes, so a layer with no tint caster records just its clear.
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

// Depth pipelines test, write and bias depth with no colour output; the tint pipeline has one
// colour attachment, multiply blending and no depth test, so overlapping tints multiply together.
PipelineDesc shadowPipelineDesc(VkRenderPass renderPass, VkPipelineLayout layout, const char* vertexShader,
                                const char* fragmentShader, uint32_t vertexFormat, bool tint) {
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
    return desc;
}

// Frames draw only the layers their lights use, and the later passes sample the whole arrays, so
// every layer starts out in the layout those passes read. Nothing samples a layer no light uses,
// so its contents never matter (and on a software driver a clear is a full memory fill).
void makeLayersReadable(const VulkanDevice& gpu, const GpuImage& depth, const GpuImage& tint) {
    // Starting from UNDEFINED keeps no earlier contents and waits on no prior access; the reads
    // that follow are fragment-shader reads.
    const LayoutTransition toRead{VK_IMAGE_LAYOUT_UNDEFINED,
                                  VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                  0,
                                  VK_ACCESS_SHADER_READ_BIT,
                                  VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                                  VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};
    // Both transitions are recorded into one one-shot command buffer and cover every layer of each
    // image.
    OneShotCommands oneShot(gpu);
    transitionImage(oneShot.commands(), depth.image, VK_IMAGE_ASPECT_DEPTH_BIT, toRead, 0, 1,
                    depth.desc.layerCount);
    transitionImage(oneShot.commands(), tint.image, VK_IMAGE_ASPECT_COLOR_BIT, toRead, 0, 1,
                    tint.desc.layerCount);
}

// What differs between the sun's and the lamps' shadow maps.
struct ShadowMapsDesc {
    uint32_t depthSize;
    uint32_t depthLayers;
    uint32_t tintSize;
    uint32_t tintLayers;
    bool afterShaderReads; // the layers are redrawn while earlier frames may still sample them
    const char* depthName;
    const char* tintName;
    const char* staticVertexShader;
    const char* skinnedVertexShader;
};

// Render passes come first because the pipelines and framebuffers are made against them, and the
// images are made readable before any layer is drawn. The strings built from the names label the
// Vulkan calls.
void createShadowMaps(ShadowMaps& maps, const VulkanDevice& gpu, VkPipelineLayout sharedLayout,
                      const ShadowMapsDesc& d, PipelineBuilds& builds) {
    maps.device = &gpu;
    maps.layout = sharedLayout;
    VkDevice vk = gpu.device;
    const std::string depthName = d.depthName, tintName = d.tintName;
    maps.depthRenderPass = createSingleAttachmentPass(
        vk, {kShadowDepthFormat, true, VK_ATTACHMENT_LOAD_OP_CLEAR, d.afterShaderReads},
        ("vkCreateRenderPass(" + depthName + ")").c_str());
    maps.tintRenderPass =
        createSingleAttachmentPass(vk, {kTintFormat, false, VK_ATTACHMENT_LOAD_OP_CLEAR, d.afterShaderReads},
                                   ("vkCreateRenderPass(" + tintName + ")").c_str());
    // The builds are only started here; the pipelines are usable once builds has waited for them.
    // Both depth pipelines share shadow.frag.spv.
    builds.start(vk,
                 shadowPipelineDesc(maps.depthRenderPass, sharedLayout, d.staticVertexShader,
                                    "shadow.frag.spv", kVertexStatic, false),
                 maps.staticPipeline);
    builds.start(vk,
                 shadowPipelineDesc(maps.depthRenderPass, sharedLayout, d.skinnedVertexShader,
                                    "shadow.frag.spv", kVertexSkinned, false),
                 maps.skinnedPipeline);
    // The tint pipeline has only the static vertex format, since isTintCaster excludes skinned
    // items.
    builds.start(vk,
                 shadowPipelineDesc(maps.tintRenderPass, sharedLayout, d.staticVertexShader,
                                    "shadowtint.frag.spv", kVertexStatic, true),
                 maps.tintPipeline);
    maps.depthImage = createLayers(gpu, d.depthSize, d.depthLayers, true);
    maps.tintImage = createLayers(gpu, d.tintSize, d.tintLayers, false);
    makeLayersReadable(gpu, maps.depthImage, maps.tintImage);
    createLayerTargets(gpu, maps.depthImage, maps.depthRenderPass, maps.depthViews, maps.depthFramebuffers,
                       "vkCreateFramebuffer(" + depthName + ")");
    createLayerTargets(gpu, maps.tintImage, maps.tintRenderPass, maps.tintViews, maps.tintFramebuffers,
                       "vkCreateFramebuffer(" + tintName + ")");
    // The depth sampler is the comparison one, the true flag; both samplers clamp to the border
    // outside the map.
    maps.depthSampler = createSampler(vk, {VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, true},
                                      ("vkCreateSampler(" + depthName + ")").c_str());
    maps.tintSampler = createSampler(vk, {VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, false},
                                     ("vkCreateSampler(" + tintName + ")").c_str());
}

} // namespace

// Every shadow-casting item is exactly one of the two kinds: translucent, non-additive, unskinned
// ones tint, and all others cast depth. A translucent additive item and a translucent skinned item
// are depth casters, and an item without castsShadow is neither.
bool isDepthCaster(const DrawItem& item) {
    return item.castsShadow && !(item.translucent && !item.additive && !item.skinned);
}

bool isTintCaster(const DrawItem& item) {
    return item.castsShadow && item.translucent && !item.additive && !item.skinned;
}

// The sun has as many tint layers as depth layers, and its render passes are made without
// afterShaderReads.
void ShadowPass::init(const VulkanDevice& gpu, VkPipelineLayout sharedLayout, PipelineBuilds& builds) {
    createShadowMaps(*this, gpu, sharedLayout,
                     {kDepthSize, kLayers, kTintSize, kLayers, false, "shadow", "shadow tint",
                      "shadow.vert.spv", "skin.shadow.vert.spv"},
                     builds);
}

void ShadowPass::record(VkCommandBuffer commands, const FrameBuilder& frame, const FrameUniforms& block,
                        VkDescriptorSet frameSet, uint32_t cascadeCount) {
    // The lighting passes sample only the first cascadeCount layers.
    const uint32_t drawn = std::min(cascadeCount, kLayers);
    // The sun bias serves both pipelines and stays the same for every cascade.
    const DepthPipelines pipelines{staticPipeline, skinnedPipeline, kSunBias};
    // All drawn depth layers are recorded before all tint layers, and the layer index i is also
    // the pass index recordDrawItem gets. With cascadeCount 4, drawn is 3 and layers 0 to 2 are
    // recorded.
    for (uint32_t i = 0; i < drawn; ++i) {
        if (layerHook)
            layerHook(ShadowLayerKind::SunDepth, i);
        // The frame set is bound inside each render pass, after the viewport and scissor are set
        // to cover the whole layer.
        beginLayer(commands, depthRenderPass, depthFramebuffers[i], kDepthSize, true);
        setViewportScissor(commands, kDepthSize, kDepthSize);
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &frameSet, 0,
                                nullptr);
        drawDepthCasters(commands, layout, frame, block.cascadeMatrices[i], int32_t(i), pipelines, -1);
        vkCmdEndRenderPass(commands);
    }
    for (uint32_t i = 0; i < drawn; ++i) {
        if (layerHook)
            layerHook(ShadowLayerKind::SunTint, i);
        beginLayer(commands, tintRenderPass, tintFramebuffers[i], kTintSize, false);
        setViewportScissor(commands, kTintSize, kTintSize);
        drawTintCasters(commands, layout, frame, frameSet, block.cascadeMatrices[i], int32_t(i),
                        tintPipeline);
        vkCmdEndRenderPass(commands);
    }
}

// The null device check lets destroy run on maps that were never made or were already destroyed,
// and device is nulled at the end. Pipelines go first, then framebuffers and views before the
// images they view, then render passes and samplers.
void ShadowMaps::destroy() {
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

// Resetting the cache makes the first record redraw every used static layer. The lamps get two
// depth layers per slot but one tint layer, and their render passes are made with
// afterShaderReads.
void LampShadowPass::init(const VulkanDevice& gpu, VkPipelineLayout sharedLayout, PipelineBuilds& builds) {
    cacheValid = false;
    cachedHash = 0;
    createShadowMaps(*this, gpu, sharedLayout,
                     {kDepthSize, kDepthLayers, kTintSize, kSlots, true, "lamp shadow", "lamp tint",
                      "lampshadow.vert.spv", "skin.lampshadow.vert.spv"},
                     builds);
}

void LampShadowPass::record(VkCommandBuffer commands, const FrameBuilder& frame, VkDescriptorSet frameSet) {
    // Maps each slot to the index of the light using it, or -1 when no light does; when two lights
    // name one slot, the later index wins.
    std::array<int32_t, kSlots> slotLight;
    slotLight.fill(-1);
    for (size_t i = 0; i < frame.lights.size(); ++i) {
        // A slot outside 0 to 15, such as -1 for a light without a shadow, is ignored; a slot of
        // 3.0 sets slotLight[3].
        float slot = frame.lights[i].shadowSlot;
        if (slot >= 0.0f && slot <= float(kSlots - 1))
            slotLight[size_t(slot)] = int32_t(i);
    }
    // Only slots a light record names are sampled, so only those are drawn. The static layer is
    // cached while the hash holds; any change of a lamp or its slot changes the hash, so a slot that
    // gains a lamp always has its static layer redrawn.
    const bool redrawStatic = !cacheValid || cachedHash != frame.lampShadowHash;
    // Slot s uses depth layers 2s and 2s + 1 and tint layer s, so slot 5 draws depth layers 10 and
    // 11 and tint layer 5. The dynamic layer and the tint layer are redrawn every frame.
    for (uint32_t s = 0; s < kSlots; ++s) {
        if (slotLight[s] < 0)
            continue;
        if (redrawStatic)
            recordDepth(commands, frame, frameSet, 2 * s, slotLight[s], 0);
        recordDepth(commands, frame, frameSet, 2 * s + 1, slotLight[s], 1);
        recordTint(commands, frame, frameSet, s, slotLight[s]);
    }
    // The hash is stored after recording, so the next frame keeps these static layers unless the
    // hash changes.
    cacheValid = true;
    cachedHash = frame.lampShadowHash;
}

// The render pass clears the layer even when lightIndex is negative, leaving it at far depth with
// nothing drawn; the light index also serves as recordDrawItem's pass index.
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

// Works like recordDepth: the clear to white always happens, and casters are drawn only for a real
// light, culled by its shadow matrix.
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

// Invalidates the cache so a later init and record start from a full redraw.
void LampShadowPass::destroy() {
    cacheValid = false;
    ShadowMaps::destroy();
}

} // namespace Renderer
