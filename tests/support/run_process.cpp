/*
 * Runs a program in a forked child with its stdout and stderr on two pipes and its stdin on
 * /dev/null. The parent drains both pipes until end of file, then reaps the child for its exit
 * status. findProgram searches PATH separately and returns the first executable regular file it
 * finds.
 */
#include "tests/support/run_process.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, const std::string& workingDir) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    // If a pipe cannot be made, the result comes back with exitCode -1 and no output.
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        // The environment is changed only in the child, after fork, so the caller's environment
        // stays as it was. An entry without '=' removes that variable.
        for (const auto& e : environment) {
            auto eq = e.find('=');
            if (eq == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // A failed chdir exits with 127, the same code as a failed exec.
        if (!workingDir.empty() && chdir(workingDir.c_str()) != 0)
            _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must close its copies of the write ends. Otherwise read would never see end of
    // file and the loop below would not end.
    close(outPipe[1]);
    close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    // Both pipes are read in one poll loop, so a child that fills one pipe is never left blocked
    // while the parent waits on the other. A read of zero bytes or an error closes that pipe; the
    // loop ends when both pipes are closed.
    while (open > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit gives its status. Death by a signal gives 128 plus the signal number, so
    // SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Without PATH, the search falls back to "/usr/bin:/bin".
    const std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= test lets an element after a trailing colon be visited. Empty elements are then
    // skipped by the end > start check, so "/a::/b" searches only "/a" and "/b".
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / name;
        std::error_code ec;
        if (end > start && std::filesystem::is_regular_file(candidate, ec) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

} // namespace TestSupport
