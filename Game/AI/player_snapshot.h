#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <string>

namespace Game {

// The player as the level session describes it each frame after moving, for the level runtime and
// the hunters.
struct PlayerSnapshot {
    Math::Vector3 position; // feet
    float facing = 0.0f;    // yaw, radians
    float light = 0.0f;     // 0 dark .. 1 lit
    uint8_t inSafeZone = 0;
    uint8_t enteredSafeZone = 0;
    const char* movementNoise = nullptr; // static text or null
    uint8_t swing = 0;                   // a melee attack clip started this frame
    const char* fireSound = nullptr;     // static text or null
    uint8_t crouched = 0;
    uint8_t alive = 1; // the session writes 1 (present); the runtime overwrites it with health above 0
    uint8_t blocking = 0;
    float blockDamage1 = 0.0f;
    float blockDamage2 = 0.0f;
    uint8_t knockedDown = 0;
    uint8_t attackActive = 0;
    uint8_t hardAttack = 0;
    float attackTime = 0.0f;     // seconds into the swing
    float currentHitTime = 0.0f; // impact time of the swing under way
    float hardHitTime = 0.0f;    // impact time of the hard swing (end of the swing)
    float quickReach = 0.0f;
    uint8_t reachingToGrab = 0;
    uint8_t carryingBody = 0;
    uint8_t inWallCover = 0;
    int32_t movementClass = 0; // 0 still, 1 walk, 2 run, 3 sprint
    float bodyYaw = 0.0f;      // aim yaw
    std::string lockOnTarget;  // hunter name, empty when none
    float timeSinceShot = 1e9f;
    uint8_t holdsFirearm = 0;
    uint8_t executing = 0;
    int32_t actionBits = 0;
    uint8_t playingClip = 0;
};

} // namespace Game
