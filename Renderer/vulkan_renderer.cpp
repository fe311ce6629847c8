/*
 * Ties the device, caches and render passes into a frame loop. init() opens the device, then sets
 * up the caches, pipeline layout, pipeline cache and each pass, in an order where later passes
 * take earlier ones as inputs. A frame is beginFrame(), render() and endFrame(), each doing
 * nothing while frameActive is false. render() records every pass into the device's single command
 * buffer, and endFrame() submits it and copies GPU timings into stats. Release methods wait for
 * the device before freeing, and shutdown() stops background work before destroying everything.
 */
#include "Renderer/vulkan_renderer.h"

#include "Renderer/frame_uniforms.h"
#include "Renderer/mesh.h"
#include "Renderer/pipelines.h"

#include <cstdlib>
#include <cstring>

namespace Renderer {

DebugView debugViewFromName(const char* name) {
    if (!name)
        return kDebugViewOff;
    struct Named {
        const char* name;
        DebugView view;
    };
    static constexpr Named kViews[] = {{"albedo", kDebugViewAlbedo},
                                       {"light", kDebugViewLight},
                                       {"normal", kDebugViewNormal},
                                       {"baked", kDebugViewBaked},
                                       {"product", kDebugViewProduct}};
    for (const Named& named : kViews)
        if (std::strcmp(name, named.name) == 0)
            return named.view;
    return kDebugViewOff;
}

// Copies the chosen settings but replaces the size with the given width and height.
bool VulkanRenderer::open(uint32_t width, uint32_t height, const WindowConfig& choice) {
    WindowConfig config = choice;
    config.width = width;
    config.height = height;
    return init(config);
}

bool VulkanRenderer::init(const WindowConfig& config) {
    // Read on every call, even when already initialised, in which case init returns false without
    // reopening anything.
    debugView = static_cast<float>(debugViewFromName(std::getenv("TAVOMIRE_DEBUG_VIEW")));
    if (initialised)
        return false;
    if (!device.open(config))
        return false;

    materialCache.init(device, MaterialCache::FallbackUpload::Later);
    frameDescriptors.init(device);
    // One layout, built from the frame and material set layouts and a DrawPushBlock-sized push
    // range, is passed to the shadow, lamp shadow and g-buffer passes.
    pipelineLayout = createPipelineLayout(
        device.device, {frameDescriptors.setLayout, materialCache.setLayout}, sizeof(DrawPushBlock));
    // Both build sets get the same cache handle, so the one cache that shutdown() saves holds
    // pipelines from either.
    pipelineCache.open(device.physicalDevice, device.device, pipelineCachePath);
    screenPipelines.useCache(pipelineCache.handle());
    scenePipelines.useCache(pipelineCache.handle());

    // Passes use the pixel size the device actually got, which may differ from the requested width
    // and height.
    const uint32_t width = device.width;
    const uint32_t height = device.height;
    shadowPass.init(device, pipelineLayout, scenePipelines);
    lampShadowPass.init(device, pipelineLayout, scenePipelines);
    // After the shadow passes, whose layer transitions wait for the queue: it runs beside the
    // pipeline builds and what the caller does before the first frame.
    materialCache.startFallbackUpload();
    // The order follows inputs: lighting takes the g-buffer and both shadow passes, forward also
    // takes lighting, and composite takes the lit image's view.
    gbufferPass.init(device, width, height, pipelineLayout, scenePipelines);
    lightingPass.init(device, width, height, frameDescriptors.setLayout, gbufferPass, shadowPass,
                      lampShadowPass, scenePipelines);
    forwardPass.init(device, width, height, frameDescriptors.setLayout, materialCache.setLayout, gbufferPass,
                     lightingPass, shadowPass, lampShadowPass, scenePipelines);
    compositePass.init(device, materialCache, lightingPass.litImage.view, screenPipelines);

    gpuTimer.init(device);
    initialised = true;
    return true;
}

// Waits for the screen pipelines first, since the warm-up frame draws with them.
void VulkanRenderer::warmUpScreen() {
    if (!initialised)
        return;
    screenPipelines.wait();
    m_warmUp.start(device, lightingPass, compositePass, materialCache);
}

// Pipeline builds and the warm-up are stopped before the cache is saved and the device waits idle;
// objects then go in roughly the reverse of init's order. The device is closed whenever a window
// exists, so an init that failed after the window was made is still cleaned up.
void VulkanRenderer::shutdown() {
    if (initialised) {
        screenPipelines.stop();
        scenePipelines.stop();
        m_warmUp.finish();
        pipelineCache.save();
        device.waitIdle();
        m_readback.destroy(device);
        m_readbackRequested = false;
        gpuTimer.destroy();
        compositePass.destroy();
        forwardPass.destroy();
        lightingPass.destroy();
        gbufferPass.destroy();
        lampShadowPass.destroy();
        shadowPass.destroy();
        vkDestroyPipelineLayout(device.device, pipelineLayout, nullptr);
        pipelineLayout = VK_NULL_HANDLE;
        frameDescriptors.destroy();
        materialCache.destroy();
        pipelineCache.destroy();
        initialised = false;
        frameActive = false;
        overlayImageId = 0;
    }
    if (device.window)
        device.close();
}

bool VulkanRenderer::beginFrame() {
    m_warmUp.finish(); // it reads buffers the frame writes
    // acquire() may have re-created the swapchain, so the composite pass is checked against the
    // device only after it succeeds.
    frameActive = initialised && device.acquire();
    if (frameActive)
        compositePass.checkSwapchain(device);
    return frameActive;
}

void VulkanRenderer::render(const Scene& scene, const std::vector<UiQuad>& quads) {
    if (!frameActive)
        return;
    VkCommandBuffer commands = device.frameCommands;
    frameBuilder.build(scene, materialCache);
    // An empty g-buffer leaves the lit picture black and nothing is blended onto it, so a frame
    // without geometry (the menus) only clears it and needs none of the scene's pipelines.
    const bool geometry = !frameBuilder.drawItems.empty();
    screenPipelines.wait();
    if (geometry)
        scenePipelines.wait();
    // Returns the sun cascade count that the shadow pass records with.
    const uint32_t cascadeCount = frameUniforms(m_block, scene);
    frameDescriptors.update(m_block, frameBuilder.boneMatrices, frameBuilder.lights);
    const VkDescriptorSet frameSet = frameDescriptors.set;

    // Marks 0 to 5 are written whether or not a pass ran, so each timer slot always sits after the
    // same pass.
    gpuTimer.begin(commands);
    if (geometry)
        shadowPass.record(commands, frameBuilder, m_block, frameSet, cascadeCount);
    gpuTimer.mark(commands, 0);
    if (geometry)
        lampShadowPass.record(commands, frameBuilder, frameSet);
    gpuTimer.mark(commands, 1);
    if (geometry)
        gbufferPass.record(commands, frameBuilder, m_block.viewProjection, frameSet);
    gpuTimer.mark(commands, 2);
    if (geometry)
        lightingPass.record(commands, frameSet);
    else
        lightingPass.recordBlack(commands);
    gpuTimer.mark(commands, 3);
    if (geometry)
        forwardPass.record(commands, frameBuilder, m_block.viewProjection, m_block.cameraPosition, frameSet);
    gpuTimer.mark(commands, 4);
    // Composite always runs and is the only pass given the acquired image index.
    compositePass.record(commands, device.imageIndex, scene.composite, quads, materialCache);
    gpuTimer.mark(commands, 5);

    stats.drawCount = static_cast<uint32_t>(frameBuilder.drawItems.size());
    stats.lightCount = static_cast<uint32_t>(frameBuilder.lights.size());
    stats.shadowedLampCount = frameBuilder.shadowedLampCount;
}

void VulkanRenderer::endFrame() {
    if (!frameActive)
        return;
    // Cleared first so a second endFrame() for the same frame does nothing.
    frameActive = false;
    // The copy is recorded into the still-open frame command buffer, after all render work and
    // before submitAndPresent ends it. The request covers this frame only.
    if (m_readbackRequested && device.imageIndex < device.images.size())
        m_readback.record(device, device.frameCommands, device.images[device.imageIndex]);
    m_readbackRequested = false;
    device.submitAndPresent();
    // Collected after submitAndPresent has waited on the frame fence, so this frame's GPU work is
    // finished.
    gpuTimer.collect();
    stats.gpuValid = gpuTimer.valid;
    stats.gpuTotal = gpuTimer.total;
    stats.gpuShadow = gpuTimer.shadow;
    stats.gpuLampShadow = gpuTimer.lampShadow;
    stats.gpuGBuffer = gpuTimer.gbuffer;
    stats.gpuLighting = gpuTimer.lighting;
    stats.gpuForward = gpuTimer.forward;
    stats.gpuComposite = gpuTimer.composite;
}

bool VulkanRenderer::requestReadback() {
    // Honoured only between beginFrame() and endFrame() of a frame that acquired an image, and
    // only when the swapchain images allow copying.
    m_readbackRequested = frameActive && device.imagesReadable;
    return m_readbackRequested;
}

uint32_t VulkanRenderer::frameUniforms(FrameUniforms& block, const Scene& scene) const {
    FrameBlockInputs inputs;
    inputs.width = device.width;
    inputs.height = device.height;
    inputs.lightCount = frameBuilder.lights.size();
    inputs.debugView = debugView;
    return fillFrameUniforms(block, scene, inputs);
}

void VulkanRenderer::setOverlayImage(const RgbaImage& image) {
    // Id 0 marks no overlay (clearOverlayImage sets it), so it and zero-sized images are ignored.
    if (!initialised || image.id == 0 || image.width == 0 || image.height == 0)
        return;
    m_warmUp.finish(); // it reads the composite set this rewrites
    compositePass.setOverlay(
        materialCache.overlayView(image, compositePass.framebufferWidth, compositePass.framebufferHeight));
    overlayImageId = image.id;
}

void VulkanRenderer::clearOverlayImage() {
    m_warmUp.finish();
    if (initialised)
        compositePass.setOverlay(VK_NULL_HANDLE);
    overlayImageId = 0;
}

void VulkanRenderer::releaseMesh(const Mesh& mesh) {
    if (initialised)
        materialCache.releaseMesh(&mesh);
}

void VulkanRenderer::releaseTexture(uint32_t imageId) {
    if (!initialised)
        return;
    // Waits for the whole device so no queued work still uses the texture.
    device.waitIdle();
    // Removes the overlay first when it shows this texture, so the composite pass no longer uses
    // it once it is freed.
    if (imageId != 0 && imageId == overlayImageId)
        clearOverlayImage();
    materialCache.releaseTexture(imageId);
}

void VulkanRenderer::releaseEntities(const std::vector<std::unique_ptr<Engine::Rw::Entity>>& entities) {
    if (!initialised)
        return;
    device.waitIdle();
    // Only entities that are Meshes are released; the dynamic_cast skips the rest.
    for (const auto& entity : entities)
        if (const auto* mesh = dynamic_cast<const Mesh*>(entity.get()))
            materialCache.releaseMesh(mesh);
}

} // namespace Renderer
