#pragma once

#include "Math/vector3.h"

#include <cmath>

namespace Math {

inline float distance(const Vector3& a, const Vector3& b) {
    return length(a - b);
}

// Distance in the ground plane, height ignored.
inline float horizontalDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

} // namespace Math
