#include "Renderer/pipeline_builds.h"

#include <system_error>

namespace Renderer {

void PipelineBuilds::start(VkDevice device, const PipelineDesc& desc, VkPipeline& out) {
    try {
        m_workers.emplace_back([device, desc, &out] { out = createGraphicsPipeline(device, desc); });
    } catch (const std::system_error&) {
        // No thread to spare: the build runs here instead.
        out = createGraphicsPipeline(device, desc);
    }
}

void PipelineBuilds::wait() {
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
}

} // namespace Renderer
