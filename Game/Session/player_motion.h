#pragma once

#include "Game/Session/player_input.h"
#include "Math/vector3.h"

#include <cstdint>

namespace Game {

// Forward and right ground vectors of a yaw about +Y (yaw 0 faces -Z).
void forwardRightFromYaw(float yaw, Math::Vector3& forward, Math::Vector3& right);

// The player as a kinematic body with a third-person camera rig. `position` is the body's centre;
// the feet lie the collision world's body centre height below it.
struct PlayerMotion {
    Math::Vector3 position;
    Math::Vector3 velocity;
    Math::Vector3 cameraPoint;
    float eyeHeight = 2.0f;
    float yaw = 0.0f;   // radians about +Y
    float pitch = 0.0f; // radians, positive looks up
    bool crouched = false;
    uint8_t state = 0; // movement state of the last step, 0 standing

    float runSpeed = 6.09f; // m/s
    float sprintSpeed = 8.32f;
    float sneakWalkSpeed = 0.61f;
    float sneakRunSpeed = 2.2f;
    float acceleration = 40.0f; // m/s^2 on the ground
    float airControl = 0.25f;   // factor on the acceleration off the ground
    float gravity = 22.0f;
    float jumpSpeed = 6.0f;
    float lookScale = 0.0022f;   // radians per unit of look input
    float pitchLimit = 1.48353f; // 85 degrees
    float cameraDistance = 3.9f;
    float shoulderOffset = 0.3f; // pivot to the player's right
    float standEyeHeight = 2.0f;
    float crouchEyeHeight = 1.3f;
    float eyeHeightRate = 3.9f; // m/s of the eye-height easing
    float cameraDrop = 0.0f;

    // Puts the body at rest, standing, at a new place and view.
    void place(const Math::Vector3& at, float newYaw, float newPitch);
    // One frame of movement from the input; returns the movement state (0 standing, 1 running,
    // 2 sprinting, 3 sneaking still, 4 sneaking, 5 rising, 6 falling).
    uint8_t step(float dt, const PlayerInput& input, bool supported);
    Math::Vector3 cameraPivot() const;
    Math::Vector3 cameraPosition() const;
};

} // namespace Game
