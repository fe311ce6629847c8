#pragma once

#include <cstdint>

namespace Game {

// Below this horizontal speed (m/s) the player counts as standing.
constexpr float kStandingSpeed = 0.2f;

// 0 standing, 1 walking (below half the run speed), 2 running, 3 sprinting.
int32_t movementClass(float horizontalSpeed, bool sprinting, float runSpeed);
// The noise the hunters hear of the player's feet: none in the air; else by the movement class's
// speeds (walking from 0.2 m/s, running from half the run speed), sneaking while crouched.
const char* playerMovementNoise(float horizontalSpeed, bool crouched, bool grounded, float runSpeed);

} // namespace Game
