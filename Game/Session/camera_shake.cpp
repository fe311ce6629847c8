#include "Game/Session/camera_shake.h"

#include <cmath>

namespace Game {

namespace {

int32_t shakeDraw(std::mt19937& random) {
    return static_cast<int32_t>(random() >> 17);
}

// Speeds the velocity towards the aim; a velocity that points away from it brakes by the brake factor.
void spring(float& velocity, float difference, const HandCamShake& set) {
    const float factor = (velocity < 0.0f) == (difference < 0.0f) ? 1.0f : set.brakeFactor;
    if (difference < 0.0f)
        velocity -= factor * set.acceleration;
    else if (difference > 0.0f)
        velocity += factor * set.acceleration;
}

// One in `chance` steps, on average; a chance of 0 or 1 never kicks.
bool kicks(int32_t chance, std::mt19937& random) {
    return chance != 0 && shakeDraw(random) % chance == 1;
}

} // namespace

float CameraShake::noise(float amplitude, std::mt19937& random) {
    const int32_t first = shakeDraw(random);
    const int32_t second = shakeDraw(random);
    return amplitude * static_cast<float>(second % 2000 - first % 2000);
}

float CameraShake::wrapDegrees(float difference) {
    if (!std::isfinite(difference))
        return 0.0f;
    // Reduced first: a huge difference minus 360 is the same float, which would never come into range.
    difference = std::fmod(difference, 360.0f);
    if (difference > 180.0f)
        difference -= 360.0f;
    else if (difference < -180.0f)
        difference += 360.0f;
    return difference;
}

void CameraShake::advance(float dt, float aimYaw, float aimPitch, const HandCamShake& aim,
                          const HandCamShake& roll, std::mt19937& random) {
    accumulator += dt;
    while (accumulator >= kStep) {
        accumulator -= kStep;
        step(aimYaw * kDegreesPerRadian, aimPitch * kDegreesPerRadian, aim, roll, random);
    }
}

void CameraShake::step(float aimYaw, float aimPitch, const HandCamShake& aim, const HandCamShake& roll,
                       std::mt19937& random) {
    if (!hasLast) {
        lastYaw = aimYaw;
        lastPitch = aimPitch;
        hasLast = true;
    }
    spring(yawVelocity, wrapDegrees(aimYaw - (lastYaw + yawOffsetDegrees)), aim);
    yawOffsetDegrees += yawVelocity;
    spring(pitchVelocity, wrapDegrees(aimPitch - (lastPitch + pitchOffsetDegrees)), aim);
    spring(rollVelocity, wrapDegrees(-rollOffsetDegrees), roll);
    // The yaw offset has moved already: a yaw kick shows from the next step.
    if (kicks(aim.kickChance, random)) {
        pitchVelocity += noise(aim.kickSize, random);
        yawVelocity += noise(aim.kickSize, random);
    }
    if (kicks(roll.kickChance, random))
        rollVelocity += noise(roll.kickSize, random);
    lastYaw = aimYaw;
    lastPitch = aimPitch;
    pitchOffsetDegrees += pitchVelocity;
    rollOffsetDegrees += rollVelocity;
}

} // namespace Game
