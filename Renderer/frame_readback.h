#pragma once

#include "Renderer/gpu_utils.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace Renderer {

struct VulkanDevice;

// A presented picture as 8-bit RGB, row by row from the top.
struct RgbPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

// Copies the frame's swapchain image, after the composite pass has drawn it and before it is
// presented, into a host buffer; once the frame's fence has been waited on, the picture is read back.
class FrameReadback {
public:
    FrameReadback() = default;
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;
    ~FrameReadback() = default;

    // Records the copy of the image (in the present layout, which it keeps) into the frame's commands.
    void record(const VulkanDevice& device, VkCommandBuffer commands, VkImage image);
    // The picture of the recorded copy; empty when none was recorded since the last take.
    RgbPicture take();
    void destroy(const VulkanDevice& device);

private:
    GpuBuffer m_buffer;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    VkFormat m_format = VK_FORMAT_UNDEFINED;
    bool m_pending = false;
};

} // namespace Renderer
