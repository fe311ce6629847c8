#pragma once

#include "tests/support/screen_capture.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// The test clock: every frame advances the game by kTestStep seconds whatever the wall time, so a
// frame number names the same game moment on any machine.
inline constexpr const char* kTestStepText = "0.0333333";
inline constexpr double kTestStep = 0.0333333;
// The first frame by whose end `seconds` of game time have passed.
long frameAt(double seconds);
// The environment entries of the test clock for a run of `frames` frames.
std::vector<std::string> testClock(long frames);

// One run of the engine in a window: it is started with the arguments and the environment entries
// ("NAME=value"), its standard output and error go to `logPath`, and `ready` is asked every 50 ms
// (with the log so far) until it says yes, the engine exits by itself or `limit` has passed. Then
// the engine gets the interrupt, which SDL turns into the window's quit event, and a minute to end.
// Runs under the test clock (testClock) end by their frame count and leave `ready` to say no; the
// limit only guards against a hang and is generous enough for two slow, busy cores.
struct EngineWindowRun {
    bool exited = false; // false: killed after the second minute
    int status = 0;      // as waitpid gives it
    std::string output;  // the whole log

    // Ended by itself with exit code 0.
    bool exitedWithZero() const;
};

// The engine's environment in window runs: its own per-user folders below `home`, the null sound
// driver, the software Vulkan driver loaded from the start so that the leak checker can tell its
// memory from ours, and the test clock (kTestStep of game time per frame).
std::vector<std::string> engineRunEnvironment(const std::string& home);
// The same for a run that ends after `frames` frames.
std::vector<std::string> engineRunEnvironment(const std::string& home, long frames);

// A capture's whole picture as a window rectangle (x, y, width, height) for the pixel counters.
std::array<uint32_t, 4> wholePicture(const ScreenCapture& capture);

EngineWindowRun runEngineInWindow(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment, const std::string& logPath,
                                  const std::function<bool(const std::string& log)>& ready,
                                  std::chrono::seconds limit = std::chrono::seconds(600));

// Frames at which the engine writes the picture it presents (TAVOMIRE_CAPTURE), below `prefix`.
struct FrameCaptures {
    std::string prefix;
    std::vector<long> frames;

    std::string environment() const;
    // The picture of a frame as the engine wrote it (`error` set when it did not).
    ScreenCapture read(long frame) const;
};

// Input the test sends at frames the engine holds on until it has been sent (TAVOMIRE_TEST_WAIT):
// whatever `send` does (xdotool) reaches the engine in that frame, however slowly it runs.
class HeldFrames {
public:
    explicit HeldFrames(std::string prefix) : m_prefix(std::move(prefix)) {}
    void at(long frame, std::function<bool()> send) { m_sends.push_back({frame, std::move(send), false}); }
    std::string environment() const;
    // Sends the input of every frame the log shows held and releases that frame.
    void release(const std::string& log);
    // Lets every frame not yet released go on without its input, for a test that has seen what it
    // waited for and ends the run before the last held frame.
    void releaseRest();
    // Every frame was released and each send said yes.
    bool allSent() const;

private:
    struct Send {
        long frame;
        std::function<bool()> send;
        bool released;
        bool ok = false;
    };
    std::string m_prefix;
    std::vector<Send> m_sends;
};

// Presses keys (xdotool names) in the engine's window after giving it the keyboard focus.
bool pressKeys(const std::vector<std::string>& keys, const char* action = "key");

// The engine window's place on the screen as xdotool finds it by its title: x, y, width, height.
bool engineWindowGeometry(uint32_t geometry[4]);

} // namespace TestSupport
