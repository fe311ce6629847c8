/*
 * Helpers for the renderer's Vulkan resources: reporting failed calls, choosing memory types,
 * host-mapped buffers, device-local images with their views, image layout barriers, and two ways
 * of running commands from the upload pool. OneShotCommands records into a fresh command buffer
 * for its lifetime; when destroyed, it submits that buffer and waits for the queue to go idle.
 * SubmittedCommands lets the caller submit with its own fence and wait later, and the command
 * buffer is freed in wait or in the destructor. Resources are returned as plain structs, and the
 * destroy helpers reset them to empty.
 */
#include "Renderer/gpu_utils.h"

#include "Renderer/vulkan_device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Renderer {

void vkCheckFailed(VkResult result, const char* what) {
    // Flushing before abort makes sure the message reaches stderr, because abort need not flush
    // stdio streams.
    std::fprintf(stderr, "[Vulkan] %s failed (VkResult %d)\n", what, static_cast<int>(result));
    std::fflush(stderr);
    std::abort();
}

// Picks the lowest type index that typeMask allows and whose flags include every requested flag;
// for example, mask 0b0110 with host-visible set only on type 2 gives 2. Failing that, it takes
// the lowest allowed type regardless of flags, and 0 when the mask allows none.
uint32_t findMemoryType(const VulkanDevice& device, uint32_t typeMask, VkMemoryPropertyFlags flags) {
    VkPhysicalDeviceMemoryProperties properties;
    vkGetPhysicalDeviceMemoryProperties(device.physicalDevice, &properties);
    for (uint32_t i = 0; i < properties.memoryTypeCount; ++i)
        if ((typeMask & (1u << i)) && (properties.memoryTypes[i].propertyFlags & flags) == flags)
            return i;
    for (uint32_t i = 0; i < properties.memoryTypeCount; ++i)
        if (typeMask & (1u << i))
            return i;
    return 0;
}

namespace {

VkDeviceMemory allocateMemory(const VulkanDevice& device, const VkMemoryRequirements& requirements,
                              VkMemoryPropertyFlags properties, const char* what) {
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.allocationSize = requirements.size;
    allocation.memoryTypeIndex = findMemoryType(device, requirements.memoryTypeBits, properties);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    vkCheck(vkAllocateMemory(device.device, &allocation, nullptr, &memory), what);
    return memory;
}

} // namespace

GpuBuffer createBuffer(const VulkanDevice& device, VkBufferUsageFlags usage, VkDeviceSize size,
                       const void* data) {
    GpuBuffer result;
    // Vulkan rejects zero-sized buffers, so an empty request becomes 4 bytes, while the copy below
    // still uses the requested size.
    result.size = size == 0 ? 4 : size;

    VkBufferCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = result.size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    vkCheck(vkCreateBuffer(device.device, &info, nullptr, &result.buffer), "vkCreateBuffer");

    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(device.device, result.buffer, &requirements);
    // Every buffer is host visible and coherent and stays mapped for its whole life, so callers
    // write and read through mapped without flushing.
    result.memory = allocateMemory(device, requirements,
                                   VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                                   "vkAllocateMemory(buffer)");
    vkCheck(vkBindBufferMemory(device.device, result.buffer, result.memory, 0), "vkBindBufferMemory");
    vkCheck(vkMapMemory(device.device, result.memory, 0, VK_WHOLE_SIZE, 0, &result.mapped), "vkMapMemory");

    if (data)
        std::memcpy(result.mapped, data, size);
    return result;
}

void destroyBuffer(const VulkanDevice& device, GpuBuffer& buffer) {
    if (buffer.mapped)
        vkUnmapMemory(device.device, buffer.memory);
    if (buffer.buffer)
        vkDestroyBuffer(device.device, buffer.buffer, nullptr);
    if (buffer.memory)
        vkFreeMemory(device.device, buffer.memory, nullptr);
    // Resetting to empty makes a repeated destroy, or one on a default GpuBuffer, do nothing.
    buffer = {};
}

GpuImage createImage(const VulkanDevice& device, const ImageDesc& desc) {
    GpuImage result;
    result.desc = desc;

    VkImageCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = desc.format;
    info.extent = {desc.width, desc.height, 1};
    info.mipLevels = desc.mipCount;
    info.arrayLayers = desc.layerCount;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = desc.usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    vkCheck(vkCreateImage(device.device, &info, nullptr, &result.image), "vkCreateImage");

    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(device.device, result.image, &requirements);
    // Images ask for device-local memory and are never mapped, so their contents are reached only
    // through commands.
    result.memory =
        allocateMemory(device, requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, "vkAllocateMemory(image)");
    vkCheck(vkBindImageMemory(device.device, result.image, result.memory, 0), "vkBindImageMemory");

    // The view covers every layer and mip of the image, starting from layer 0.
    result.view = createImageView(device, result.image, desc.format, desc.aspect, desc.viewType, 0,
                                  desc.layerCount, desc.mipCount);
    return result;
}

VkImageView createImageView(const VulkanDevice& device, VkImage image, VkFormat format,
                            VkImageAspectFlags aspect, VkImageViewType viewType, uint32_t baseLayer,
                            uint32_t layerCount, uint32_t mipCount) {
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image;
    info.viewType = viewType;
    info.format = format;
    info.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                       VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY};
    // Always starts at mip 0; baseLayer lets a view show a single layer of an array image.
    info.subresourceRange = {aspect, 0, mipCount, baseLayer, layerCount};
    VkImageView view = VK_NULL_HANDLE;
    vkCheck(vkCreateImageView(device.device, &info, nullptr, &view), "vkCreateImageView");
    return view;
}

void destroyImage(const VulkanDevice& device, GpuImage& image) {
    if (image.view)
        vkDestroyImageView(device.device, image.view, nullptr);
    if (image.image)
        vkDestroyImage(device.device, image.image, nullptr);
    if (image.memory)
        vkFreeMemory(device.device, image.memory, nullptr);
    image = {};
}

void transitionImage(VkCommandBuffer commands, VkImage image, VkImageAspectFlags aspect,
                     const LayoutTransition& transition, uint32_t baseMip, uint32_t mipCount,
                     uint32_t layerCount) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = transition.srcAccess;
    barrier.dstAccessMask = transition.dstAccess;
    barrier.oldLayout = transition.oldLayout;
    barrier.newLayout = transition.newLayout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    // Layers always start at 0, so the barrier covers layers 0 to layerCount - 1 for mips from
    // baseMip onward.
    barrier.subresourceRange = {aspect, baseMip, mipCount, 0, layerCount};
    vkCmdPipelineBarrier(commands, transition.srcStage, transition.dstStage, 0, 0, nullptr, 0, nullptr, 1,
                         &barrier);
}

namespace {

VkCommandBuffer beginUploadCommands(const VulkanDevice& device, const char* what) {
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkCommandBufferAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocation.commandPool = device.uploadPool;
    allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocation.commandBufferCount = 1;
    vkCheck(vkAllocateCommandBuffers(device.device, &allocation, &commands), what);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkCheck(vkBeginCommandBuffer(commands, &begin), what);
    return commands;
}

// A null fence, which OneShotCommands passes, submits without signalling anything.
void endAndSubmit(const VulkanDevice& device, VkCommandBuffer commands, VkFence fence) {
    vkCheck(vkEndCommandBuffer(commands), "vkEndCommandBuffer(one-shot)");
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    vkCheck(vkQueueSubmit(device.queue, 1, &submit, fence), "vkQueueSubmit(one-shot)");
}

} // namespace

OneShotCommands::OneShotCommands(const VulkanDevice& device)
    : m_device(device), m_commands(beginUploadCommands(device, "vkAllocateCommandBuffers(one-shot)")) {}

// Ending and submitting in the destructor runs the commands when the object leaves scope, and the
// queue wait lets the command buffer and anything it used be freed right away.
OneShotCommands::~OneShotCommands() {
    endAndSubmit(m_device, m_commands, VK_NULL_HANDLE);
    vkCheck(vkQueueWaitIdle(m_device.queue), "vkQueueWaitIdle(one-shot)");
    vkFreeCommandBuffers(m_device.device, m_device.uploadPool, 1, &m_commands);
}

SubmittedCommands::SubmittedCommands(const VulkanDevice& device)
    : m_device(device), m_commands(beginUploadCommands(device, "vkAllocateCommandBuffers(submitted)")) {}

SubmittedCommands::~SubmittedCommands() {
    wait();
}

void SubmittedCommands::submit() {
    // A second submit, or a submit after wait has freed the buffer, does nothing.
    if (m_fence != VK_NULL_HANDLE || m_commands == VK_NULL_HANDLE)
        return;
    VkFenceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    // The fence starts unsignalled, so wait blocks until this submission completes.
    vkCheck(vkCreateFence(m_device.device, &info, nullptr, &m_fence), "vkCreateFence(submitted)");
    endAndSubmit(m_device, m_commands, m_fence);
}

void SubmittedCommands::wait() {
    if (m_commands == VK_NULL_HANDLE)
        return;
    if (m_fence == VK_NULL_HANDLE) {
        // Never submitted: nothing it recorded runs.
        vkEndCommandBuffer(m_commands);
    } else {
        // Waits with no time limit, so the submission has finished before its command buffer is
        // freed below.
        vkCheck(vkWaitForFences(m_device.device, 1, &m_fence, VK_TRUE, UINT64_MAX),
                "vkWaitForFences(submitted)");
        vkDestroyFence(m_device.device, m_fence, nullptr);
        m_fence = VK_NULL_HANDLE;
    }
    vkFreeCommandBuffers(m_device.device, m_device.uploadPool, 1, &m_commands);
    // Cleared so that later wait or submit calls, including the one from the destructor, return at
    // once.
    m_commands = VK_NULL_HANDLE;
}

} // namespace Renderer
