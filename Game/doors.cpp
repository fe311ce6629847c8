/*
 * Pushes a sphere out of door boxes in the horizontal plane only. Doors not marked skip are tested
 * in list order against the current centre, so a push by one door changes what the next door sees.
 * Velocity loses only its component pointing into each door that pushed.
 */
#include "Game/doors.h"

#include <algorithm>
#include <cmath>

namespace Game {

// STAND-IN: the doors' push-out as the session's moves need it.
bool Doors::pushOut(Math::Vector3& centre, float radius, Math::Vector3& velocity) const {
    bool pushed = false;
    for (const Door& door : doors) {
        if (door.skip)
            continue;
        const Math::Vector3 nearest{std::clamp(centre.x, door.boundsMin.x, door.boundsMax.x),
                                    std::clamp(centre.y, door.boundsMin.y, door.boundsMax.y),
                                    std::clamp(centre.z, door.boundsMin.z, door.boundsMax.z)};
        const float dx = centre.x - nearest.x, dz = centre.z - nearest.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // Pushes only when the centre is under radius from the box horizontally and under radius
        // from it vertically; the negated tests also pass over NaN distances. A centre inside the
        // box's X/Z extent (d under 1e-4) has no direction to leave by and is passed over.
        if (!(d < radius) || !(std::fabs(centre.y - nearest.y) < radius) || d < 1e-4f)
            continue;
        const Math::Vector3 away{dx / d, 0.0f, dz / d};
        // Places the centre exactly radius away horizontally: radius 0.5 and d 0.3 move it 0.2
        // along away.
        centre += away * (radius - d);
        const float into = Math::dot(velocity, away);
        if (into < 0.0f)
            velocity -= away * into;
        pushed = true;
    }
    return pushed;
}

} // namespace Game
