#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Renderer {

// The device's pipeline cache, seeded from a file of an earlier run and written back when it has
// changed. A file that does not hold this device's data is ignored with a log line and replaced.
class PipelineCache {
public:
    // Creates the cache; an empty path keeps it in memory only.
    void open(VkPhysicalDevice physicalDevice, VkDevice device, const std::string& path);
    VkPipelineCache handle() const { return m_cache; }
    // Writes the cache's data to the file when it differs from what the file held. Every build using
    // the cache must have finished.
    void save();
    void destroy();

private:
    VkDevice m_device = VK_NULL_HANDLE;
    VkPipelineCache m_cache = VK_NULL_HANDLE;
    std::string m_path;
    std::vector<uint8_t> m_loaded; // the driver data the file held, or empty
    bool m_fileUsable = false;     // the file held this device's data
};

} // namespace Renderer
