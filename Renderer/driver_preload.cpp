#include "Renderer/driver_preload.h"

#include <vulkan/vulkan.h>

#include <system_error>

namespace Renderer {

namespace {

void loadDrivers() {
    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
}

} // namespace

DriverPreload::DriverPreload() {
    try {
        m_thread = std::thread(loadDrivers);
    } catch (const std::system_error&) {
        // No thread to spare: the device loads them when it opens.
    }
}

void DriverPreload::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace Renderer
