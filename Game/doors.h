#pragma once

#include "Math/vector3.h"

#include <vector>

namespace Game {

// STAND-IN for the level's doors until the world objects arrive: each door is a box in world space
// with the flag that makes the doors' update (and the push-out) pass it by.
class Doors {
public:
    struct Door {
        Math::Vector3 boundsMin;
        Math::Vector3 boundsMax;
        bool skip = false;
    };

    // Moves a sphere horizontally out of every door it overlaps and removes the part of the velocity
    // that points into the door; true when any door pushed.
    bool pushOut(Math::Vector3& centre, float radius, Math::Vector3& velocity) const;

    std::vector<Door> doors;
};

} // namespace Game
