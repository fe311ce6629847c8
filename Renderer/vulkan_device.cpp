/*
 * Brings up the chain from window to GPU, runs a loop of one frame at a time on it, and tears it
 * all down. open() works in a fixed order: SDL video, a hidden window, instance, surface, GPU,
 * device, swapchain, command pools, fence and semaphores, each step using handles that earlier
 * steps stored in VulkanDevice's fields. Each frame is acquire() then submitAndPresent(), and the
 * second waits on the fence before presenting. A stale or suboptimal swapchain sets needsRecreate,
 * and the swapchain is rebuilt at the stored pixel size only while the surface still reports that
 * size. close() frees in reverse order and resets every field.
 */
#include "Renderer/vulkan_device.h"

#include "Engine/sdl_events.h"
#include "Engine/sdl_video.h"
#include "Renderer/gpu_utils.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>

namespace Renderer {

namespace {

constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";
// Vendor ID that pickGpuIndex tries first; a device of another vendor is used only when no device
// of this vendor has a graphics family.
constexpr uint32_t kPreferredVendor = 0x10DE;
// The width Vulkan reports as currentExtent when the surface's size follows the swapchain's, so
// there is no surface size to compare against.
constexpr uint32_t kUndefinedExtent = 0xFFFFFFFFu;

// Returns the lowest queue family index whose flags include graphics, or nothing when none does;
// the first call reads the count, the second fills a vector of that size.
std::optional<uint32_t> graphicsFamilyOf(VkPhysicalDevice gpu) {
    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(gpu, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(gpu, &count, families.data());
    for (uint32_t i = 0; i < count; ++i)
        if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)
            return i;
    return std::nullopt;
}

} // namespace

// Scans in reported order and takes the first entry that is either 8-bit UNORM format, so for
// [R8G8B8A8_UNORM, B8G8R8A8_UNORM] the R-first format wins. With neither present, the first
// reported format is used, and an empty list yields B8G8R8A8_UNORM. The colour space is always
// sRGB non-linear, whatever the picked entry reported.
VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats) {
    VkFormat format = VK_FORMAT_B8G8R8A8_UNORM;
    auto preferred = std::find_if(formats.begin(), formats.end(), [](const VkSurfaceFormatKHR& f) {
        return f.format == VK_FORMAT_B8G8R8A8_UNORM || f.format == VK_FORMAT_R8G8B8A8_UNORM;
    });
    if (preferred != formats.end())
        format = preferred->format;
    else if (!formats.empty())
        format = formats.front().format;
    return {format, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
}

// Aims for three images but never fewer than the surface minimum: min 2, max 8 gives 3; min 4
// gives 4. A maximum of zero means the surface sets no upper limit, so min 2, max 0 gives 3, while
// min 2, max 2 clamps to 2.
uint32_t chooseImageCount(uint32_t minImageCount, uint32_t maxImageCount) {
    uint32_t count = std::max(minImageCount, 3u);
    if (maxImageCount != 0 && maxImageCount < count)
        count = maxImageCount;
    return count;
}

// Two passes. The first logs each candidate it visits and returns the first preferred-vendor
// device that has a graphics family, so logging stops at that device. The second runs only when no
// such device exists and returns the first device with any graphics family. Example: [other vendor
// with graphics, preferred vendor without graphics] logs both and returns 0.
std::optional<size_t> pickGpuIndex(const std::vector<GpuCandidate>& candidates, std::ostream& log) {
    for (size_t i = 0; i < candidates.size(); ++i) {
        log << "[Vulkan] device vendor=" << candidates[i].vendorId << " name=" << candidates[i].name << "\n";
        if (candidates[i].vendorId == kPreferredVendor && candidates[i].graphicsFamily)
            return i;
    }
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].graphicsFamily)
            return i;
    return std::nullopt;
}

// A false return leaves whatever was already created in the fields; close() frees each non-null
// handle, so it can follow a failed open. The steps must run in this order because each uses
// handles stored by the one before.
bool VulkanDevice::open(const WindowConfig& config) {
    if (!Engine::Sdl::startVideo()) {
        std::cerr << "[Vulkan] SDL init: " << Engine::Sdl::lastError() << "\n";
        return false;
    }
    // A configured display of 0 means the primary display.
    uint32_t display = config.display != 0 ? config.display : Engine::Sdl::primaryDisplay();

    Engine::Sdl::WindowProperties properties;
    properties.title = "Tavomire";
    properties.display = display;
    properties.width = config.width;
    properties.height = config.height;
    properties.vulkan = true;
    // The window starts hidden so that the fullscreen mode is applied before it first appears.
    properties.hidden = true;
    window = Engine::Sdl::createWindow(properties);
    if (!window) {
        std::cerr << "[Vulkan] SDL_CreateWindow: " << Engine::Sdl::lastError() << "\n";
        Engine::Sdl::stopVideo();
        return false;
    }

    // Failing to go fullscreen is not fatal: the window stays windowed at the requested size and
    // open() continues.
    if (config.fullscreen) {
        auto mode =
            Engine::Sdl::closestFullscreenMode(display, config.width, config.height, config.refreshRate);
        // The && chain stops at the first failure, so a missing mode or any failed call skips the
        // success message and logs the windowed fallback.
        if (mode && Engine::Sdl::setWindowFullscreenMode(window, *mode) &&
            Engine::Sdl::setWindowFullscreen(window, true) && Engine::Sdl::syncWindow(window)) {
            std::cerr << "[Vulkan] fullscreen " << mode->width << "x" << mode->height << " @ "
                      << mode->refreshRate << " Hz on display " << display << "\n";
        } else {
            std::cerr << "[Vulkan] fullscreen " << config.width << "x" << config.height << " failed ("
                      << Engine::Sdl::lastError() << "): windowed\n";
        }
    }

    Engine::Sdl::showWindow(window);
    Engine::Sdl::syncWindow(window);
    // The size is read in pixels after showing and syncing, so a fullscreen mode or display
    // scaling can make width and height differ from config. The swapchain and every later
    // re-creation use these stored values.
    Engine::Sdl::windowSizeInPixels(window, width, height);

    if (!createInstance(config.validation))
        return false;
    surface = Engine::Sdl::createVulkanSurface(window, instance);
    if (!surface)
        return false;
    // createDevice needs the queue family that pickGpu chose, and createSwapchain needs both the
    // device and the surface.
    if (!pickGpu() || !createDevice() || !createSwapchain(VK_NULL_HANDLE))
        return false;

    VkCommandPoolCreateInfo poolInfo{};

    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    poolInfo.queueFamilyIndex = queueFamily;
    // This flag lets frameCommands be begun again each frame; the upload pool below gets the
    // transient flag instead and hands out no buffers here.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    vkCheck(vkCreateCommandPool(device, &poolInfo, nullptr, &framePool), "vkCreateCommandPool(frame)");
    poolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    vkCheck(vkCreateCommandPool(device, &poolInfo, nullptr, &uploadPool), "vkCreateCommandPool(upload)");

    VkCommandBufferAllocateInfo allocation{};

    allocation.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocation.commandPool = framePool;
    allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocation.commandBufferCount = 1;
    vkCheck(vkAllocateCommandBuffers(device, &allocation, &frameCommands), "vkAllocateCommandBuffers(frame)");

    VkFenceCreateInfo fenceInfo{};

    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    // No signalled flag is set, so the fence starts unsignalled and the first wait in
    // submitAndPresent waits on that frame's own submit.
    vkCheck(vkCreateFence(device, &fenceInfo, nullptr, &frameFence), "vkCreateFence");
    // Needs the swapchain's image views to exist, because it makes one render-finished semaphore
    // per view.
    createFrameSync();
    return true;
}

// Requests Vulkan 1.2 with the instance extensions that SDL reports for its surface.
bool VulkanDevice::createInstance(bool validation) {
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "Tavomire";
    app.applicationVersion = 0;
    app.engineVersion = 0;
    app.apiVersion = VK_API_VERSION_1_2;

    std::vector<std::string> extensionNames = Engine::Sdl::vulkanInstanceExtensions();
    // These pointers point into extensionNames, which lives until the function returns, past
    // vkCreateInstance.
    std::vector<const char*> extensions;
    for (const std::string& name : extensionNames)
        extensions.push_back(name.c_str());

    std::vector<const char*> layers;
    // A missing validation layer only logs a warning; the instance is then created without it
    // rather than failing.
    if (validation) {
        uint32_t count = 0;
        vkEnumerateInstanceLayerProperties(&count, nullptr);
        std::vector<VkLayerProperties> available(count);
        vkEnumerateInstanceLayerProperties(&count, available.data());
        // Shrinks the list if the second call reported fewer layers than the first.
        available.resize(count);
        bool found = std::any_of(available.begin(), available.end(), [](const VkLayerProperties& layer) {
            return std::strcmp(layer.layerName, kValidationLayer) == 0;
        });
        if (found)
            layers.push_back(kValidationLayer);
        else
            std::cerr << "[Vulkan] validation requested but " << kValidationLayer << " is not installed\n";
    }

    VkInstanceCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    info.enabledLayerCount = static_cast<uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    VkResult result = vkCreateInstance(&info, nullptr, &instance);
    if (result != VK_SUCCESS) {
        // Resetting the handle keeps close() from destroying something that was never created.
        instance = VK_NULL_HANDLE;
        std::cerr << "[Vulkan] vkCreateInstance failed (" << static_cast<int>(result) << ")\n";
        return false;
    }
    return true;
}

// Gathers vendor, name and graphics family for every device and lets pickGpuIndex choose. It then
// records the chosen device, its graphics family, its anisotropy limit and whether it is a
// CPU-type device.
bool VulkanDevice::pickGpu() {
    uint32_t count = 0;
    if (vkEnumeratePhysicalDevices(instance, &count, nullptr) != VK_SUCCESS || count == 0)
        return false;
    std::vector<VkPhysicalDevice> gpus(count);
    // Only negative results fail here, so VK_INCOMPLETE is accepted and the count it returns trims
    // the vector.
    if (vkEnumeratePhysicalDevices(instance, &count, gpus.data()) < 0)
        return false;
    gpus.resize(count);

    std::vector<GpuCandidate> candidates;
    for (VkPhysicalDevice gpu : gpus) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(gpu, &properties);
        candidates.push_back({properties.vendorID, properties.deviceName, graphicsFamilyOf(gpu)});
    }
    std::optional<size_t> chosen = pickGpuIndex(candidates, std::cerr);
    if (!chosen)
        return false;

    physicalDevice = gpus[*chosen];
    queueFamily = *candidates[*chosen].graphicsFamily;
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    maxAnisotropy = properties.limits.maxSamplerAnisotropy;
    processorDevice = properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
    std::cerr << "[Vulkan] using " << properties.deviceName << "\n";
    return true;
}

// Creates one queue from the family pickGpu chose and enables only the swapchain extension. Of the
// optional features it enables only sampler anisotropy, and only when the GPU supports it;
// anisotropySupported records that for other code.
bool VulkanDevice::createDevice() {
    float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = queueFamily;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;

    VkPhysicalDeviceFeatures supported;
    vkGetPhysicalDeviceFeatures(physicalDevice, &supported);
    VkPhysicalDeviceFeatures features{};
    anisotropySupported = supported.samplerAnisotropy == VK_TRUE;
    features.samplerAnisotropy = anisotropySupported ? VK_TRUE : VK_FALSE;

    const char* extension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queueInfo;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = &extension;
    info.pEnabledFeatures = &features;
    if (vkCreateDevice(physicalDevice, &info, nullptr, &device) != VK_SUCCESS) {
        device = VK_NULL_HANDLE;
        return false;
    }
    // Queue index 0 is the only queue requested above.
    vkGetDeviceQueue(device, queueFamily, 0, &queue);
    return true;
}

// Builds the swapchain at the stored width and height, not at the surface's current extent. When
// re-creating, the old swapchain is passed in, and the caller destroys it afterwards.
bool VulkanDevice::createSwapchain(VkSwapchainKHR oldSwapchain) {
    uint32_t formatCount = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &formatCount, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(formatCount);
    vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &formatCount, formats.data());
    formats.resize(formatCount);
    VkSurfaceFormatKHR format = chooseSurfaceFormat(formats);

    VkSurfaceCapabilitiesKHR capabilities{};
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &capabilities);

    VkSwapchainCreateInfoKHR info{};

    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = surface;
    info.minImageCount = chooseImageCount(capabilities.minImageCount, capabilities.maxImageCount);
    info.imageFormat = format.format;
    info.imageColorSpace = format.colorSpace;
    // Uses the size read in open(); re-creation runs only when the surface still matches it or
    // reports no size.
    info.imageExtent = {width, height};
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // Copying the presented picture back (automated runs' captures) needs the images as copy sources.
    imagesReadable = (capabilities.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;
    if (imagesReadable)
        info.imageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    // FIFO is the one present mode every Vulkan surface must support; presentation waits for
    // vertical blank.
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    info.clipped = VK_TRUE;
    info.oldSwapchain = oldSwapchain;
    if (vkCreateSwapchainKHR(device, &info, nullptr, &swapchain) != VK_SUCCESS) {
        swapchain = VK_NULL_HANDLE;
        return false;
    }
    swapchainFormat = format.format;

    uint32_t imageCount = 0;
    vkGetSwapchainImagesKHR(device, swapchain, &imageCount, nullptr);
    // The views are rebuilt from scratch, since recreateSwapchain has already destroyed the
    // previous ones; createFrameSync sizes its semaphores from this count.
    images.assign(imageCount, VK_NULL_HANDLE);
    vkGetSwapchainImagesKHR(device, swapchain, &imageCount, images.data());
    images.resize(imageCount);
    imageViews.clear();
    for (uint32_t i = 0; i < imageCount; ++i)
        imageViews.push_back(createImageView(*this, images[i], swapchainFormat, VK_IMAGE_ASPECT_COLOR_BIT,
                                             VK_IMAGE_VIEW_TYPE_2D, 0, 1, 1));

    std::cerr << "[Vulkan] swapchain " << width << "x" << height << " images=" << imageCount
              << " format=" << static_cast<int>(swapchainFormat) << "\n";
    return true;
}

// Makes one acquisition semaphore shared by all frames and one render-finished semaphore per
// swapchain image, so each presentation waits on the semaphore signalled for its own image.
void VulkanDevice::createFrameSync() {
    VkSemaphoreCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    vkCheck(vkCreateSemaphore(device, &info, nullptr, &imageAvailable), "vkCreateSemaphore");
    renderFinished.assign(imageViews.size(), VK_NULL_HANDLE);
    for (VkSemaphore& semaphore : renderFinished)
        vkCheck(vkCreateSemaphore(device, &info, nullptr, &semaphore), "vkCreateSemaphore");
}

// Works on an empty state too: an empty vector and a null imageAvailable are skipped. Both are
// reset, so a second call does nothing.
void VulkanDevice::destroyFrameSemaphores() {
    for (VkSemaphore semaphore : renderFinished)
        vkDestroySemaphore(device, semaphore, nullptr);
    renderFinished.clear();
    if (imageAvailable)
        vkDestroySemaphore(device, imageAvailable, nullptr);
    imageAvailable = VK_NULL_HANDLE;
}

// Waits for the device to go idle so no queued work still uses the views or the swapchain, then
// destroys the views. It builds the new swapchain from the old one and destroys the old one
// whether or not creation succeeded.
bool VulkanDevice::recreateSwapchain() {
    waitIdle();
    for (VkImageView view : imageViews)
        vkDestroyImageView(device, view, nullptr);
    imageViews.clear();

    VkSwapchainKHR old = swapchain;
    swapchain = VK_NULL_HANDLE;
    bool created = createSwapchain(old);
    if (old)
        vkDestroySwapchainKHR(device, old, nullptr);
    if (!created)
        return false; // needsRecreate stays set: the next frame tries again

    // A semaphore of the old swapchain may still be signalled by an acquisition that was never
    // waited on, so all of them start anew.
    destroyFrameSemaphores();
    createFrameSync();
    // generation counts successful re-creations and changes nowhere else.
    needsRecreate = false;
    ++generation;
    return true;
}

bool VulkanDevice::surfaceHasSwapchainSize() {
    VkSurfaceCapabilitiesKHR capabilities{};
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &capabilities);
    // With an undefined extent the swapchain decides the size, so any stored size fits.
    if (capabilities.currentExtent.width == kUndefinedExtent)
        return true;
    // A minimised window that reports 0x0 against a 1920x1080 swapchain returns false here.
    return capabilities.currentExtent.width == width && capabilities.currentExtent.height == height;
}

bool VulkanDevice::recreateIfSameSize() {
    if (!surfaceHasSwapchainSize())
        return false;
    return recreateSwapchain();
}

bool VulkanDevice::acquire() {
    // Re-creation comes before acquisition because it destroys and remakes imageAvailable, which
    // the acquire below then signals. If the sizes differ, the frame is skipped and needsRecreate
    // stays set, so each later frame checks again.
    if (needsRecreate && (!surfaceHasSwapchainSize() || !recreateSwapchain()))
        return false;

    // The maximum timeout makes the call block until an image is available.
    VkResult result = vkAcquireNextImageKHR(device, swapchain, std::numeric_limits<uint64_t>::max(),
                                            imageAvailable, VK_NULL_HANDLE, &imageIndex);
    // An out-of-date swapchain gets one re-creation and one retry; if the retry fails too, the
    // error branch below skips the frame.
    if (result == VK_ERROR_OUT_OF_DATE_KHR) {
        if (!surfaceHasSwapchainSize() || !recreateSwapchain())
            return false;
        result = vkAcquireNextImageKHR(device, swapchain, std::numeric_limits<uint64_t>::max(),
                                       imageAvailable, VK_NULL_HANDLE, &imageIndex);
    }
    // A suboptimal image is still drawn this frame; the swapchain is rebuilt at the start of the
    // next acquire().
    if (result == VK_SUBOPTIMAL_KHR) {
        needsRecreate = true;
    } else if (result != VK_SUCCESS) {
        std::cerr << "[Vulkan] vkAcquireNextImageKHR: " << static_cast<int>(result) << " (frame skipped)\n";
        return false;
    }

    VkCommandBufferBeginInfo begin{};

    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    // The buffer is submitted once per recording and recorded afresh each frame, which the pool's
    // reset flag allows.
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkCheck(vkBeginCommandBuffer(frameCommands, &begin), "vkBeginCommandBuffer");
    return true;
}

// Ends the command buffer that acquire() began, submits it once the acquired image is available,
// waits on the CPU for it to finish, then presents.
void VulkanDevice::submitAndPresent() {
    vkCheck(vkEndCommandBuffer(frameCommands), "vkEndCommandBuffer");

    // Only colour output waits for the acquisition; earlier pipeline stages may start before the
    // image is ready.
    VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &imageAvailable;
    submit.pWaitDstStageMask = &waitStage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &frameCommands;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &renderFinished[imageIndex];
    vkCheck(vkQueueSubmit(queue, 1, &submit, frameFence), "vkQueueSubmit");
    // Waiting here keeps one frame in flight, so frameCommands can be re-recorded next frame; the
    // fence is reset for that frame's submit.
    vkCheck(vkWaitForFences(device, 1, &frameFence, VK_TRUE, std::numeric_limits<uint64_t>::max()),
            "vkWaitForFences");
    vkCheck(vkResetFences(device, 1, &frameFence), "vkResetFences");

    VkPresentInfoKHR present{};

    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &renderFinished[imageIndex];
    present.swapchainCount = 1;
    present.pSwapchains = &swapchain;
    present.pImageIndices = &imageIndex;
    VkResult result = vkQueuePresentKHR(queue, &present);
    // These results only mark the swapchain for re-creation at the next acquire().
    if (result == VK_SUBOPTIMAL_KHR || result == VK_ERROR_OUT_OF_DATE_KHR)
        needsRecreate = true;
    else
        vkCheck(result, "vkQueuePresentKHR");
}

// Does nothing before the device exists or after close().
void VulkanDevice::waitIdle() {
    if (device)
        vkDeviceWaitIdle(device);
}

// Frees device children first, then the device, then the surface (which needs the instance), the
// instance and the window. Each handle is checked, so close() also runs after an open() that
// failed partway.
void VulkanDevice::close() {
    if (device) {
        vkDeviceWaitIdle(device);
        destroyFrameSemaphores();
        if (frameFence)
            vkDestroyFence(device, frameFence, nullptr);
        if (framePool)
            vkDestroyCommandPool(device, framePool, nullptr);
        if (uploadPool)
            vkDestroyCommandPool(device, uploadPool, nullptr);
        for (VkImageView view : imageViews)
            vkDestroyImageView(device, view, nullptr);
        if (swapchain)
            vkDestroySwapchainKHR(device, swapchain, nullptr);
        vkDestroyDevice(device, nullptr);
    }
    if (surface)
        vkDestroySurfaceKHR(instance, surface, nullptr);
    if (instance)
        vkDestroyInstance(instance, nullptr);
    // Recorded first because the reset below clears window.
    bool hadWindow = window != nullptr;
    if (window)
        Engine::Sdl::destroyWindow(window);
    *this = VulkanDevice{};
    // Video is stopped only when a window exists; if window creation failed, open() already
    // stopped video itself.
    if (hadWindow)
        Engine::Sdl::stopVideo();
    // Closing ends SDL: every subsystem, the gamepad subsystem that input started included.
    Engine::Sdl::quit();
}

} // namespace Renderer
