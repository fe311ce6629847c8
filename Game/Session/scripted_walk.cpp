/*
 * Steers a walk ordered by a script by turning the ground direction to the target into movement
 * axes each frame. The walk ends when the player arrives or progress stalls.
 */
#include "Game/Session/scripted_walk.h"

#include "Game/Session/player_motion.h"

#include <cmath>

namespace Game {

namespace {

constexpr float kProgress = 0.05f;
constexpr float kTargetMoved = 0.01f;
constexpr float kArrived = 1.0f;
constexpr float kStuckTime = 2.0f;

} // namespace

bool ScriptedWalk::step(float dt, const Math::Vector3& body, float yaw, const Math::Vector3& target,
                        PlayerInput& input) {
    const Math::Vector3 ground{target.x - body.x, 0.0f, target.z - body.z};
    const float distance = Math::length(ground);
    // Progress counts only when the distance beats the best by 0.05 m or the target has moved more
    // than 0.01 m. Either one resets the 2 s stuck timer.
    if (distance < bestDistance - kProgress || Math::length(target - lastTarget) > kTargetMoved) {
        bestDistance = distance;
        stuckTimer = 0.0f;
        lastTarget = target;
    }
    stuckTimer += dt;
    if (distance < kArrived || stuckTimer > kStuckTime) {
        // Resetting bestDistance readies the struct for the next walk.
        bestDistance = 1e9f;
        return true;
    }
    Math::Vector3 forward;
    Math::Vector3 right;
    forwardRightFromYaw(yaw, forward, right);
    // distance is at least 1 here, so the division is finite. The dot products project the unit
    // direction onto the camera-relative axes.
    const Math::Vector3 toward = ground / distance;
    input.moveRight = Math::dot(right, toward);
    input.moveForward = Math::dot(forward, toward);
    return false;
}

} // namespace Game
