#pragma once

#include "Math/vector3.h"

#include <cstdint>

namespace Game {

// Where a shot met a character.
struct HitResult {
    int32_t zone = 0;      // 1 head, 2 torso, 3 arm, 4 leg; 0 when nothing was hit
    float distance = 0.0f; // along the ray
    Math::Vector3 point;   // origin + direction x distance
    bool left = false;     // the character's left side
    bool fromFront = true; // the shot comes from in front
};

} // namespace Game
