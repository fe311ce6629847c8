#pragma once

#include <string>
#include <vector>

// STAND-IN for the performance overlay's state.
namespace Game {

struct PerfOverlay {
    bool enabled = false;
    std::vector<std::string> lines;
};

} // namespace Game
