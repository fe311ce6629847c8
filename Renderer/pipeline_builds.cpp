/*
 * Starts each pipeline build on its own thread, or queues it while held. release() launches the
 * queue, and join() waits for every thread.
 */
#include "Renderer/pipeline_builds.h"

#include <system_error>

namespace Renderer {

void PipelineBuilds::start(VkDevice device, const PipelineDesc& desc, VkPipeline& out) {
    if (m_held)
        m_noted.push_back({device, desc, &out});
    else
        launch(device, desc, out);
}

void PipelineBuilds::launch(VkDevice device, const PipelineDesc& desc, VkPipeline& out) {
    // Copied now, so a later useCache() does not reach builds already started.
    const VkPipelineCache cache = m_cache;
    try {
        // If no thread can be created, std::thread throws system_error and the build runs on the
        // caller's thread. `out` is captured by reference and must outlive the worker.
        m_workers.emplace_back(
            [device, desc, cache, &out] { out = createGraphicsPipeline(device, desc, cache); });
    } catch (const std::system_error&) {
        // No thread to spare: the build runs here instead.
        out = createGraphicsPipeline(device, desc, cache);
    }
}

void PipelineBuilds::release() {
    m_held = false;
    std::vector<Noted> noted;
    noted.swap(m_noted);
    for (const Noted& build : noted)
        launch(build.device, build.desc, *build.out);
}

void PipelineBuilds::wait() {
    release();
    join();
}

void PipelineBuilds::stop() {
    m_noted.clear();
    join();
}

void PipelineBuilds::join() {
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
}

} // namespace Renderer
