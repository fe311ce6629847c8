/*
 * Derives the ground axes from yaw, sets the body down at rest, and places the third-person camera
 * behind a pivot above the body.
 */
#include "Game/Session/player_motion.h"

#include <cmath>

namespace Game {

void forwardRightFromYaw(float yaw, Math::Vector3& forward, Math::Vector3& right) {
    const float s = std::sin(yaw);
    const float c = std::cos(yaw);
    // Yaw 0 gives forward (0,0,−1) and right (1,0,0); yaw π/2 gives forward (−1,0,0) and right
    // (0,0,−1).
    forward = {-s, 0.0f, -c};
    right = {c, 0.0f, -s};
}

void PlayerMotion::place(const Math::Vector3& at, float newYaw, float newPitch) {
    position = at;
    yaw = newYaw;
    pitch = newPitch;
    eyeHeight = standEyeHeight;
    crouched = false;
    state = 0;
    velocity = {};
    // Last, because cameraPosition reads the new yaw, pitch and eye height.
    cameraPoint = cameraPosition();
}

Math::Vector3 PlayerMotion::cameraPivot() const {
    Math::Vector3 forward;
    Math::Vector3 right;
    forwardRightFromYaw(yaw, forward, right);
    return position + Math::Vector3{0.0f, eyeHeight - cameraDrop, 0.0f} + right * shoulderOffset;
}

Math::Vector3 PlayerMotion::cameraPosition() const {
    const float cosPitch = std::cos(pitch);
    const Math::Vector3 view{-std::sin(yaw) * cosPitch, std::sin(pitch), -std::cos(yaw) * cosPitch};
    // Yaw 0 and pitch 0 put the camera at pivot + (0, 0, 3.9); a positive pitch lowers it.
    return cameraPivot() - view * cameraDistance;
}

} // namespace Game
