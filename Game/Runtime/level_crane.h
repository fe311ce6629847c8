#pragma once

#include "Game/Objects/crane.h"
#include "Math/vector3.h"

#include <cstdint>

namespace Game {

// One entity hanging from (or fixed to) another.
struct HangingLink {
    uint32_t child = 0;
    uint32_t parent = 0;
    Math::Vector3 offset;
    bool hanging = true;
    CraneCable cable;
};

// The crane test switch's progress over the whole run.
struct CraneTestState {
    int32_t phase = 0;
    float clock = 0.0f;
    float target = 0.0f;
};

} // namespace Game
