#include "Renderer/vulkan_renderer.h"

namespace Renderer {

bool VulkanRenderer::open(uint32_t, uint32_t, const WindowConfig&) {
    return true;
}

} // namespace Renderer
