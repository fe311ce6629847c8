#include "tests/support/private_display.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
// Only a guard against a server that never comes up; it is normally ready within a second.
constexpr int kStartLimitMs = 120'000;

} // namespace

bool PrivateDisplay::start(std::string& error, bool resetting) {
    if (m_pid > 0)
        return true;
    if (::access(kXvfb, X_OK) != 0) {
        error = std::string(kXvfb) + " is not installed";
        return false;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        error = "pipe failed";
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(ready[0]);
        close(ready[1]);
        error = "fork failed";
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(ready[0]);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        // -displayfd: the server picks a free display number and writes it to the pipe once it
        // takes connections. -noreset (unless a resetting server is asked for): it does not reset
        // when its last client leaves.
        const std::string fd = std::to_string(ready[1]);
        if (resetting)
            execl(kXvfb, "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                  static_cast<char*>(nullptr));
        else
            execl(kXvfb, "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
                  "1280x1024x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    m_pid = pid;

    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        const int polled = poll(&wait, 1, kStartLimitMs);
        if (polled < 0 && errno == EINTR)
            continue;
        char buffer[32];
        const ssize_t n = polled > 0 ? read(ready[0], buffer, sizeof buffer) : 0;
        if (n <= 0)
            break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(ready[0]);
    const size_t end = number.find('\n');
    if (end == std::string::npos || end == 0 || number.find_first_not_of("0123456789") < end) {
        error = "Xvfb did not report a display number";
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return false;
    }
    m_name = ":" + number.substr(0, end);
    return true;
}

PrivateDisplay::~PrivateDisplay() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

} // namespace TestSupport
