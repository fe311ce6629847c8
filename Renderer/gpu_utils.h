#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>

// Buffers, images, views, layout barriers and one-shot command buffers, all made the same way, and
// the one check every Vulkan call that must not fail goes through.
namespace Renderer {

struct VulkanDevice;

// Writes "[Vulkan] <what> failed (VkResult <result>)" to standard error and aborts.
[[noreturn]] void vkCheckFailed(VkResult result, const char* what);

// Aborts through vkCheckFailed unless the result is VK_SUCCESS.
inline void vkCheck(VkResult result, const char* what) {
    if (result != VK_SUCCESS)
        vkCheckFailed(result, what);
}

// A host-visible, host-coherent buffer, mapped for its whole life.
struct GpuBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
    VkDeviceSize size = 0;
};

struct ImageDesc {
    uint32_t width = 1;
    uint32_t height = 1;
    VkFormat format = VK_FORMAT_R8G8B8A8_UNORM;
    VkImageUsageFlags usage = VK_IMAGE_USAGE_SAMPLED_BIT;
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    uint32_t layerCount = 1;
    uint32_t mipCount = 1;
    VkImageViewType viewType = VK_IMAGE_VIEW_TYPE_2D;
};

struct GpuImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    ImageDesc desc;
};

struct LayoutTransition {
    VkImageLayout oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImageLayout newLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkAccessFlags srcAccess = 0;
    VkAccessFlags dstAccess = 0;
    VkPipelineStageFlags srcStage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    VkPipelineStageFlags dstStage = VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
};

// The first memory type allowed by the mask with all the flags, else the first allowed type, else 0.
uint32_t findMemoryType(const VulkanDevice& device, uint32_t typeMask, VkMemoryPropertyFlags flags);

// A buffer of the size (4 bytes when 0), filled with `size` bytes of `data` when given.
GpuBuffer createBuffer(const VulkanDevice& device, VkBufferUsageFlags usage, VkDeviceSize size,
                       const void* data = nullptr);
void destroyBuffer(const VulkanDevice& device, GpuBuffer& buffer);

// A device-local 2D image in the undefined layout with a view over all its mips and layers.
GpuImage createImage(const VulkanDevice& device, const ImageDesc& desc);
VkImageView createImageView(const VulkanDevice& device, VkImage image, VkFormat format,
                            VkImageAspectFlags aspect, VkImageViewType viewType, uint32_t baseLayer,
                            uint32_t layerCount, uint32_t mipCount);
void destroyImage(const VulkanDevice& device, GpuImage& image);

// Records one image barrier over mips [baseMip, baseMip + mipCount) and layers [0, layerCount).
void transitionImage(VkCommandBuffer commands, VkImage image, VkImageAspectFlags aspect,
                     const LayoutTransition& transition, uint32_t baseMip, uint32_t mipCount,
                     uint32_t layerCount);

// A command buffer from the upload pool, recording from construction; the destructor submits it,
// waits until the queue is idle and frees it, so whatever it recorded has completed afterwards.
class OneShotCommands {
public:
    explicit OneShotCommands(const VulkanDevice& device);
    ~OneShotCommands();
    OneShotCommands(const OneShotCommands&) = delete;
    OneShotCommands& operator=(const OneShotCommands&) = delete;

    VkCommandBuffer commands() const { return m_commands; }

private:
    const VulkanDevice& m_device;
    VkCommandBuffer m_commands = VK_NULL_HANDLE;
};

// A command buffer from the upload pool, recording from construction; submit() sends it to the queue
// without waiting, and wait() (or the destructor) waits until it has completed and frees it.
class SubmittedCommands {
public:
    explicit SubmittedCommands(const VulkanDevice& device);
    ~SubmittedCommands();
    SubmittedCommands(const SubmittedCommands&) = delete;
    SubmittedCommands& operator=(const SubmittedCommands&) = delete;

    VkCommandBuffer commands() const { return m_commands; }
    void submit();
    void wait();

private:
    const VulkanDevice& m_device;
    VkCommandBuffer m_commands = VK_NULL_HANDLE;
    VkFence m_fence = VK_NULL_HANDLE;
};

} // namespace Renderer
