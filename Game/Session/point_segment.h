#pragma once

#include "Math/vector3.h"

namespace Game {

// Distance from a point to the nearest point of the segment a-b; a segment of squared length 1e-8 or
// less counts as the point a.
float pointSegmentDistance(const Math::Vector3& point, const Math::Vector3& a, const Math::Vector3& b);

} // namespace Game
