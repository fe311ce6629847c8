#pragma once

#include "Math/vector3.h"

#include <optional>

namespace Game {

// What hunters ask of the level's collision: sight lines, ray hits and moving their body sphere.
// The collision world implements it; tests use a small box world.
class CollisionQueries {
public:
    struct Hit {
        Math::Vector3 point;
        Math::Vector3 normal;
        float t = 0.0f; // fraction of the segment
    };

    virtual ~CollisionQueries() = default;

    // True when the segment hits no world triangle.
    virtual bool lineOfSight(const Math::Vector3& from, const Math::Vector3& to) const = 0;
    // The nearest world hit on the segment.
    virtual std::optional<Hit> raycast(const Math::Vector3& from, const Math::Vector3& to) const = 0;
    // Pushes the body sphere centred at `centre` out of the world, removes the velocity into surfaces
    // and snaps it to the floor; true when it rests on ground.
    virtual bool moveSphere(Math::Vector3& centre, Math::Vector3& velocity) const = 0;
};

} // namespace Game
