#pragma once

#include <cstdint>

namespace Game {

// The player's input of one frame, built by the frame update and changed by the player's actions
// before the motion body consumes it.
struct PlayerInput {
    float moveRight = 0.0f;   // -1 left .. 1 right
    float moveForward = 0.0f; // -1 back .. 1 forward
    float lookX = 0.0f;       // scaled mouse units; the motion body turns by its look scale per unit
    float lookY = 0.0f;
    uint8_t crouch = 0;
    uint8_t jump = 0;
    uint8_t sprint = 0;
    float speedCap = 0.0f; // above 0 limits the body's speed (m/s)
};

} // namespace Game
