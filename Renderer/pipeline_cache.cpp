/*
 * Opens a Vulkan pipeline cache seeded from a checked file, and later writes it back through the
 * file helpers when its data has changed. open() must come first. save() compares against
 * m_loaded, the bytes the file last held.
 */
#include "Renderer/pipeline_cache.h"

#include "Renderer/pipeline_cache_file.h"

#include <iostream>

namespace Renderer {

void PipelineCache::open(VkPhysicalDevice physicalDevice, VkDevice device, const std::string& path) {
    m_device = device;
    m_path = path;
    if (!m_path.empty()) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(physicalDevice, &properties);
        PipelineCacheRead read = readPipelineCacheFile(m_path, pipelineCacheIdentity(properties));
        if (!read.problem.empty())
            std::cerr << "[Vulkan] pipeline cache " << m_path << " ignored: " << read.problem << "\n";
        // A missing file gives neither a problem nor data, so nothing is logged and the file
        // counts as unusable until the first save.
        m_fileUsable = read.problem.empty() && !read.data.empty();
        m_loaded = std::move(read.data);
    }

    VkPipelineCacheCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO;
    info.initialDataSize = m_loaded.size();
    info.pInitialData = m_loaded.empty() ? nullptr : m_loaded.data();
    if (vkCreatePipelineCache(device, &info, nullptr, &m_cache) != VK_SUCCESS && !m_loaded.empty()) {
        // The driver refused the data after all: start empty.
        std::cerr << "[Vulkan] pipeline cache " << m_path << " ignored: refused by the driver\n";
        m_loaded.clear();
        m_fileUsable = false;
        info.initialDataSize = 0;
        info.pInitialData = nullptr;
        // If even an empty cache fails, the handle stays null and builds run without a cache.
        if (vkCreatePipelineCache(device, &info, nullptr, &m_cache) != VK_SUCCESS)
            m_cache = VK_NULL_HANDLE;
    }
}

void PipelineCache::save() {
    if (!m_cache || m_path.empty())
        return;
    size_t size = 0;
    // The first call gives the size and the second the bytes; data over the file limit is never
    // written.
    if (vkGetPipelineCacheData(m_device, m_cache, &size, nullptr) != VK_SUCCESS || size == 0 ||
        size > kPipelineCacheFileLimit)
        return;
    std::vector<uint8_t> data(size);
    if (vkGetPipelineCacheData(m_device, m_cache, &size, data.data()) != VK_SUCCESS)
        return;
    // The second call may report fewer bytes than the first. Identical data already in a usable
    // file is not written again.
    data.resize(size);
    if (m_fileUsable && data == m_loaded)
        return;
    if (writePipelineCacheFile(m_path, data)) {
        m_loaded = std::move(data);
        m_fileUsable = true;
    } else {
        std::cerr << "[Vulkan] could not write the pipeline cache " << m_path << "\n";
    }
}

// Assigning a default object resets every field, so open() can run again afterwards.
void PipelineCache::destroy() {
    if (m_cache)
        vkDestroyPipelineCache(m_device, m_cache, nullptr);
    *this = PipelineCache{};
}

} // namespace Renderer
