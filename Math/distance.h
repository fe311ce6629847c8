#pragma once

#include "Math/vector3.h"

#include <cmath>

namespace Math {

inline float distance(const Vector3& a, const Vector3& b) {
    return length(a - b);
}

inline float distanceSquared(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return dot(d, d);
}

// Distance in the ground plane, height ignored.
inline float horizontalDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A length in the ground plane, height ignored.
inline float horizontalLength(const Vector3& v) {
    return std::hypot(v.x, v.z);
}

} // namespace Math
