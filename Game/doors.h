#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// STAND-IN for the level's doors until the world objects arrive: each door is a box in world space
// with the flag that makes the doors' update (and the push-out) pass it by, and the fields the level
// runtime's door sounds read. Nothing moves the doors yet, so they raise no events.
class Doors {
public:
    struct Door {
        Math::Vector3 boundsMin;
        Math::Vector3 boundsMax;
        bool skip = false;
        std::string name;
        Math::Vector3 position;
        int32_t material = 0;
        bool sliding = false;
        Math::Vector3 slideAxis;
        float slideOffset = 0.0f;
    };
    // A body that pushes hinged doors this frame.
    struct Pusher {
        Math::Vector3 position;
        Math::Vector3 velocity;
        float radius = 0.0f;
        float mass = 0.0f;
    };
    // Something a door did this frame: a door index, an event code and a value.
    struct Event {
        int32_t door = 0;
        uint16_t code = 0;
        float value = 0.0f;
    };

    void update(float, const std::vector<Pusher>&) {}

    // Moves a sphere horizontally out of every door it overlaps and removes the part of the velocity
    // that points into the door; true when any door pushed.
    bool pushOut(Math::Vector3& centre, float radius, Math::Vector3& velocity) const;

    std::vector<Door> doors;
    std::vector<Event> events;
};

} // namespace Game
