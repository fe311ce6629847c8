#pragma once

#include "Math/matrix4.h"

namespace Math {

// The point (x, y, z, 1) through the whole matrix, divided by the resulting w unless w is 0 (a NaN w
// divides). Matrix4::transformPoint ignores the last row; this one honours it.
Vector3 transformPoint(const Matrix4& m, float x, float y, float z);
inline Vector3 transformPoint(const Matrix4& m, const Vector3& p) {
    return transformPoint(m, p.x, p.y, p.z);
}

} // namespace Math
