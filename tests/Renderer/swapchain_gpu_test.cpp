/*
 * Tests the Vulkan swapchain fixture and the SDL helpers it uses. The main test opens a device and
 * checks its log lines, then renders 30 frames of a single clear pass. At frame 15 it forces a
 * swapchain rebuild and rebuilds the framebuffers whenever the swapchain generation changes. It
 * also checks that the timer's six stage times add up to its total, and compares a screenshot of
 * the display centre with the clear colour. Other tests check that close resets the fixture and
 * stops SDL's subsystems, that a missing validation layer only logs a message, and how displays
 * are numbered.
 */
#include "Engine/sdl_events.h"
#include "Engine/sdl_video.h"
#include "Renderer/gpu_timer.h"
#include "gpu_fixture.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

using GpuTesting::GpuTest;

// The centre pixel of the display's root window, captured by ImageMagick as a binary PPM.
std::array<int, 3> rootWindowCentre() {
    // Runs ImageMagick's import on the root window and reads its stdout as an 8-bit PPM, so the
    // test sees what actually reached the display.
    TestSupport::ProcessResult shot =
        TestSupport::runProcess("/usr/bin/import", {"-window", "root", "-depth", "8", "ppm:-"});
    EXPECT_EQ(shot.exitCode, 0) << shot.err;
    std::istringstream in(shot.out);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Skips the single whitespace byte after the max value so that tellg lands on the first pixel
    // byte; without it every channel would be shifted by one.
    in.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxValue, 255);
    // Skips the header, then counts three bytes per pixel up to the middle row and column; e.g. a
    // 640 x 480 screen gives (240 * 640 + 320) * 3 = 461760 bytes past the header.
    size_t offset = static_cast<size_t>(in.tellg()) + (size_t(height / 2) * width + width / 2) * 3;
    // A wrong header or a short capture returns -1 for each channel, so the colour checks fail
    // instead of reading past the buffer.
    if (magic != "P6" || offset + 3 > shot.out.size())
        return {-1, -1, -1};
    const auto* p = reinterpret_cast<const unsigned char*>(shot.out.data() + offset);
    return {p[0], p[1], p[2]};
}

TEST_F(GpuTest, PresentsClearedFramesAndSurvivesARecreationAtTheSameSize) {
    std::string log = openDevice();
    ASSERT_TRUE(gpu.device);
    EXPECT_NE(log.find("[Vulkan] device vendor="), std::string::npos) << log;
    EXPECT_NE(log.find("[Vulkan] using "), std::string::npos) << log;
    // The swapchain line must match exactly, including the image count and the format number as
    // logged, and its trailing newline.
    EXPECT_NE(log.find("[Vulkan] swapchain 320x240 images=3 format=44\n"), std::string::npos) << log;

    const std::array<float, 4> clearColour{0.2f, 0.4f, 0.6f, 1.0f};
    VkRenderPass pass =
        GpuTesting::createClearPass(gpu.device, gpu.swapchainFormat, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
    std::vector<VkFramebuffer> framebuffers;
    // ~0u differs from any generation reached here, so the first frame always builds the
    // framebuffers.
    uint32_t builtFor = ~0u;
    Renderer::GpuTimer timer;
    timer.init(gpu);
    ASSERT_TRUE(timer.queryPool) << "timestamps expected on this device";

    for (int frame = 0; frame < 30; ++frame) {
        // Forcing needsRecreate makes the next acquire rebuild the swapchain at the same 320 x 240
        // size, which moves the generation to the 1 checked after the loop.
        if (frame == 15)
            gpu.needsRecreate = true; // as after a suboptimal present
        ASSERT_TRUE(gpu.acquire()) << "frame " << frame;
        // Framebuffers wrap the current swapchain's image views, so after a rebuild they are
        // recreated before indexing them by imageIndex.
        if (builtFor != gpu.generation) {
            for (VkFramebuffer framebuffer : framebuffers)
                vkDestroyFramebuffer(gpu.device, framebuffer, nullptr);
            framebuffers.clear();
            for (VkImageView view : gpu.imageViews)
                framebuffers.push_back(
                    GpuTesting::createFramebuffer(gpu.device, pass, {view}, gpu.width, gpu.height));
            builtFor = gpu.generation;
        }
        VkCommandBuffer commands = gpu.frameCommands;
        timer.begin(commands);
        GpuTesting::beginPass(commands, pass, framebuffers[gpu.imageIndex], gpu.width, gpu.height,
                              clearColour);
        vkCmdEndRenderPass(commands);
        // Marks all six stage points after the pass; the stage times are then expected to sum to
        // the total within 0.01.
        for (uint32_t p = 0; p < 6; ++p)
            timer.mark(commands, p);
        gpu.submitAndPresent();
        timer.collect();
        ASSERT_TRUE(timer.valid) << "frame " << frame;
        EXPECT_GE(timer.total, 0.0f);
        EXPECT_NEAR(timer.shadow + timer.lampShadow + timer.gbuffer + timer.lighting + timer.forward +
                        timer.composite,
                    timer.total, 0.01f);
    }
    EXPECT_EQ(gpu.generation, 1u);
    EXPECT_FALSE(gpu.needsRecreate);
    EXPECT_EQ(gpu.width, 320u);
    EXPECT_EQ(gpu.height, 240u);

    // The window sits centred on the display: its presented clear colour shows in the middle.
    gpu.waitIdle();
    // waitIdle above lets the last present finish before the screenshot.
    std::array<int, 3> centre = rootWindowCentre();
    // The clear colour scaled to 8 bits: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153, with
    // one step of rounding allowed.
    EXPECT_NEAR(centre[0], 51, 1);
    EXPECT_NEAR(centre[1], 102, 1);
    EXPECT_NEAR(centre[2], 153, 1);

    timer.destroy();
    for (VkFramebuffer framebuffer : framebuffers)
        vkDestroyFramebuffer(gpu.device, framebuffer, nullptr);
    vkDestroyRenderPass(gpu.device, pass, nullptr);
}

// close must quit SDL's gamepad and video subsystems even though they were started outside the
// fixture, and must return every field to its default, so that a second open succeeds.
TEST_F(GpuTest, CloseQuitsSdlResetsEveryFieldAndOpensAgain) {
    // Input's gamepad subsystem and a video start of the launcher's display listing, both still held.
    ASSERT_TRUE(Engine::Sdl::initGamepadSubsystem());
    ASSERT_TRUE(Engine::Sdl::initVideoSubsystem());
    openDevice();
    gpu.close();
    EXPECT_FALSE(Engine::Sdl::gamepadSubsystemRunning()) << "closing stops the gamepad subsystem";
    EXPECT_EQ(Engine::Sdl::videoDriver(), "") << "closing stops video, whoever else started it";
    EXPECT_EQ(gpu.device, VK_NULL_HANDLE);
    EXPECT_EQ(gpu.window, nullptr);
    EXPECT_EQ(gpu.swapchainFormat, VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(gpu.maxAnisotropy, 1.0f);
    EXPECT_TRUE(gpu.imageViews.empty());
    openDevice();
    EXPECT_TRUE(gpu.swapchain);
}

} // namespace

namespace {

TEST_F(GpuTest, ValidationWithoutTheLayerInstalledOpensWithoutIt) {
    TestSupport::TempDir noLayers;
    // Overwrites any existing layer path; the variable is unset right after open so that later
    // tests see the normal loader search.
    ASSERT_EQ(setenv("VK_LAYER_PATH", noLayers.str().c_str(), 1), 0); // the loader finds no layer here
    std::string log = openDevice();
    unsetenv("VK_LAYER_PATH");
    const std::string line =
        "[Vulkan] validation requested but VK_LAYER_KHRONOS_validation is not installed\n";
    size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    // A second search starting one past the first match proves the message is logged only once.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "written once";
    EXPECT_TRUE(gpu.swapchain);
}

// Display ids and the primary display start at 1. closestFullscreenMode returns a mode at least as
// large as the request, and nothing when no mode is large enough.
TEST_F(GpuTest, DisplaysAreNumberedFromOne) {
    openDevice();
    std::vector<uint32_t> displays = Engine::Sdl::displayIds();
    ASSERT_FALSE(displays.empty());
    EXPECT_EQ(displays.front(), 1u);
    EXPECT_EQ(Engine::Sdl::primaryDisplay(), 1u);
    std::vector<Engine::Sdl::DisplayMode> modes = Engine::Sdl::fullscreenModes(1);
    ASSERT_FALSE(modes.empty());
    std::optional<Engine::Sdl::DisplayMode> closest = Engine::Sdl::closestFullscreenMode(1, 320, 240, 0.0f);
    ASSERT_TRUE(closest);
    EXPECT_GE(closest->width, 320u);
    EXPECT_GE(closest->height, 240u);
    EXPECT_FALSE(Engine::Sdl::closestFullscreenMode(1, 100000, 100000, 0.0f)) << "no mode that large";
}

} // namespace
