#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Game {

// The words a spawned hunter without parameters is built from.
inline const std::vector<int32_t> kDefaultHunterParams{0, 0, 0, 0, -1, -1, 0, 0, 0};

// The raw instance-file position of a world position: the inverse of the level's placement rule, with
// the level world's centre and scale.
std::array<float, 3> worldToInstance(const Math::Vector3& centre, float scale, const Math::Vector3& world);

// The instance-file quaternion (x, y, z, w) of a turn by `angle` about the vertical axis.
std::array<float, 4> yawRotation(float angle);

// The quaternion of an object spawned facing `direction` (horizontal components).
std::array<float, 4> rotationFacing(const Math::Vector3& direction);

} // namespace Game
