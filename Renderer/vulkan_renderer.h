#pragma once

#include "Renderer/scene.h"
#include "Renderer/ui_quad.h"
#include "Renderer/window_config.h"

#include <cstdint>
#include <vector>

// STAND-IN for the Vulkan renderer: opens no window and draws nothing.
namespace Renderer {

// Frame statistics for the performance overlay (GPU times in milliseconds).
struct RendererStats {
    bool gpuValid = false;
    float gpuTotal = 0;
    float gpuShadow = 0, gpuLampShadow = 0, gpuGBuffer = 0, gpuLighting = 0, gpuForward = 0, gpuComposite = 0;
    uint32_t drawCount = 0;
    uint32_t lightCount = 0;
    uint32_t shadowedLampCount = 0;
};

class VulkanRenderer {
public:
    bool open(uint32_t width, uint32_t height, const WindowConfig& config);
    bool beginFrame() { return true; }
    void render(const Scene&, const std::vector<UiQuad>&) {}
    void endFrame() {}
    void shutdown() {}

    Scene& scene() { return m_scene; }
    std::vector<UiQuad>& quads() { return m_quads; }

    RendererStats stats;

private:
    Scene m_scene;
    std::vector<UiQuad> m_quads;
};

} // namespace Renderer
