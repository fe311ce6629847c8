#pragma once

#include "Renderer/scene.h"
#include "Renderer/ui_quad.h"
#include "Renderer/window_config.h"

#include <cstdint>
#include <vector>

// STAND-IN for the Vulkan renderer: opens no window and draws nothing.
namespace Renderer {

class VulkanRenderer {
public:
    bool open(uint32_t width, uint32_t height, const WindowConfig& config);
    bool beginFrame() { return true; }
    void render(const Scene&) {}
    void endFrame() {}
    void shutdown() {}

    Scene& scene() { return m_scene; }
    std::vector<UiQuad>& quads() { return m_quads; }

private:
    Scene m_scene;
    std::vector<UiQuad> m_quads;
};

} // namespace Renderer
