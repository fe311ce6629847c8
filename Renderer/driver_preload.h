#pragma once

#include <thread>

namespace Renderer {

// Loads the Vulkan drivers on a thread of its own. Loading them (a software driver brings a whole
// compiler along) is most of the time the device takes to open; started first thing, it goes on
// while the program reads its tables and finds its displays, and the device opens on libraries
// already loaded. The drivers stay loaded: every later load only finds them.
class DriverPreload {
public:
    DriverPreload();
    ~DriverPreload() { wait(); }
    DriverPreload(const DriverPreload&) = delete;
    DriverPreload& operator=(const DriverPreload&) = delete;

    // Returns once the drivers are loaded; the device must not open before.
    void wait();

private:
    std::thread m_thread;
};

} // namespace Renderer
