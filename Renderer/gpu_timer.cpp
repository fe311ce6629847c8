/*
 * Measures each frame pass's GPU time with seven timestamp queries in one pool. begin resets the
 * pool and writes timestamp 0, and mark writes timestamp pass + 1 after each pass. collect reads
 * all seven after the frame and turns the differences between neighbouring timestamps into
 * milliseconds. When the queue cannot time, init leaves the pool null, and begin, mark and collect
 * then write nothing.
 */
#include "Renderer/gpu_timer.h"

#include "Renderer/vulkan_device.h"

#include <iostream>
#include <vector>

namespace Renderer {

float timestampMilliseconds(uint64_t later, uint64_t earlier, uint64_t mask, float period) {
    // Masking handles wrap: with n valid bits, an earlier value of 2^n - 3 and a later value of 5
    // give 8 ticks. The period is nanoseconds a tick, so 1,000,000 ticks at 1 ns make 1 ms.
    uint64_t ticks = (later - earlier) & mask;
    return static_cast<float>(static_cast<double>(ticks) * static_cast<double>(period) * 0.000001);
}

void GpuTimer::init(const VulkanDevice& gpu) {
    device = gpu.device;
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(gpu.physicalDevice, &properties);
    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(gpu.physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(gpu.physicalDevice, &familyCount, families.data());

    uint32_t validBits = gpu.queueFamily < familyCount ? families[gpu.queueFamily].timestampValidBits : 0;
    if (validBits == 0 || !(properties.limits.timestampPeriod > 0.0f)) {
        std::cerr << "[Vulkan] no GPU timestamps on this queue: GPU pass times unavailable\n";
        return;
    }
    tickPeriod = properties.limits.timestampPeriod;
    // The 64-bit case is separate because shifting a 64-bit 1 by 64 is undefined.
    timestampMask = validBits >= 64 ? ~uint64_t{0} : (uint64_t{1} << validBits) - 1;

    VkQueryPoolCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = kQueryCount;
    if (vkCreateQueryPool(device, &info, nullptr, &queryPool) != VK_SUCCESS)
        queryPool = VK_NULL_HANDLE;
}

void GpuTimer::destroy() {
    if (queryPool)
        vkDestroyQueryPool(device, queryPool, nullptr);
    queryPool = VK_NULL_HANDLE;
    written = false;
}

void GpuTimer::begin(VkCommandBuffer commands) {
    written = false;
    if (!queryPool)
        return;
    vkCmdResetQueryPool(commands, queryPool, 0, kQueryCount);
    vkCmdWriteTimestamp(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, queryPool, 0);
    written = true;
}

void GpuTimer::mark(VkCommandBuffer commands, uint32_t pass) {
    // Passes 0 to 5 write queries 1 to 6; larger pass numbers, and frames where begin wrote
    // nothing, are ignored.
    if (written && pass < kQueryCount - 1)
        vkCmdWriteTimestamp(commands, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, queryPool, pass + 1);
}

void GpuTimer::collect() {
    if (!written)
        return;
    written = false;
    uint64_t timestamps[kQueryCount] = {};
    // Without a wait flag this returns VK_NOT_READY when any result is missing, and the times then
    // keep their last values.
    if (vkGetQueryPoolResults(device, queryPool, 0, kQueryCount, sizeof(timestamps), timestamps,
                              sizeof(uint64_t), VK_QUERY_RESULT_64_BIT) != VK_SUCCESS)
        return;
    store(timestamps);
}

void GpuTimer::store(const uint64_t (&t)[kQueryCount]) {
    auto ms = [&](int later, int earlier) {
        return timestampMilliseconds(t[later], t[earlier], timestampMask, tickPeriod);
    };
    // The total spans timestamps 0 to 6, and each pass time is the difference between its mark and
    // the one before it.
    total = ms(6, 0);
    shadow = ms(1, 0);
    lampShadow = ms(2, 1);
    gbuffer = ms(3, 2);
    lighting = ms(4, 3);
    forward = ms(5, 4);
    composite = ms(6, 5);
    valid = true;
}

} // namespace Renderer
