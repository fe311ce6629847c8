#pragma once

#include "Game/Session/player_input.h"
#include "Math/vector3.h"

#include <cstdint>

namespace Game {

// The forward (-sin yaw, 0, -cos yaw) and right (cos yaw, 0, -sin yaw) ground vectors of a yaw.
void forwardRightFromYaw(float yaw, Math::Vector3& forward, Math::Vector3& right);

// The player's kinematic body and third-person camera rig.
struct PlayerMotion {
    Math::Vector3 position; // centre of the body
    Math::Vector3 velocity;
    Math::Vector3 cameraPoint;
    float eyeHeight = 2.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    bool crouched = false;
    uint8_t state = 0;
    float runSpeed = 6.09f;
    float sprintSpeed = 8.32f;
    float sneakWalkSpeed = 0.61f;
    float sneakRunSpeed = 2.2f;
    float acceleration = 40.0f;
    float airControl = 0.25f;
    float gravity = 22.0f;
    float jumpSpeed = 6.0f;
    float lookScale = 0.0022f;
    float pitchLimit = 1.48353f;
    float cameraDistance = 3.9f;
    float shoulderOffset = 0.3f;
    float standEyeHeight = 2.0f;
    float crouchEyeHeight = 1.3f;
    float eyeHeightRate = 3.9f;
    float cameraDrop = 0.0f;

    void place(const Math::Vector3& at, float newYaw, float newPitch);
    // One frame of movement; returns the movement state (0 standing .. 6 falling).
    uint8_t step(float dt, const PlayerInput& input, bool supported);
    Math::Vector3 cameraPivot() const;
    Math::Vector3 cameraPosition() const;
};

} // namespace Game
