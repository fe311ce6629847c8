/*
 * Advances sprint stamina by one frame: sprinting drains it, the end of a sprint starts the
 * recovery pause, and after the pause it refills at the rate for the posture.
 */
#include "Game/FrontEnd/stamina_meter.h"

#include <algorithm>

namespace Game {

namespace {

constexpr float kShortestTime = 0.01f;
constexpr float kEmpty = 0.01f;
constexpr float kReadyAgain = 0.4f;

} // namespace

void StaminaMeter::update(float dt, bool draining, int recoveryClass) {
    if (draining && ready && level > 0.0f) {
        wasDraining = true;
        // Example: drainTime 20 and dt 0.5 take 0.025. Below 0.01 the meter counts as empty and
        // refuses sprinting until it refills to 0.4.
        level -= dt / std::max(kShortestTime, drainTime);
        if (level <= kEmpty) {
            level = 0.0f;
            ready = false;
        }
        return;
    }
    if (wasDraining) {
        wasDraining = false;
        pauseLeft = recoveryPause;
    }
    if (pauseLeft > 0.0f) {
        pauseLeft -= dt;
        return;
    }
    const float recovery = recoveryClass == 1   ? movingRecovery
                           : recoveryClass == 2 ? runningRecovery
                                                : stillRecovery;
    level = std::min(1.0f, level + dt / std::max(kShortestTime, recovery));
    if (level >= kReadyAgain)
        ready = true;
}

} // namespace Game
