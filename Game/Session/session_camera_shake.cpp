// The hand-held camera's wobble on the execution and scripted cameras.
#include "Game/Session/game_session.h"

#include <cmath>

namespace Game {

namespace {

// An offset that overflowed leaves the angle as it is rather than spreading into the camera's pose.
void addFinite(float& angle, float offset) {
    if (std::isfinite(offset))
        angle += offset;
}

} // namespace

void GameSession::updateCameraShake(float dt, float& yaw, float& pitch, float& roll) {
    if (!runtime || !runtime->handCamActive)
        return;
    cameraShake.advance(dt, yaw, pitch, runtime->handCamAimShake, runtime->handCamRollShake, shakeRandom);
    addFinite(yaw, cameraShake.yawOffset());
    addFinite(pitch, cameraShake.pitchOffset());
    addFinite(roll, cameraShake.rollOffset());
}

} // namespace Game
