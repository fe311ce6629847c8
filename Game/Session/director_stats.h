#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace Game {

// The director's running tallies of one level and the milestones at which it comments on them:
// executions (X), long safe-zone stays (H), alert episodes (S) and kills (KT). The milestones are
// drawn once per level from the director's generator; the tallies survive checkpoints.
struct DirectorStats {
    // What the session sees each frame.
    struct Input {
        float dt = 0.0f;
        bool inSafeZone = false;
        bool alerted = false;    // a hunter is alerted
        bool cutscene = false;   // a script cut-scene or the intro video runs
        bool speechBusy = false; // a director line is playing or waiting
        bool inArena = false;    // scene 0 only: the player stands in the arena area
    };
    enum Row { RowX = 0, RowH = 1, RowS = 2, RowKT = 3 };
    static constexpr int8_t kNone = -1;
    static constexpr int8_t kAfterHighExecution = -2; // third X milestone: see `update`

    int32_t scene = -1;
    int32_t executions = 0; // X
    int32_t safeStays = 0;  // H
    int32_t alerts = 0;     // S
    int32_t kills = 0;      // KT
    std::array<int8_t, 3> xMilestones{kNone, kNone, kNone};
    std::array<int8_t, 3> ktMilestones{kNone, kNone, kNone};
    std::array<int8_t, 3> hMilestones{kNone, kNone, kNone};
    std::array<int8_t, 5> sMilestones{kNone, kNone, kNone, kNone, kNone};
    std::array<std::array<bool, 6>, 4> reported{}; // rows X, H, S, KT
    bool highExecution = false;                    // an execution above level 3 was counted
    bool executionMilestonePending = false;
    float clock = 0.0f;
    float sDelay = -1.0f;
    bool alertActive = false;
    float calmUntil = -1.0f;
    bool inSafeZone = false;
    bool stayRunning = false;
    float stayStart = 0.0f;

    // Draws the milestones of `scene` for `hunters` hunters and starts from the saved tallies
    // (X, H, S, KT).
    void init(int32_t scene, int32_t hunters, std::mt19937& generator, const std::array<int32_t, 4>& saved);
    // Advances the tallies by one frame; the director line to speak, or -1.
    int32_t update(const Input& input);
    void countExecution(int32_t level);
    void countKill();

    // The tallies in the order X, H, S, KT (the checkpoint's director block).
    std::array<int32_t, 4> tallies() const { return {executions, safeStays, alerts, kills}; }
    // The director line of milestone `index` (0-based) of a row in this scene; -1 when none.
    int32_t lineFor(Row row, int index) const;
};

// The director's draws: a fraction in [0, 1] from the top 11 bits of one output, and a rounded value
// between lo and hi in steps of 1/255.
float directorFraction(std::mt19937& generator);
int32_t directorRandom(std::mt19937& generator, int32_t lo, int32_t hi);

} // namespace Game
