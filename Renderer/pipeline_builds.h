#pragma once

#include "Renderer/pipelines.h"

#include <vulkan/vulkan.h>

#include <thread>
#include <vector>

namespace Renderer {

// Graphics pipelines built side by side on worker threads. A software driver spends most of the
// renderer's set-up compiling them, one after another when built in line; a device accepts pipeline
// creation from several threads at once, so the compiles overlap each other and whatever the caller
// does until it first draws. Each build writes only its own handle, which is valid once wait() has
// returned. A failed build ends the program with the same line as createGraphicsPipeline.
//
// Builds may be held: they are then only noted, and begin with release() or wait(), so that
// pipelines not needed yet cost nothing while the program starts.
class PipelineBuilds {
public:
    enum class Start { AtOnce, Held };

    explicit PipelineBuilds(Start start = Start::AtOnce) : m_held(start == Start::Held) {}
    PipelineBuilds(const PipelineBuilds&) = delete;
    PipelineBuilds& operator=(const PipelineBuilds&) = delete;
    ~PipelineBuilds() { stop(); }

    // Builds through this cache from now on (VK_NULL_HANDLE: none). The cache must stay until the
    // builds have finished.
    void useCache(VkPipelineCache cache) { m_cache = cache; }
    // Starts (or, while held, notes) building the description's pipeline into `out`. The render pass
    // and layout it names, and `out` itself, must stay until wait() or stop() returns.
    void start(VkDevice device, const PipelineDesc& desc, VkPipeline& out);
    // Starts the noted builds; later ones start at once.
    void release();
    // Releases the builds, then returns once every one of them has finished.
    void wait();
    // Drops the builds not started yet (their handles stay null) and waits for the others.
    void stop();
    bool pending() const { return !m_workers.empty() || !m_noted.empty(); }
    bool held() const { return m_held; }

private:
    struct Noted {
        VkDevice device;
        PipelineDesc desc;
        VkPipeline* out;
    };
    void launch(VkDevice device, const PipelineDesc& desc, VkPipeline& out);
    void join();

    bool m_held = false;
    VkPipelineCache m_cache = VK_NULL_HANDLE;
    std::vector<Noted> m_noted;
    std::vector<std::thread> m_workers;
};

} // namespace Renderer
