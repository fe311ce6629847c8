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
class PipelineBuilds {
public:
    PipelineBuilds() = default;
    PipelineBuilds(const PipelineBuilds&) = delete;
    PipelineBuilds& operator=(const PipelineBuilds&) = delete;
    ~PipelineBuilds() { wait(); }

    // Starts building the description's pipeline into `out`. The render pass and layout it names, and
    // `out` itself, must stay until wait() returns.
    void start(VkDevice device, const PipelineDesc& desc, VkPipeline& out);
    // Returns once every build started so far has finished.
    void wait();
    bool pending() const { return !m_workers.empty(); }

private:
    std::vector<std::thread> m_workers;
};

} // namespace Renderer
