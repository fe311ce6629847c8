// Frame time of a small UI scene against a frame that only clears the window, at 640x360, in wall
// time (the GPU work happens on the driver's threads). Window opening and the first frames stay
// outside the timing. Needs a display; run under a virtual one on machines without, started with
// -noreset: a server that resets when its last client leaves refuses some of the windows this program
// opens one after another.
#include "Game/Startup/test_pattern.h"
#include "Renderer/pass_utils.h"
#include "Renderer/vulkan_renderer.h"

#include "side_by_side.h"
#include "smoke_run.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

namespace {

constexpr const char* kNoWindow = "no Vulkan window (is the X server started with -noreset?)";

// Frames drawn before the timing starts: the first frames build pipelines' state and fault in memory.
constexpr int kWarmUpFrames = 10;

// Keeps the software driver loaded between the renderer's instances.
const bool driverPinned = [] { return dlopen("libvulkan_lvp.so", RTLD_LAZY | RTLD_NODELETE) != nullptr; }();

// An X server that resets when its last client leaves refuses connections for a moment: a window
// that does not open is tried again up to ten times, 100 ms apart, before the repetition is skipped.
// Besides keeping the figures whole, this keeps a moment's refusal from skipping a case's first
// repetition, which Google Benchmark 1.7.1 does not survive (it crashes computing the case's
// statistics when the first of several repetitions is the skipped one).
constexpr int kOpenAttempts = 10;

void pauseBeforeAnotherAttempt() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// A device or renderer whose window opened, or null when every attempt failed.
template <class Device, class Open> std::unique_ptr<Device> openWithRetries(Open open) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (attempt > 0)
            pauseBeforeAnotherAttempt();
        auto device = std::make_unique<Device>();
        if (open(*device))
            return device;
    }
    return nullptr;
}

// Runs `attempt` (which opens a window, works and closes it) until it succeeds, and takes the
// successful attempt's wall time as the iteration's: a refused window costs the figure nothing.
template <class Attempt> bool timeSuccessfulAttempt(benchmark::State& state, Attempt attempt) {
    for (int i = 0; i < kOpenAttempts; ++i) {
        if (i > 0)
            pauseBeforeAnotherAttempt();
        const auto start = std::chrono::steady_clock::now();
        if (attempt()) {
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            return true;
        }
    }
    return false;
}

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
    const auto opened = openWithRetries<Renderer::VulkanDevice>(
        [](Renderer::VulkanDevice& gpu) { return gpu.open(windowConfig()); });
    if (!opened) {
        Bench::skipRepetition(state, kNoWindow);
        return;
    }
    Renderer::VulkanDevice& gpu = *opened;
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
    auto clearFrame = [&] {
        if (!gpu.acquire())
            return;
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
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        clearFrame();
    for (auto _ : state)
        clearFrame();
    gpu.waitIdle();
    for (VkFramebuffer framebuffer : framebuffers)
        vkDestroyFramebuffer(gpu.device, framebuffer, nullptr);
    vkDestroyRenderPass(gpu.device, pass, nullptr);
    gpu.close();
}
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->MinTime(Bench::fixedMinTime(3.0))->UseRealTime();

// Start-up costs: the window and device alone, and the whole renderer up to its first presented
// frame (its shadow maps, pipelines and targets included).
void BM_OpenWindowAndDevice(benchmark::State& state) {
    bool opened = true;
    for (auto _ : state) {
        if (!opened)
            continue; // the loop runs out before the repetition is skipped: see Bench::skipRepetition
        opened = timeSuccessfulAttempt(state, [] {
            Renderer::VulkanDevice gpu;
            if (!gpu.open(windowConfig()))
                return false;
            gpu.waitIdle();
            gpu.close();
            return true;
        });
    }
    if (!opened)
        state.SkipWithError(kNoWindow);
}
BENCHMARK(BM_OpenWindowAndDevice)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Bench::fixedIterations(5))
    ->UseManualTime();

void BM_RendererToFirstFrame(benchmark::State& state) {
    bool opened = true;
    for (auto _ : state) {
        if (!opened)
            continue; // as above
        opened = timeSuccessfulAttempt(state, [] {
            Renderer::VulkanRenderer renderer;
            if (!renderer.init(windowConfig()))
                return false;
            renderer.beginFrame();
            renderer.render(renderer.scene(), {});
            renderer.endFrame();
            renderer.shutdown();
            return true;
        });
    }
    if (!opened)
        state.SkipWithError(kNoWindow);
}
BENCHMARK(BM_RendererToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Bench::fixedIterations(5))
    ->UseManualTime();

// The whole frame sequence with the automated runs' picture: a coloured quad, a translucent quad and
// a line of text over the lit image.
void BM_TestPictureFrame(benchmark::State& state) {
    const auto opened = openWithRetries<Renderer::VulkanRenderer>(
        [](Renderer::VulkanRenderer& renderer) { return renderer.init(windowConfig()); });
    if (!opened) {
        Bench::skipRepetition(state, kNoWindow);
        return;
    }
    Renderer::VulkanRenderer& renderer = *opened;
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
    auto frame = [&] {
        renderer.beginFrame();
        renderer.render(renderer.scene(), quads);
        renderer.endFrame();
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    // The mean GPU time of each pass over the timed frames, in milliseconds.
    double shadow = 0, lampShadow = 0, gbuffer = 0, lighting = 0, forward = 0, composite = 0;
    int measured = 0;
    for (auto _ : state) {
        frame();
        const Renderer::RendererStats& stats = renderer.stats;
        if (!stats.gpuValid)
            continue;
        shadow += stats.gpuShadow;
        lampShadow += stats.gpuLampShadow;
        gbuffer += stats.gpuGBuffer;
        lighting += stats.gpuLighting;
        forward += stats.gpuForward;
        composite += stats.gpuComposite;
        ++measured;
    }
    const double frames = std::max(measured, 1);
    state.counters["gpuShadow"] = shadow / frames;
    state.counters["gpuLampShadow"] = lampShadow / frames;
    state.counters["gpuGBuffer"] = gbuffer / frames;
    state.counters["gpuLighting"] = lighting / frames;
    state.counters["gpuForward"] = forward / frames;
    state.counters["gpuComposite"] = composite / frames;
    renderer.shutdown();
}
BENCHMARK(BM_TestPictureFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(Bench::fixedMinTime(3.0))
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // A connection the X server drops while it resets fails the window's opening instead of ending the
    // program on a write to the closed socket.
    std::signal(SIGPIPE, SIG_IGN);
    return Bench::runSideBySide(
        argc, argv,
        // The driver draws and presents on threads of its own, which the CPU clock of the benchmark's
        // thread does not see: wall time only.
        {{"BM_TestPictureFrame", "BM_ClearOnlyFrame", false},
         {"BM_RendererToFirstFrame", "BM_OpenWindowAndDevice", false}},
        "Opens a window for every case and repetition: needs an X server started with -noreset,\n"
        "e.g. xvfb-run -a -s \"-noreset -screen 0 1280x1024x24\" frame_bench");
}
