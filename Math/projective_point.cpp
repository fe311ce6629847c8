/*
 * Runs a point through all four rows of the matrix and divides by w, except when w is exactly
 * zero.
 */
#include "Math/projective_point.h"

namespace Math {

Vector3 transformPoint(const Matrix4& m, float x, float y, float z) {
    const float w = m[12] * x + m[13] * y + m[14] * z + m[15];
    const Vector3 p{m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
                    m[8] * x + m[9] * y + m[10] * z + m[11]};
    return w == 0.0f ? p : p / w;
}

} // namespace Math
