#pragma once

#include "Renderer/frame_records.h"
#include "Renderer/gpu_utils.h"

#include <vulkan/vulkan.h>

#include <vector>

namespace Renderer {

struct VulkanDevice;

// The one descriptor set that carries the frame block, the bone palettes and the lights to every
// shader. Its buffers are overwritten in place each frame (one frame is in flight) and grow, at
// least twofold, when a frame outgrows them. All three are storage buffers, the frame block too: the
// lighting loops and branches on its values, and a driver may build (and keep) a new program for
// every new value of a uniform block that a branch reads (the software rasteriser the tests run on
// does, on every bind).
class FrameDescriptors {
public:
    static constexpr VkDeviceSize kInitialBoneBytes = 262144; // 4096 matrices
    static constexpr VkDeviceSize kInitialLightBytes = 8192;  // 64 lights

    void init(const VulkanDevice& gpu);
    void update(const FrameUniforms& block, const std::vector<GpuMatrix>& boneMatrices,
                const std::vector<LightRecord>& lights);
    // Makes the storage buffer of the binding at least `needed` bytes, rewriting the binding when
    // the buffer is replaced.
    void ensureStorage(GpuBuffer& buffer, VkDeviceSize needed, uint32_t binding);
    void destroy();

    const VulkanDevice* device = nullptr;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
    GpuBuffer blockBuffer;
    GpuBuffer boneBuffer;
    GpuBuffer lightBuffer;

private:
    void writeBinding(uint32_t binding, VkDescriptorType type, const GpuBuffer& buffer);
};

} // namespace Renderer
