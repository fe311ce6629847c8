/*
 * Starts the engine as a child process with a given environment and log, polls the log until a
 * caller's predicate agrees or a limit passes, then interrupts it and, if that fails, kills it.
 * The other helpers build the environment strings the engine reads (test clock, capture frames,
 * held frames) and drive its window through xdotool. HeldFrames is meant to be driven from the
 * run's ready callback. Each release call with the current log runs the send of every frame the
 * engine reports waiting on, then writes that frame's release file.
 */
#include "tests/support/engine_window_run.h"

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// Reaps the child without blocking every 20 ms and returns true only once it has been reaped. Both
// the deadline and a yes from poll return false, and in that case status is not set.
bool waitForExit(pid_t pid, int& status, std::chrono::seconds limit, const std::function<bool()>& poll) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        if (poll())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

std::vector<std::string> engineRunEnvironment(const std::string& home) {
    return {"APPDATA=" + home + "appdata",
            "HOME=" + home + "home",
            "USERPROFILE=" + home + "home",
            "LD_PRELOAD=libvulkan_lvp.so",
            "ASAN_OPTIONS=verify_asan_link_order=0",
            "ALSOFT_DRIVERS=null",
            std::string("TAVOMIRE_TEST_STEP=") + kTestStepText};
}

std::vector<std::string> engineRunEnvironment(const std::string& home, long frames) {
    std::vector<std::string> environment = engineRunEnvironment(home);
    environment.push_back("TAVOMIRE_TEST_FRAMES=" + std::to_string(frames));
    return environment;
}

std::array<uint32_t, 4> wholePicture(const ScreenCapture& capture) {
    return {0, 0, capture.width, capture.height};
}

bool EngineWindowRun::exitedWithZero() const {
    return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

EngineWindowRun runEngineInWindow(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment, const std::string& logPath,
                                  const std::function<bool(const std::string& log)>& ready,
                                  std::chrono::seconds limit) {
    EngineWindowRun run;
    // argv points into the callers' strings. The child gets its own copy of this memory, so the
    // pointers stay valid up to execv.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    // When fork fails, the result has exited false and an empty output.
    if (pid < 0)
        return run;
    if (pid == 0) {
        // putenv keeps the given pointer rather than copying it. The child's copy of these strings
        // lives until execv replaces the process image.
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        // Standard output and error both go to the log file. If the redirection fails or execv
        // returns, the child leaves with 127 through _exit, which runs no atexit handlers.
        if (!std::freopen(logPath.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }

    auto nextCheck = std::chrono::steady_clock::now();
    // waitForExit polls every 20 ms, but this lambda reads the log and asks ready at most once per
    // 50 ms.
    run.exited = waitForExit(pid, run.status, limit, [&] {
        if (std::chrono::steady_clock::now() < nextCheck)
            return false;
        nextCheck = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        return ready(readText(logPath));
    });
    if (!run.exited) {
        // SIGINT asks for an orderly quit. Only after a further minute does SIGKILL follow, with a
        // blocking waitpid that reaps the child; exited then stays false.
        kill(pid, SIGINT);
        run.exited = waitForExit(pid, run.status, std::chrono::seconds(60), [] { return false; });
        if (!run.exited) {
            kill(pid, SIGKILL);
            waitpid(pid, &run.status, 0);
        }
    }
    // The log is read after the child has ended, so output holds everything it wrote.
    run.output = readText(logPath);
    return run;
}

long frameAt(double seconds) {
    // A quotient up to 1e-6 above a whole number rounds down to it, and the result is at least 1.
    // Examples: frameAt(0.05) = ceil(1.5000015) = 2, and frameAt(0) = 1.
    return std::max(1L, static_cast<long>(std::ceil(seconds / kTestStep - 1e-6)));
}

std::vector<std::string> testClock(long frames) {
    return {std::string("TAVOMIRE_TEST_STEP=") + kTestStepText,
            "TAVOMIRE_TEST_FRAMES=" + std::to_string(frames)};
}

std::string FrameCaptures::environment() const {
    std::string text = "TAVOMIRE_CAPTURE=";
    for (size_t i = 0; i < frames.size(); ++i)
        text += (i ? "," : "") + std::to_string(frames[i]);
    return text + ":" + prefix;
}

ScreenCapture FrameCaptures::read(long frame) const {
    return readPpm(prefix + std::to_string(frame) + ".ppm");
}

std::string HeldFrames::environment() const {
    std::string text = "TAVOMIRE_TEST_WAIT=";
    for (size_t i = 0; i < m_sends.size(); ++i)
        text += (i ? "," : "") + std::to_string(m_sends[i].frame);
    return text + ":" + m_prefix;
}

void HeldFrames::release(const std::string& log) {
    for (Send& held : m_sends) {
        const std::string path = m_prefix + std::to_string(held.frame);
        // A frame qualifies only when the log holds the exact line "main: frame N waits for
        // <prefix>N" with its newline. Frames already released are skipped, so calling release on
        // every poll is harmless.
        if (held.released || log.find("main: frame " + std::to_string(held.frame) + " waits for " + path +
                                      "\n") == std::string::npos)
            continue;
        // The input is sent before the release file exists, so it arrives while the engine is
        // still held on that frame.
        held.ok = held.send();
        held.released = true;
        // The temporary stream is created, written and closed within this statement, so the file
        // is complete once it ends.
        std::ofstream(path) << "go\n";
    }
}

void HeldFrames::releaseRest() {
    for (Send& held : m_sends)
        if (!held.released) {
            held.released = true;
            std::ofstream(m_prefix + std::to_string(held.frame)) << "go\n";
        }
}

bool HeldFrames::allSent() const {
    // Also true when no frame was registered.
    return std::all_of(m_sends.begin(), m_sends.end(), [](const Send& s) { return s.released && s.ok; });
}

bool pressKeys(const std::vector<std::string>& keys, const char* action) {
    std::vector<std::string> arguments{"search",      "--onlyvisible", "--name", "^Tavomire$",
                                       "windowfocus", "--sync",        action};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    // xdotool finds the window whose name is exactly "Tavomire", focuses it and waits for the
    // focus, then applies the action to the keys. Success means exit code 0.
    return runProcess("/usr/bin/xdotool", arguments).exitCode == 0;
}

bool engineWindowGeometry(uint32_t geometry[4]) {
    const auto found = runProcess("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Tavomire$",
                                                       "getwindowgeometry", "--shell"});
    unsigned x = 0, y = 0, w = 0, h = 0;
    // Parsing starts at the "X=" line of xdotool's --shell output and needs X, Y, WIDTH and HEIGHT
    // in that order, one per line.
    const size_t at = found.out.find("X=");
    if (found.exitCode != 0 || at == std::string::npos ||
        std::sscanf(found.out.c_str() + at, "X=%u\nY=%u\nWIDTH=%u\nHEIGHT=%u", &x, &y, &w, &h) != 4)
        return false;
    geometry[0] = x, geometry[1] = y, geometry[2] = w, geometry[3] = h;
    // A zero width or height gives false even though the geometry was already written.
    return w > 0 && h > 0;
}

} // namespace TestSupport
