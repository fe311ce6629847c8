/*
 * Per-scene progress: a slot per scene with its completion, grade and four carried items, plus the
 * current and checkpoint scenes.
 */
#pragma once

#include "Game/session_setup.h"

#include <array>
#include <cstdint>
#include <vector>

// STAND-IN for per-scene progress and grades.
namespace Game {

struct SceneSlot {
    bool completed = false;
    int32_t grade = 0;
    std::array<CarriedItem, 4> items;
};

class SceneProgress {
public:
    // Twenty-four slots from the start; -1 in the two scene fields means none.
    std::vector<SceneSlot> slots = std::vector<SceneSlot>(24);
    int32_t currentScene = -1;
    int32_t checkpointScene = -1;
    bool unlockAll = false;
};

} // namespace Game
