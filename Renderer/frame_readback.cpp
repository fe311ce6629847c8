/*
 * Copies a rendered swapchain image into a host-mapped buffer, then converts it to tightly packed
 * RGB. record adds the copy commands to a frame's command buffer and notes the size and format it
 * used. take is called once that frame's GPU work has finished; it converts the buffer's 4-byte
 * pixels into an RgbPicture and clears the pending flag, so each recorded copy is returned at most
 * once. destroy frees the buffer and drops any pending copy.
 */
#include "Renderer/frame_readback.h"

#include "Renderer/vulkan_device.h"

namespace Renderer {

void FrameReadback::record(const VulkanDevice& device, VkCommandBuffer commands, VkImage image) {
    // Four bytes a pixel, so 1920 by 1080 gives 8,294,400 bytes; the buffer is recreated only when
    // this size changes.
    const VkDeviceSize size = VkDeviceSize(device.width) * device.height * 4;
    if (m_buffer.size != size) {
        destroyBuffer(device, m_buffer);
        m_buffer = createBuffer(device, VK_BUFFER_USAGE_TRANSFER_DST_BIT, size);
    }
    // Kept so that take reads with the size and format of the recorded copy, even if the device
    // changes afterwards.
    m_width = device.width;
    m_height = device.height;
    m_format = device.swapchainFormat;

    LayoutTransition toCopy;
    toCopy.oldLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    toCopy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    toCopy.srcAccess = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    toCopy.dstAccess = VK_ACCESS_TRANSFER_READ_BIT;
    toCopy.srcStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    toCopy.dstStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    transitionImage(commands, image, VK_IMAGE_ASPECT_COLOR_BIT, toCopy, 0, 1, 1);

    // Zero bufferRowLength and bufferImageHeight mean tightly packed rows, which take's pixel * 4
    // indexing relies on.
    VkBufferImageCopy region{};
    region.imageSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    region.imageSubresource.layerCount = 1;
    region.imageExtent = {m_width, m_height, 1};
    vkCmdCopyImageToBuffer(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, m_buffer.buffer, 1,
                           &region);

    // Returns the image to the present layout it arrived in, so presenting it afterwards still
    // finds that layout.
    LayoutTransition back;
    back.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    back.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    back.srcAccess = VK_ACCESS_TRANSFER_READ_BIT;
    back.dstAccess = 0;
    back.srcStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    back.dstStage = VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
    transitionImage(commands, image, VK_IMAGE_ASPECT_COLOR_BIT, back, 0, 1, 1);

    // Makes the transfer's writes visible to host reads, so the mapped bytes are complete once the
    // frame's fence has been waited on.
    VkBufferMemoryBarrier toHost{};
    toHost.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
    toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.buffer = m_buffer.buffer;
    toHost.size = VK_WHOLE_SIZE;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr,
                         1, &toHost, 0, nullptr);
    m_pending = true;
}

RgbPicture FrameReadback::take() {
    RgbPicture picture;
    if (!m_pending || !m_buffer.mapped)
        return picture;
    m_pending = false;
    // The swapchain holds BGRA or RGBA bytes (chooseSurfaceFormat); anything else is read as RGBA.
    const bool bgra = m_format == VK_FORMAT_B8G8R8A8_UNORM || m_format == VK_FORMAT_B8G8R8A8_SRGB;
    picture.width = m_width;
    picture.height = m_height;
    picture.rgb.resize(size_t(m_width) * m_height * 3);
    const auto* source = static_cast<const uint8_t*>(m_buffer.mapped);
    for (size_t pixel = 0; pixel < size_t(m_width) * m_height; ++pixel) {
        const uint8_t* p = source + pixel * 4;
        uint8_t* q = &picture.rgb[pixel * 3];
        // For BGRA, the bytes 10, 20, 30, 255 become RGB 30, 20, 10, and alpha is dropped.
        q[0] = bgra ? p[2] : p[0];
        q[1] = p[1];
        q[2] = bgra ? p[0] : p[2];
    }
    return picture;
}

void FrameReadback::destroy(const VulkanDevice& device) {
    destroyBuffer(device, m_buffer);
    m_pending = false;
}

} // namespace Renderer
