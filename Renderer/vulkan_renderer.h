#pragma once

#include "Renderer/composite_pass.h"
#include "Renderer/forward_pass.h"
#include "Renderer/frame_builder.h"
#include "Renderer/frame_descriptors.h"
#include "Renderer/frame_readback.h"
#include "Renderer/frame_records.h"
#include "Renderer/gbuffer_pass.h"
#include "Renderer/gpu_timer.h"
#include "Renderer/lighting_pass.h"
#include "Renderer/material_cache.h"
#include "Renderer/overlay_screen.h"
#include "Renderer/pipeline_builds.h"
#include "Renderer/pipeline_cache.h"
#include "Renderer/scene.h"
#include "Renderer/screen_warm_up.h"
#include "Renderer/shadow_pass.h"
#include "Renderer/ui_quad.h"
#include "Renderer/vulkan_device.h"
#include "Renderer/window_config.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Renderer {

// What the frame shows in place of the lit picture, chosen by TAVOMIRE_DEBUG_VIEW.
enum DebugView : uint32_t {
    kDebugViewOff = 0,
    kDebugViewAlbedo = 1,
    kDebugViewLight = 2,
    kDebugViewNormal = 3,
    kDebugViewBaked = 4,
    kDebugViewProduct = 5,
};

// "albedo", "light", "normal", "baked" or "product" exactly; anything else (or null) is off.
DebugView debugViewFromName(const char* name);

// Frame statistics for the performance overlay (GPU times in milliseconds).
struct RendererStats {
    bool gpuValid = false;
    float gpuTotal = 0;
    float gpuShadow = 0, gpuLampShadow = 0, gpuGBuffer = 0, gpuLighting = 0, gpuForward = 0, gpuComposite = 0;
    uint32_t drawCount = 0;
    uint32_t lightCount = 0;
    uint32_t shadowedLampCount = 0;
};

// The one way into the GPU: opens the window and device, turns a scene and the frame's screen quads
// into a frame (shadows, g-buffer, lighting, translucent geometry, composite) and frees what owners of
// meshes and textures release. One frame is in flight.
class VulkanRenderer final : public OverlayScreen {
public:
    VulkanRenderer() = default;
    VulkanRenderer(const VulkanRenderer&) = delete;
    VulkanRenderer& operator=(const VulkanRenderer&) = delete;
    ~VulkanRenderer() { shutdown(); }

    bool open(uint32_t width, uint32_t height, const WindowConfig& choice);
    bool init(const WindowConfig& config);
    void shutdown();
    // Starts building the pipelines that draw a scene's geometry, so that they are ready when its
    // first frame is drawn. Frames without geometry never need them.
    void prepareScenePipelines() { scenePipelines.release(); }
    // Waits for the screen pipelines and sends one throwaway frame of them (ScreenWarmUp) that runs
    // while the caller goes on; the first frame waits for it.
    void warmUpScreen();

    // False (the frame is skipped) when no image could be acquired or before init.
    bool beginFrame();
    void render(const Scene& scene, const std::vector<UiQuad>& quads);
    void endFrame();
    // Asks for the frame being drawn to be read back as it is presented; false (nothing is read)
    // outside a frame or when the swapchain's images cannot be copied.
    bool requestReadback();
    // The picture of the last frame read back, once; empty when there is none.
    RgbPicture takeReadback() { return m_readback.take(); }

    // Fills the per-frame block for the scene and returns the number of sun cascades.
    uint32_t frameUniforms(FrameUniforms& block, const Scene& scene) const;

    void setOverlayImage(const RgbaImage& image) override;
    void clearOverlayImage() override;
    void releaseMesh(const Mesh& mesh);
    void releaseTexture(uint32_t imageId);
    void releaseEntities(const std::vector<std::unique_ptr<Engine::Rw::Entity>>& entities);

    // The renderer's own empty scene (drawn while no level runs) and the frame's screen quads.
    Scene& scene() { return m_scene; }
    std::vector<UiQuad>& quads() { return m_quads; }

    VulkanDevice device;
    MaterialCache materialCache;
    FrameDescriptors frameDescriptors;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    // Where the pipeline cache is kept between runs; set before init. Empty: in memory only.
    std::string pipelineCachePath;
    PipelineCache pipelineCache;
    // The composite pass's pipelines, built while set-up and the caller's own start-up go on; the
    // first render() waits for them.
    PipelineBuilds screenPipelines;
    // The geometry, shadow and lighting passes' pipelines: held until prepareScenePipelines() or the
    // first frame with geometry, which waits for them.
    PipelineBuilds scenePipelines{PipelineBuilds::Start::Held};
    ShadowPass shadowPass;
    LampShadowPass lampShadowPass;
    GBufferPass gbufferPass;
    LightingPass lightingPass;
    ForwardPass forwardPass;
    CompositePass compositePass;
    FrameBuilder frameBuilder;
    GpuTimer gpuTimer;
    RendererStats stats;
    float debugView = 0.0f;
    uint32_t overlayImageId = 0;
    bool initialised = false;
    bool frameActive = false;

private:
    Scene m_scene;
    std::vector<UiQuad> m_quads;
    FrameUniforms m_block{};
    FrameReadback m_readback;
    bool m_readbackRequested = false;
    ScreenWarmUp m_warmUp;
};

} // namespace Renderer
