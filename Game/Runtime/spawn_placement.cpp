/*
 * Converts world placements back to instance-file form. Positions are unscaled and recentred, with
 * y and z swapped and the new y negated. Headings become quaternions about the instance file's z
 * axis.
 */
#include "Game/Runtime/spawn_placement.h"

#include <cmath>

namespace Game {

std::array<float, 3> worldToInstance(const Math::Vector3& centre, float scale, const Math::Vector3& world) {
    return {world.x / scale + centre.x, -(world.z / scale + centre.z), world.y / scale + centre.y};
}

std::array<float, 4> yawRotation(float angle) {
    return {0.0f, 0.0f, std::sin(-angle / 2), std::cos(-angle / 2)};
}

std::array<float, 4> rotationFacing(const Math::Vector3& direction) {
    const float heading = std::atan2(-direction.x, -direction.z);
    return yawRotation(heading - 3.14159265358979f);
}

} // namespace Game
