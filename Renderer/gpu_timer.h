#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>

namespace Renderer {

struct VulkanDevice;

// Milliseconds between two timestamps of a counter with `mask` valid bits, `period` nanoseconds a
// tick; the mask removes a wrap of the counter between the two.
float timestampMilliseconds(uint64_t later, uint64_t earlier, uint64_t mask, float period);

// GPU time of each of the frame's six passes, from seven timestamp queries.
struct GpuTimer {
    static constexpr uint32_t kQueryCount = 7;

    VkDevice device = VK_NULL_HANDLE;
    VkQueryPool queryPool = VK_NULL_HANDLE; // null: timing unavailable
    float tickPeriod = 0.0f;
    uint64_t timestampMask = 0;
    bool written = false;
    bool valid = false;
    float total = 0.0f;
    float shadow = 0.0f;
    float lampShadow = 0.0f;
    float gbuffer = 0.0f;
    float lighting = 0.0f;
    float forward = 0.0f;
    float composite = 0.0f;

    void init(const VulkanDevice& gpu);
    void destroy();
    // Before the first pass: resets the queries and writes timestamp 0.
    void begin(VkCommandBuffer commands);
    // After pass 0 (sun shadow) to 5 (composite).
    void mark(VkCommandBuffer commands, uint32_t pass);
    // After the frame's fence wait: reads the timestamps into the seven times.
    void collect();
    // Turns seven raw timestamps into the seven times.
    void store(const uint64_t (&timestamps)[kQueryCount]);
};

} // namespace Renderer
