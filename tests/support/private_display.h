#pragma once

#include <string>
#include <sys/types.h>

namespace TestSupport {

// An X server of the test's own (Xvfb on a free display number, 1280x1024 at 24 bits), so that test
// programs that open windows can run side by side. It ends with the object, or with the process
// that started it.
class PrivateDisplay {
public:
    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay();

    // Starts the server and waits until it takes connections; false with the reason in `error`.
    // `resetting`: the server resets whenever its last client leaves and refuses connections for a
    // moment meanwhile, as an X server started without -noreset does (to show a program survives it).
    bool start(std::string& error, bool resetting = false);
    // ":N" once started.
    const std::string& name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

} // namespace TestSupport
