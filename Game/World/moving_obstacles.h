#pragma once

#include "Math/vector3.h"

namespace Game {

// Obstacles that move with the level (its doors), which the collision queries push a sphere out of.
class MovingObstacles {
public:
    virtual ~MovingObstacles() = default;

    // Pushes a sphere horizontally out of the obstacles and removes the part of its velocity that
    // points into them; true when any obstacle pushed.
    virtual bool pushOut(Math::Vector3& position, float radius, Math::Vector3& velocity) const = 0;
};

} // namespace Game
