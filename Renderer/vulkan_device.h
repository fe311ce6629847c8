#pragma once

#include "Renderer/window_config.h"

#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Engine::Sdl {
struct Window;
}

namespace Renderer {

// Everything between the renderer and the operating system: SDL video and the game window, the
// Vulkan instance, surface, GPU, device and queue, the swapchain, the command pools and the one
// frame command buffer with its fence and semaphores. Exactly one frame is in flight: the frame
// ends by waiting for its fence.
struct VulkanDevice {
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    uint32_t queueFamily = 0;
    VkCommandPool uploadPool = VK_NULL_HANDLE;
    bool anisotropySupported = false;
    bool processorDevice = false; // a software driver: its "GPU" work runs on the processor
    float maxAnisotropy = 1.0f;
    Engine::Sdl::Window* window = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    VkFormat swapchainFormat = VK_FORMAT_B8G8R8A8_UNORM;
    std::vector<VkImage> images;
    std::vector<VkImageView> imageViews;
    bool imagesReadable = false; // the swapchain images may be copied from (frame readback)
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t generation = 0;
    bool needsRecreate = false;
    VkCommandPool framePool = VK_NULL_HANDLE;
    VkCommandBuffer frameCommands = VK_NULL_HANDLE;
    VkFence frameFence = VK_NULL_HANDLE;
    VkSemaphore imageAvailable = VK_NULL_HANDLE;
    std::vector<VkSemaphore> renderFinished;
    uint32_t imageIndex = 0;

    bool open(const WindowConfig& config);
    // Acquires the next image and begins the frame command buffer; false = skip this frame.
    bool acquire();
    // Ends and submits the frame, waits for it to finish and presents it.
    void submitAndPresent();
    bool recreateSwapchain();
    // Re-creates the swapchain when the surface still has the swapchain's size (or no defined size).
    bool recreateIfSameSize();
    void waitIdle();
    void close();

    bool createInstance(bool validation);
    bool pickGpu();
    bool createDevice();
    bool createSwapchain(VkSwapchainKHR oldSwapchain);

private:
    // False when the surface has a defined size other than the swapchain's (a minimised window).
    bool surfaceHasSwapchainSize();
    void createFrameSync();
    void destroyFrameSemaphores();
};

// The choices the device makes from what Vulkan reports, kept apart so they can be checked alone.

// The first 44 (B8G8R8A8_UNORM) or 37 (R8G8B8A8_UNORM) format, else the first reported one, else 44;
// always with the sRGB non-linear colour space.
VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats);
// At least three images, but no more than a non-zero maximum.
uint32_t chooseImageCount(uint32_t minImageCount, uint32_t maxImageCount);

struct GpuCandidate {
    uint32_t vendorId = 0;
    std::string name;
    std::optional<uint32_t> graphicsFamily; // lowest family with graphics support
};

// Logs "[Vulkan] device ..." for each device walked; the first device of vendor 0x10DE with graphics
// wins at once, else the first device with graphics. Nothing when no device has graphics.
std::optional<size_t> pickGpuIndex(const std::vector<GpuCandidate>& candidates, std::ostream& log);

} // namespace Renderer
