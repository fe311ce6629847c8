#pragma once

#include "Game/Runtime/hand_cam_shake.h"

#include <cstdint>
#include <random>

namespace Game {

// The hand-held camera's wobble: yaw, pitch and roll offsets (degrees) that spring back towards the
// aim and take random kicks, stepped at a fixed 1/30 s. The aim set drives yaw and pitch, the roll set
// the roll, which is pulled towards 0.
struct CameraShake {
    static constexpr float kStep = 1.0f / 30.0f;
    static constexpr float kDegreesPerRadian = 57.29578f;

    // Degrees per step.
    float yawVelocity = 0.0f;
    float pitchVelocity = 0.0f;
    float rollVelocity = 0.0f;
    // Degrees.
    float yawOffsetDegrees = 0.0f;
    float pitchOffsetDegrees = 0.0f;
    float rollOffsetDegrees = 0.0f;
    // The aim of the previous step, degrees.
    float lastYaw = 0.0f;
    float lastPitch = 0.0f;
    bool hasLast = false;
    float accumulator = 0.0f; // seconds not yet stepped

    // Runs as many whole steps as the accumulated time holds; the aim in radians.
    void advance(float dt, float aimYaw, float aimPitch, const HandCamShake& aim, const HandCamShake& roll,
                 std::mt19937& random);
    // One step towards the aim in degrees.
    void step(float aimYaw, float aimPitch, const HandCamShake& aim, const HandCamShake& roll,
              std::mt19937& random);
    // amplitude x (one draw mod 2000 - an earlier draw mod 2000).
    static float noise(float amplitude, std::mt19937& random);
    // An angle difference in degrees brought into [-180, 180]; one that is not finite counts as 0.
    static float wrapDegrees(float difference);

    // The offsets in radians.
    float yawOffset() const { return yawOffsetDegrees / kDegreesPerRadian; }
    float pitchOffset() const { return pitchOffsetDegrees / kDegreesPerRadian; }
    float rollOffset() const { return rollOffsetDegrees / kDegreesPerRadian; }
};

} // namespace Game
