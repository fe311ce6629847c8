#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <memory>

namespace Game {

class Character;

// The blood pool under one body: waiting for its first second, then growing to its largest size.
struct BloodPool {
    int32_t decal = 0; // 0 not placed yet, -1 given up, else the decal id
    float size = 0.01f;
    float largestSize = 2.0f;
    float timer = 0.0f;
};

// One piece of a burst head flying and coming to rest on the floor.
struct GoreDebris {
    std::unique_ptr<Character> character;
    Math::Vector3 position;
    Math::Vector3 velocity;
    float yaw = 0.0f;
    float spin = 0.0f;
    float floorHeight = 0.0f;
    int32_t landings = 0;
};

} // namespace Game
