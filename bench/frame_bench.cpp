// Frame time of a small UI scene against a frame that only clears the window, at 640x360. Needs a
// display; run under a virtual one on machines without.
#include "Game/test_pattern.h"
#include "Renderer/pass_utils.h"
#include "Renderer/vulkan_renderer.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

namespace {

// Keeps the software driver loaded between the renderer's instances.
const bool driverPinned = [] { return dlopen("libvulkan_lvp.so", RTLD_LAZY | RTLD_NODELETE) != nullptr; }();

Renderer::WindowConfig windowConfig() {
    Renderer::WindowConfig config;
    config.width = 640;
    config.height = 360;
    return config;
}

// One render pass that clears the acquired image and leaves it ready to present.
VkRenderPass createClearPass(const Renderer::VulkanDevice& gpu) {
    Renderer::SingleAttachmentPass desc;
    desc.format = gpu.swapchainFormat;
    desc.present = true;
    return Renderer::createSingleAttachmentPass(gpu.device, desc, "vkCreateRenderPass(bench)");
}

void BM_ClearOnlyFrame(benchmark::State& state) {
    Renderer::VulkanDevice gpu;
    if (!gpu.open(windowConfig())) {
        state.SkipWithError("no Vulkan window");
        return;
    }
    VkRenderPass pass = createClearPass(gpu);
    std::vector<VkFramebuffer> framebuffers;
    for (VkImageView view : gpu.imageViews) {
        VkFramebufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        info.renderPass = pass;
        info.attachmentCount = 1;
        info.pAttachments = &view;
        info.width = gpu.width;
        info.height = gpu.height;
        info.layers = 1;
        VkFramebuffer framebuffer = VK_NULL_HANDLE;
        Renderer::vkCheck(vkCreateFramebuffer(gpu.device, &info, nullptr, &framebuffer),
                          "vkCreateFramebuffer(bench)");
        framebuffers.push_back(framebuffer);
    }
    for (auto _ : state) {
        if (!gpu.acquire())
            continue;
        VkClearValue clear{};
        VkRenderPassBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        begin.renderPass = pass;
        begin.framebuffer = framebuffers[gpu.imageIndex];
        begin.renderArea.extent = {gpu.width, gpu.height};
        begin.clearValueCount = 1;
        begin.pClearValues = &clear;
        vkCmdBeginRenderPass(gpu.frameCommands, &begin, VK_SUBPASS_CONTENTS_INLINE);
        vkCmdEndRenderPass(gpu.frameCommands);
        gpu.submitAndPresent();
    }
    gpu.waitIdle();
    for (VkFramebuffer framebuffer : framebuffers)
        vkDestroyFramebuffer(gpu.device, framebuffer, nullptr);
    vkDestroyRenderPass(gpu.device, pass, nullptr);
    gpu.close();
}
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The whole frame sequence with the automated runs' picture: a coloured quad, a translucent quad and
// a line of text over the lit image.
void BM_TestPictureFrame(benchmark::State& state) {
    Renderer::VulkanRenderer renderer;
    if (!renderer.init(windowConfig())) {
        state.SkipWithError("no Vulkan window");
        return;
    }
    Assets::FontData font;
    font.id = 1;
    font.charMap.assign(256, 0xFFFFFFFFu);
    for (int c = 'A'; c <= 'Z'; ++c) {
        font.charMap[c] = static_cast<uint32_t>(font.glyphs.size());
        Assets::FontGlyph glyph{};
        glyph.advance = 0.03f;
        glyph.uvRight = 1.0f / 16;
        glyph.uvBottom = 1.0f / 16;
        font.glyphs.push_back(glyph);
    }
    Game::TestPattern pattern;
    pattern.fonts.push_back(font);
    pattern.fontImage.setSize(256, 256);
    pattern.fontImage.pixels.assign(256 * 256 * 4, 0xFF);
    std::vector<Renderer::UiQuad> quads;
    pattern.draw(quads);
    for (auto _ : state) {
        renderer.beginFrame();
        renderer.render(renderer.scene(), quads);
        renderer.endFrame();
    }
    // The GPU time of each pass in the last frame, in milliseconds.
    const Renderer::RendererStats& stats = renderer.stats;
    state.counters["gpuShadow"] = stats.gpuShadow;
    state.counters["gpuLampShadow"] = stats.gpuLampShadow;
    state.counters["gpuGBuffer"] = stats.gpuGBuffer;
    state.counters["gpuLighting"] = stats.gpuLighting;
    state.counters["gpuForward"] = stats.gpuForward;
    state.counters["gpuComposite"] = stats.gpuComposite;
    renderer.shutdown();
}
BENCHMARK(BM_TestPictureFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
