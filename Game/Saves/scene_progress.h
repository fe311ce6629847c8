#pragma once

#include "Game/Saves/session_start.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Per-scene progress of the 20 story scenes (indexes 0 to 19) and the 4 bonus scenes (20 to 23),
// and the grade of a finished scene.
namespace Game {

constexpr int32_t SceneCount = 24;
constexpr int32_t StorySceneCount = 20;

// Level counters the session fills while a level runs.
struct SceneStats {
    std::array<int32_t, 6> counters{}; // 0 play time in ms, 1-2 event counts, 3 score, 4-5 target counts
};

struct SceneResult {
    std::array<int32_t, 6> counters{};
    int32_t scene = -1;
    bool difficulty = false;
    int32_t grade = 0;
    bool inTime = false;
};

// Time limit of a scene in seconds; 0 for an index outside 0 to 23.
int32_t sceneTimeLimit(int32_t scene);
SceneResult sceneResult(const SceneStats& stats, int32_t scene, bool difficulty);

class SceneProgress {
public:
    struct Slot {
        bool completed = false;
        int32_t grade = 0;
        std::array<CarriedItem, 4> items;
        bool itemsStored = false;
    };

    void recordResult(int32_t scene, int32_t grade);
    void storeItems(int32_t scene, const std::array<CarriedItem, 4>& items);
    std::optional<std::array<CarriedItem, 4>> carriedItems(int32_t scene) const;
    bool sceneOpen(int32_t scene) const;
    bool pageOpen(int32_t page) const;
    int32_t gradeTotal() const;
    void reset();
    int32_t resumeScene() const;
    int32_t nextScene() const;

    std::vector<Slot> slots = std::vector<Slot>(SceneCount);
    int32_t currentScene = -1;
    int32_t checkpointScene = -1; // -2 after a reset
    bool unlockAll = false;

private:
    bool completed(int32_t scene) const;
    bool groupAbove2(int32_t first, int32_t count) const;
};

} // namespace Game
