#pragma once

#include "Game/Script/value.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Game::Script {

// One routine call of a task. Its locals are the task's locals from `base`, `localCount` of them.
struct Frame {
    uint32_t routine = 0;
    uint32_t pc = 0; // index of the next instruction
    uint32_t base = 0;
    uint32_t localCount = 0;
};

// One running script handler.
struct Task {
    uint32_t program = 0;
    std::string name; // entity:script
    std::vector<Frame> frames;
    std::vector<Value> locals; // every frame's locals, the innermost frame's last
    std::vector<Value> stack;
    double wakeTime = 0.0;
    bool stopped = false;
};

// A run-time error: it stops the task that met it.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Game::Script
