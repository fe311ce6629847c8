/*
 * Tests three device choices as tables of cases: the surface format, the swapchain image count,
 * and the GPU to use. The first two depend only on the reported values. pickGpuIndex also writes
 * one log line for each device it looks at, so the log shows where its walk stops.
 */
#include "Renderer/vulkan_device.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Renderer::GpuCandidate;

TEST(SurfaceFormat, PrefersPlainEightBitFormatsInReportedOrder) {
    struct Case {
        std::vector<VkFormat> reported;
        VkFormat chosen;
    };
    const Case cases[] = {
        {{VK_FORMAT_B8G8R8A8_SRGB}, VK_FORMAT_B8G8R8A8_SRGB},
        {{VK_FORMAT_B8G8R8A8_SRGB, VK_FORMAT_B8G8R8A8_UNORM}, VK_FORMAT_B8G8R8A8_UNORM},
        {{VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_B8G8R8A8_UNORM}, VK_FORMAT_R8G8B8A8_UNORM},
        {{VK_FORMAT_A2B10G10R10_UNORM_PACK32, VK_FORMAT_R16G16B16A16_SFLOAT},
         VK_FORMAT_A2B10G10R10_UNORM_PACK32},
        {{}, VK_FORMAT_B8G8R8A8_UNORM},
    };
    // A plain 8-bit UNORM format is picked in reported order, even when it comes after an sRGB
    // one; with none reported, the first reported format wins, and with an empty list the result
    // is B8G8R8A8_UNORM.
    for (const Case& c : cases) {
        std::vector<VkSurfaceFormatKHR> formats;
        for (VkFormat f : c.reported)
            formats.push_back({f, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT});
        VkSurfaceFormatKHR chosen = Renderer::chooseSurfaceFormat(formats);
        EXPECT_EQ(chosen.format, c.chosen) << "first reported " << (c.reported.empty() ? 0 : c.reported[0]);
        // The colour space is SRGB_NONLINEAR even though every format was reported with extended
        // linear.
        EXPECT_EQ(chosen.colorSpace, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR);
    }
}

TEST(SurfaceImageCount, AtLeastThreeWithinTheMaximum) {
    struct Case {
        uint32_t min, max, count;
    };
    // The count is at least 3 and at least the minimum, capped by a non-zero maximum; a maximum of
    // 0 sets no cap, so 2..0 gives 3 and 4..0 gives 4.
    for (const Case& c : {Case{2, 2, 2}, Case{2, 0, 3}, Case{1, 8, 3}, Case{4, 0, 4}, Case{3, 3, 3}})
        EXPECT_EQ(Renderer::chooseImageCount(c.min, c.max), c.count) << c.min << ".." << c.max;
}

TEST(GpuChoice, PreferredVendorWinsAndStopsTheWalk) {
    struct Case {
        const char* name;
        std::vector<GpuCandidate> gpus;
        std::optional<size_t> chosen;
        const char* log;
    };
    // Each candidate holds a vendor id, a name and an optional value that is empty for a device
    // without graphics; the log prints vendor ids in decimal, so 0x10DE appears as 4318.
    const Case cases[] = {
        {"second is preferred",
         {{0x8086, "A", 0}, {0x10DE, "B", 1}, {0x1002, "C", 0}},
         1,
         "[Vulkan] device vendor=32902 name=A\n[Vulkan] device vendor=4318 name=B\n"},
        {"preferred vendor without graphics is passed over",
         {{0x10DE, "B", std::nullopt}, {0x10005, "llvmpipe", 0}},
         1,
         "[Vulkan] device vendor=4318 name=B\n[Vulkan] device vendor=65541 name=llvmpipe\n"},
        {"first with graphics",
         {{0x1002, "C", std::nullopt}, {0x1002, "D", 2}},
         1,
         "[Vulkan] device vendor=4098 name=C\n[Vulkan] device vendor=4098 name=D\n"},
        {"no graphics at all",
         {{0x1002, "C", std::nullopt}},
         std::nullopt,
         "[Vulkan] device vendor=4098 name=C\n"},
        {"no devices", {}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::ostringstream log;
        // In the first case the log stops at B, because the preferred vendor with graphics ends
        // the walk. Without such a device the first device with graphics is chosen, and when no
        // device has graphics the result is empty.
        EXPECT_EQ(Renderer::pickGpuIndex(c.gpus, log), c.chosen) << c.name;
        EXPECT_EQ(log.str(), c.log) << c.name;
    }
}

} // namespace
