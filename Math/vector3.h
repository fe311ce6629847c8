/*
 * Three-float vector with component-wise arithmetic, dot and cross products, length and
 * normalisation, plus helpers that flatten a vector onto the ground plane and turn a yaw angle
 * into a forward direction. The operators return new values; the compound assignments change the
 * vector in place and return it for chaining.
 */
#pragma once

#include <cmath>

namespace Math {

// Y is up, distances in metres.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
};

constexpr Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}
constexpr float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vector3 cross(const Vector3& a, const Vector3& b) {
    // Right-handed: cross(+X, +Y) gives (0, 0, 1).
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(const Vector3& v) {
    return std::sqrt(dot(v, v));
}
// A zero vector stays zero rather than turning into NaNs.
inline Vector3 normalize(const Vector3& v) {
    float len = length(v);
    // Only a length of exactly zero takes the zero branch; a tiny nonzero length still divides.
    return len > 0.0f ? v / len : Vector3{};
}

// The vector with its height dropped.
constexpr Vector3 horizontal(const Vector3& v) {
    return {v.x, 0.0f, v.z};
}

inline constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};

// The forward direction of a yaw angle: yaw 0 faces -Z.
inline Vector3 forwardFromYaw(float yaw) {
    // Example: yaw pi/2 gives (-1, 0, 0), so positive yaw turns towards -X; the result always has
    // unit length and no height.
    return {-std::sin(yaw), 0.0f, -std::cos(yaw)};
}

} // namespace Math
