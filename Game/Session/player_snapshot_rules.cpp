/*
 * Turns the player's horizontal speed and stance into a movement class and the footstep noise the
 * hunters hear, using one standing threshold and a split at half the run speed.
 */
#include "Game/Session/player_snapshot_rules.h"

#include "Game/AI/hunter_perception.h"

namespace Game {

int32_t movementClass(float horizontalSpeed, bool sprinting, float runSpeed) {
    if (horizontalSpeed < kStandingSpeed)
        return 0;
    if (sprinting)
        return 3;
    return horizontalSpeed < runSpeed * 0.5f ? 1 : 2;
}

const char* playerMovementNoise(float horizontalSpeed, bool crouched, bool grounded, float runSpeed) {
    if (!grounded)
        return nullptr;
    // Passes the same two thresholds that movementClass uses, kStandingSpeed and half the run
    // speed.
    return movementNoiseName(horizontalSpeed, crouched, kStandingSpeed, runSpeed * 0.5f);
}

} // namespace Game
