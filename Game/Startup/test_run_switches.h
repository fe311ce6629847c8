#pragma once

#include <optional>
#include <string>
#include <vector>

// The switches of automated runs, all read from the environment in one place:
//   TAVOMIRE_TEST_FRAMES=<n>                      the loop ends after frame n.
//   TAVOMIRE_TEST_STEP=<seconds>                  every frame advances the game by exactly that step,
//                                                 whatever the wall time (the performance overlay
//                                                 still measures wall time).
//   TAVOMIRE_CAPTURE=<frame>[,<frame>...]:<prefix>  the picture presented at each of those frames is
//                                                 written to "<prefix><frame>.ppm" (binary PPM) and
//                                                 "main: frame N captured to PATH" is logged.
//   TAVOMIRE_TEST_WAIT=<frame>[,<frame>...]:<prefix>  before each of those frames the program logs
//                                                 "main: frame N waits for PATH" and holds, game
//                                                 clock and input included, until "<prefix><frame>"
//                                                 exists; input sent meanwhile reaches that frame.
// Frames count from 1. Unset switches change nothing.
namespace Game {

struct TestRunSwitches {
    long frameLimit = 0; // 0: no limit
    std::optional<float> step;
    std::vector<long> captureFrames; // ascending, no repeats
    std::string capturePrefix;
    std::vector<long> waitFrames; // ascending, no repeats
    std::string waitPrefix;

    bool captures(long frame) const;
    bool waitsAt(long frame) const;
    std::string capturePath(long frame) const { return capturePrefix + std::to_string(frame) + ".ppm"; }
    std::string waitPath(long frame) const { return waitPrefix + std::to_string(frame); }
};

// The switches from the given texts (null: unset); on a malformed one, the message that names it.
struct ParsedTestRunSwitches {
    TestRunSwitches switches;
    std::optional<std::string> error;
};
ParsedTestRunSwitches parseTestRunSwitches(const char* frames, const char* step, const char* capture,
                                           const char* wait);

// The same from the process environment.
ParsedTestRunSwitches testRunSwitchesFromEnvironment();

} // namespace Game
