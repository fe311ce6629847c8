#include "tests/support/engine_window_run.h"

#include "tests/support/temp_dir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {

bool waitForExit(pid_t pid, int& status, std::chrono::seconds limit, const std::function<bool()>& poll) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        if (poll())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

bool EngineWindowRun::exitedWithZero() const {
    return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

EngineWindowRun runEngineInWindow(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment, const std::string& logPath,
                                  const std::function<bool(const std::string& log)>& ready) {
    EngineWindowRun run;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        if (!std::freopen(logPath.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }

    auto nextCheck = std::chrono::steady_clock::now();
    run.exited = waitForExit(pid, run.status, std::chrono::seconds(60), [&] {
        if (std::chrono::steady_clock::now() < nextCheck)
            return false;
        nextCheck = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        return ready(readText(logPath));
    });
    if (!run.exited) {
        kill(pid, SIGINT);
        run.exited = waitForExit(pid, run.status, std::chrono::seconds(60), [] { return false; });
        if (!run.exited) {
            kill(pid, SIGKILL);
            waitpid(pid, &run.status, 0);
        }
    }
    run.output = readText(logPath);
    return run;
}

} // namespace TestSupport
