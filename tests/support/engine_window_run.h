#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// One run of the engine in a window: it is started with the arguments and the environment entries
// ("NAME=value"), its standard output and error go to `logPath`, and `ready` is asked every 300 ms
// (with the log so far) until it says yes, the engine exits by itself or `limit` has passed. Then
// the engine gets the interrupt, which SDL turns into the window's quit event, and a minute to end.
// A run that needs many seconds of game time takes a longer limit: on a loaded machine frames come
// slower than the game's longest step, and the game's clock falls behind the wall clock.
struct EngineWindowRun {
    bool exited = false; // false: killed after the second minute
    int status = 0;      // as waitpid gives it
    std::string output;  // the whole log

    // Ended by itself with exit code 0.
    bool exitedWithZero() const;
};

// The engine's environment in window runs: its own per-user folders below `home`, the null sound
// driver, and the software Vulkan driver loaded from the start so that the leak checker can tell its
// memory from ours.
std::vector<std::string> engineRunEnvironment(const std::string& home);

EngineWindowRun runEngineInWindow(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment, const std::string& logPath,
                                  const std::function<bool(const std::string& log)>& ready,
                                  std::chrono::seconds limit = std::chrono::seconds(60));

// The engine window's place on the screen as xdotool finds it by its title: x, y, width, height.
bool engineWindowGeometry(uint32_t geometry[4]);

} // namespace TestSupport
