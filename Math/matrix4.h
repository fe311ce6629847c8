#pragma once

#include "Math/vector3.h"

#include <array>

namespace Math {

// Column-vector convention stored row by row: element index = row * 4 + column, so a transform's
// translation sits in elements 3, 7 and 11.
struct Matrix4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int column) { return m[row * 4 + column]; }
    float at(int row, int column) const { return m[row * 4 + column]; }
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    static Matrix4 identity() { return {}; }
    static Matrix4 translation(const Vector3& t);
    static Matrix4 scale(const Vector3& s);
    // Rotation about +Y by the angle in radians (right-handed).
    static Matrix4 rotationY(float radians);
    static Matrix4 rotationX(float radians);
    static Matrix4 rotationZ(float radians);

    Matrix4 operator*(const Matrix4& o) const;
    Vector3 transformPoint(const Vector3& p) const;
    Vector3 transformDirection(const Vector3& d) const;
    Matrix4 transposed() const;
    // General inverse (see Math::inverse); a singular matrix gives the identity.
    Matrix4 inverted() const;
    bool operator==(const Matrix4&) const = default;
};

// The product a * b (b is applied first).
Matrix4 multiply(const Matrix4& a, const Matrix4& b);
// The general inverse: adjugate times one reciprocal of the determinant. A singular or non-finite
// matrix gives the identity, so that bad file data cannot spread NaNs into poses and collision.
Matrix4 inverse(const Matrix4& m);
// A rigid transform between a (t = 0) and b (t = 1): rotations blended along the shorter arc,
// translations linearly. Scale in the inputs is dropped.
Matrix4 interpolateTransforms(const Matrix4& a, const Matrix4& b, float t);

} // namespace Math
