#include "Renderer/vulkan_renderer.h"

namespace Renderer {

// The stand-in has no window to show frames in, so start-up stops here rather than running a
// frame loop nobody can see or end.
bool VulkanRenderer::open(uint32_t, uint32_t, const WindowConfig&) {
    return false;
}

} // namespace Renderer
