#pragma once

namespace Game {

// The sprint stamina that the HUD's stamina bar shows: sprinting drains it, and once emptied sprinting
// is refused until it has refilled to 0.4. The five times are the player's stamina tuning; the level
// load builds a full meter from them.
struct StaminaMeter {
    float drainTime = 20.0f;       // seconds for a full meter to empty while sprinting
    float runningRecovery = 80.0f; // seconds to refill an empty meter while moving upright
    float movingRecovery = 54.0f;  // ... while moving crouched
    float stillRecovery = 22.0f;   // ... while standing still
    float recoveryPause = 0.0f;    // wait after sprinting before the refill starts
    float level = 1.0f;            // 0..1
    bool ready = true;             // sprinting is allowed
    float pauseLeft = 0.0f;
    bool wasDraining = false;

    // recoveryClass: 0 standing still, 1 moving crouched, 2 moving upright (others: still).
    void update(float dt, bool draining, int recoveryClass);
    // Sprinting is allowed only while the meter is ready and not empty.
    bool allowsSprint() const { return ready && level > 0.0f; }
};

} // namespace Game
