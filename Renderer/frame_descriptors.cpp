/*
 * Keeps the single frame descriptor set and its three storage buffers: the frame block at binding
 * 0, bones at binding 1 and lights at binding 2. init creates the layout, a pool sized for exactly
 * that one set, and the buffers, so it must run before update. update copies the frame's data into
 * the mapped buffers. It first calls ensureStorage, which replaces a buffer that is too small and
 * points its binding at the new one.
 */
#include "Renderer/frame_descriptors.h"

#include "Renderer/pipelines.h"
#include "Renderer/vulkan_device.h"

#include <algorithm>
#include <cstring>

namespace Renderer {

void FrameDescriptors::init(const VulkanDevice& gpu) {
    device = &gpu;
    setLayout = createDescriptorSetLayout(
        gpu.device, {layoutBinding(0, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
                                   VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT),
                     layoutBinding(1, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_SHADER_STAGE_VERTEX_BIT),
                     layoutBinding(2, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
                                   VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT)});

    // Three storage buffer descriptors and one set exactly fill the layout above.
    const VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 3};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &size;
    vkCheck(vkCreateDescriptorPool(gpu.device, &poolInfo, nullptr, &pool), "vkCreateDescriptorPool(frame)");
    VkDescriptorSetAllocateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    setInfo.descriptorPool = pool;
    setInfo.descriptorSetCount = 1;
    setInfo.pSetLayouts = &setLayout;
    vkCheck(vkAllocateDescriptorSets(gpu.device, &setInfo, &set), "vkAllocateDescriptorSets(frame)");

    // The frame block has a fixed size, so it is created once and never grows.
    blockBuffer = createBuffer(gpu, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, sizeof(FrameUniforms));
    writeBinding(0, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, blockBuffer);
    // The bone and light buffers start at their initial sizes, so a first frame within those sizes
    // reallocates nothing.
    ensureStorage(boneBuffer, kInitialBoneBytes, 1);
    ensureStorage(lightBuffer, kInitialLightBytes, 2);
}

void FrameDescriptors::update(const FrameUniforms& block, const std::vector<GpuMatrix>& boneMatrices,
                              const std::vector<LightRecord>& lights) {
    std::memcpy(blockBuffer.mapped, &block, sizeof block);
    // Growth comes before each copy, so the memcpy never writes past the buffer's end.
    ensureStorage(boneBuffer, boneMatrices.size() * sizeof(GpuMatrix), 1);
    if (!boneMatrices.empty())
        std::memcpy(boneBuffer.mapped, boneMatrices.data(), boneMatrices.size() * sizeof(GpuMatrix));
    ensureStorage(lightBuffer, lights.size() * sizeof(LightRecord), 2);
    if (!lights.empty())
        std::memcpy(lightBuffer.mapped, lights.data(), lights.size() * sizeof(LightRecord));
}

void FrameDescriptors::ensureStorage(GpuBuffer& buffer, VkDeviceSize needed, uint32_t binding) {
    // A buffer not yet created counts as size 0.
    const VkDeviceSize current = buffer.buffer ? buffer.size : 0;
    if (buffer.buffer && current >= needed)
        return;
    // With 262144 bytes allocated, needing 300000 grows to 524288. Needing 600000 grows to exactly
    // 600000.
    const VkDeviceSize size = std::max(current * 2, needed);
    // The old contents are not copied over. update rewrites the whole buffer right after.
    destroyBuffer(*device, buffer);
    buffer = createBuffer(*device, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, size);
    // The descriptor still names the old VkBuffer, so the binding must be rewritten to point at
    // the new one.
    writeBinding(binding, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, buffer);
}

void FrameDescriptors::destroy() {
    if (!device)
        return;
    destroyBuffer(*device, blockBuffer);
    destroyBuffer(*device, boneBuffer);
    destroyBuffer(*device, lightBuffer);
    vkDestroyDescriptorPool(device->device, pool, nullptr);
    vkDestroyDescriptorSetLayout(device->device, setLayout, nullptr);
    pool = VK_NULL_HANDLE;
    // The set is freed with its pool, so only its handle needs clearing.
    set = VK_NULL_HANDLE;
    setLayout = VK_NULL_HANDLE;
    device = nullptr;
}

void FrameDescriptors::writeBinding(uint32_t binding, VkDescriptorType type, const GpuBuffer& buffer) {
    // VK_WHOLE_SIZE binds the entire buffer, so a grown buffer is fully visible to the shaders.
    VkDescriptorBufferInfo info{buffer.buffer, 0, VK_WHOLE_SIZE};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = binding;
    write.descriptorCount = 1;
    write.descriptorType = type;
    write.pBufferInfo = &info;
    vkUpdateDescriptorSets(device->device, 1, &write, 0, nullptr);
}

} // namespace Renderer
