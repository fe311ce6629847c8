#pragma once

#include <cstdint>
#include <vector>

namespace Game {

// The player's own body sounds: a heartbeat whose pace follows the sprint stamina and whose loudness
// follows the health, louder for a while after an urgent moment, and breathing while the stamina is
// low. The session feeds it every frame and plays what it returns.
struct PlayerSfxCue {
    struct Input {
        float time = 0.0f;    // milliseconds
        float health = 1.0f;  // 0..1
        float stamina = 1.0f; // 1 = full
        bool urgent = false;  // an execution target exists
        bool silent = false;  // the player is dead: nothing plays and nothing changes
    };
    struct Sound {
        int32_t sample = -1;
        int32_t volume = 0;  // may exceed 127
        float range = 0.0f;  // metres
        float height = 0.0f; // metres above the player's feet
        float pitch = 1.0f;

        bool operator==(const Sound&) const = default;
    };

    static constexpr int32_t kHeartbeatSample = 304;

    bool heartbeatPhase = false;
    float lastBeat = 0.0f; // seconds
    bool urgentFlag = false;
    float boost = 0.0f;
    bool breathToggle = false;
    float nextBreath = 0.0f; // seconds

    // The heartbeat first, then a breath; zero, one or two sounds.
    std::vector<Sound> update(const Input& input);
    void reset() { *this = PlayerSfxCue{}; }
};

// Rounds to the nearest integer, halves away from zero; 0 for a value that is not finite, and values
// beyond 32 bits clamp.
int32_t roundHalfAway(double value);

} // namespace Game
