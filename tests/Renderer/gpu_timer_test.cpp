/*
 * Checks the GPU timing arithmetic without a device. timestampMilliseconds turns two timestamps, a
 * valid-bit mask and a tick period in nanoseconds into milliseconds. GpuTimer::store splits
 * consecutive stamps into a total and per-pass times. A timer without a query pool records
 * nothing, and vkCheck aborts with the call's name and signed result.
 */
#include "Renderer/gpu_timer.h"
#include "Renderer/gpu_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(GpuTimestamps, MaskedDifferenceInMilliseconds) {
    constexpr uint64_t k40Bits = (uint64_t{1} << 40) - 1;
    struct Case {
        const char* name;
        uint64_t later, earlier, mask;
        float period;
        float ms;
    };
    // For the 40-bit wrap, 0x10 minus (2^40 - 16), masked to 40 bits, leaves 32 ticks: 32 ns or
    // 0.000032 ms. For the 64-bit wrap, 5 minus (2^64 - 5) wraps to 10 ticks, and 10 ticks at 1000
    // ns is 0.01 ms.
    const Case cases[] = {
        {"plain", 3'000'000, 1'000'000, ~uint64_t{0}, 1.0f, 2.0f},
        {"period scales ticks", 1'000, 0, ~uint64_t{0}, 83.333f, 0.083333f},
        {"40-bit counter wrapped between the two", 0x10, k40Bits - 0xF, k40Bits, 1.0f, 0.000032f},
        {"64-bit counter wrapped", 5, ~uint64_t{0} - 4, ~uint64_t{0}, 1000.0f, 0.01f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Renderer::timestampMilliseconds(c.later, c.earlier, c.mask, c.period), c.ms, c.ms * 1e-5)
            << c.name;
}

TEST(GpuTimer, StoresEachPassBetweenNeighbouringTimestamps) {
    Renderer::GpuTimer timer;
    timer.timestampMask = ~uint64_t{0};
    timer.tickPeriod = 1'000'000.0f; // one millisecond a tick
    // The neighbouring differences are 1 to 6 ticks, one per pass in order, and 121 - 100 = 21 is
    // the total.
    const uint64_t stamps[Renderer::GpuTimer::kQueryCount] = {100, 101, 103, 106, 110, 115, 121};
    timer.store(stamps);
    EXPECT_TRUE(timer.valid);
    EXPECT_FLOAT_EQ(timer.total, 21.0f);
    EXPECT_FLOAT_EQ(timer.shadow, 1.0f);
    EXPECT_FLOAT_EQ(timer.lampShadow, 2.0f);
    EXPECT_FLOAT_EQ(timer.gbuffer, 3.0f);
    EXPECT_FLOAT_EQ(timer.lighting, 4.0f);
    EXPECT_FLOAT_EQ(timer.forward, 5.0f);
    EXPECT_FLOAT_EQ(timer.composite, 6.0f);
}

TEST(GpuTimer, WithoutPoolNothingIsWrittenOrCollected) {
    Renderer::GpuTimer timer;
    timer.begin(VK_NULL_HANDLE);
    timer.mark(VK_NULL_HANDLE, 0);
    timer.collect();
    EXPECT_FALSE(timer.written);
    EXPECT_FALSE(timer.valid);
}

using VulkanCheckDeathTest = ::testing::Test;

TEST_F(VulkanCheckDeathTest, FailedCallAbortsWithItsNameAndSignedResult) {
    // A successful result returns without any output.
    Renderer::vkCheck(VK_SUCCESS, "vkQueueSubmit");
    EXPECT_DEATH(Renderer::vkCheck(VK_ERROR_DEVICE_LOST, "vkQueueSubmit"),
                 "^\\[Vulkan\\] vkQueueSubmit failed \\(VkResult -4\\)\n$");
    EXPECT_DEATH(Renderer::vkCheck(VK_ERROR_OUT_OF_DATE_KHR, "vkCreateFramebuffer(composite)"),
                 "vkCreateFramebuffer\\(composite\\) failed \\(VkResult -1000001004\\)");
}

} // namespace
