/*
 * Builds, combines, applies and inverts 4x4 transforms stored row-major in m, with row r, column c
 * at m[r * 4 + c] and the translation in m[3], m[7] and m[11]. Points are column vectors
 * multiplied on the right. The builders set only the entries they need on a default Matrix4, and
 * multiply composes so the right-hand matrix applies first. inverse returns a default Matrix4 when
 * it fails, and interpolateTransforms blends two transforms through quaternions taken from their
 * rotation parts.
 */
#include "Math/matrix4.h"

#include <algorithm>
#include <cmath>

namespace Math {

Matrix4 Matrix4::translation(const Vector3& t) {
    Matrix4 r;
    r.m[3] = t.x;
    r.m[7] = t.y;
    r.m[11] = t.z;
    return r;
}

Matrix4 Matrix4::scale(const Vector3& s) {
    Matrix4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Turns +Z toward +X: at 90 degrees (0, 0, 1) maps to (1, 0, 0).
Matrix4 Matrix4::rotationY(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    Matrix4 r;
    r.m[0] = c;
    r.m[2] = s;
    r.m[8] = -s;
    r.m[10] = c;
    return r;
}

// At 90 degrees +Y maps to +Z.
Matrix4 Matrix4::rotationX(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    Matrix4 r;
    r.m[5] = c;
    r.m[6] = -s;
    r.m[9] = s;
    r.m[10] = c;
    return r;
}

// At 90 degrees +X maps to +Y.
Matrix4 Matrix4::rotationZ(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    Matrix4 r;
    r.m[0] = c;
    r.m[1] = -s;
    r.m[4] = s;
    r.m[5] = c;
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    return multiply(*this, o);
}

// Adds the translation, which transformDirection below drops; neither reads the bottom row or
// divides by w.
Vector3 Matrix4::transformPoint(const Vector3& p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

Vector3 Matrix4::transformDirection(const Vector3& d) const {
    return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
            m[8] * d.x + m[9] * d.y + m[10] * d.z};
}

Matrix4 Matrix4::transposed() const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.m[col * 4 + row] = m[row * 4 + col];
    return r;
}

Matrix4 Matrix4::inverted() const {
    return inverse(*this);
}

// Row times column, so transformPoint of a * b applies b first, then a.
Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[row * 4 + k] * b.m[k * 4 + col];
            r.m[row * 4 + col] = sum;
        }
    }
    return r;
}

Matrix4 inverse(const Matrix4& m) {
    // Cofactors from 2x2 sub-determinants of the top two and the bottom two rows.
    const auto& a = m.m;
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];
    Matrix4 r;
    r.m[0] = a[5] * c5 - a[6] * c4 + a[7] * c3;
    r.m[1] = -a[1] * c5 + a[2] * c4 - a[3] * c3;
    r.m[2] = a[13] * s5 - a[14] * s4 + a[15] * s3;
    r.m[3] = -a[9] * s5 + a[10] * s4 - a[11] * s3;
    r.m[4] = -a[4] * c5 + a[6] * c2 - a[7] * c1;
    r.m[5] = a[0] * c5 - a[2] * c2 + a[3] * c1;
    r.m[6] = -a[12] * s5 + a[14] * s2 - a[15] * s1;
    r.m[7] = a[8] * s5 - a[10] * s2 + a[11] * s1;
    r.m[8] = a[4] * c4 - a[5] * c2 + a[7] * c0;
    r.m[9] = -a[0] * c4 + a[1] * c2 - a[3] * c0;
    r.m[10] = a[12] * s4 - a[13] * s2 + a[15] * s0;
    r.m[11] = -a[8] * s4 + a[9] * s2 - a[11] * s0;
    r.m[12] = -a[4] * c3 + a[5] * c1 - a[6] * c0;
    r.m[13] = a[0] * c3 - a[1] * c1 + a[2] * c0;
    r.m[14] = -a[12] * s3 + a[13] * s1 - a[14] * s0;
    r.m[15] = a[8] * s3 - a[9] * s1 + a[10] * s0;
    // The determinant by the first column: its elements times their cofactors, which the first row
    // of the adjugate holds.
    const float det = a[0] * r.m[0] + a[4] * r.m[1] + a[8] * r.m[2] + a[12] * r.m[3];
    // A zero determinant, or one so small its reciprocal overflows (1e-40 gives infinity), yields
    // a default Matrix4, as does any non-finite entry after scaling.
    const float reciprocal = 1.0f / det;
    if (det == 0.0f || !std::isfinite(reciprocal))
        return {};
    for (float& e : r.m)
        e *= reciprocal;
    for (float e : r.m)
        if (!std::isfinite(e))
            return {};
    return r;
}

namespace {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

// Picks the largest of T, X, Y and Z, which for a pure rotation equal 4w²−1, 4x²−1, 4y²−1 and
// 4z²−1. The component divided by is then at least 0.5, so f is at least 2. Identity gives T = 3
// and the W case with w = 1; 180 degrees about X gives X = 3 and x = 1.
Quaternion rotationOf(const Matrix4& m) {
    const float m00 = m.at(0, 0), m11 = m.at(1, 1), m22 = m.at(2, 2);
    const float X = m00 - m11 - m22, Y = m11 - m00 - m22, Z = m22 - m00 - m11, T = m00 + m11 + m22;
    enum { W_CASE, X_CASE, Y_CASE, Z_CASE } which;
    if (Y > std::max(X, T))
        which = Z > Y ? Z_CASE : Y_CASE;
    else if (Z > std::max(X, T))
        which = Z_CASE;
    else
        which = X > T ? X_CASE : W_CASE;
    Quaternion q;
    switch (which) {
    case W_CASE: {
        q.w = std::sqrt(T + 1.0f) / 2.0f;
        const float f = 4.0f * q.w;
        q.x = (m.at(2, 1) - m.at(1, 2)) / f;
        q.y = (m.at(0, 2) - m.at(2, 0)) / f;
        q.z = (m.at(1, 0) - m.at(0, 1)) / f;
        break;
    }
    case X_CASE: {
        q.x = std::sqrt(X + 1.0f) / 2.0f;
        const float f = 4.0f * q.x;
        q.y = (m.at(0, 1) + m.at(1, 0)) / f;
        q.z = (m.at(0, 2) + m.at(2, 0)) / f;
        q.w = (m.at(2, 1) - m.at(1, 2)) / f;
        break;
    }
    case Y_CASE: {
        q.y = std::sqrt(Y + 1.0f) / 2.0f;
        const float f = 4.0f * q.y;
        q.x = (m.at(0, 1) + m.at(1, 0)) / f;
        q.z = (m.at(1, 2) + m.at(2, 1)) / f;
        q.w = (m.at(0, 2) - m.at(2, 0)) / f;
        break;
    }
    case Z_CASE: {
        q.z = std::sqrt(Z + 1.0f) / 2.0f;
        const float f = 4.0f * q.z;
        q.x = (m.at(0, 2) + m.at(2, 0)) / f;
        q.y = (m.at(1, 2) + m.at(2, 1)) / f;
        q.w = (m.at(1, 0) - m.at(0, 1)) / f;
        break;
    }
    }
    return q;
}

} // namespace

// Blends rotation spherically and translation linearly; for pure rotations t = 0 gives a and t = 1
// gives b. Only the upper 3x3 and the translation are written, so any scale in the inputs is not
// carried over.
Matrix4 interpolateTransforms(const Matrix4& a, const Matrix4& b, float t) {
    const Quaternion qa = rotationOf(a);
    Quaternion qb = rotationOf(b);
    float d = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
    // q and -q are the same rotation; flipping b keeps the blend on the shorter arc.
    if (d < 0.0f) {
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        d = -d;
    }
    float wa = 1.0f - t, wb = t;
    // Nearly equal rotations keep linear weights, avoiding division by a sin θ near zero. From
    // identity to 90 degrees about Y at t = 0.5: d ≈ 0.7071, θ = π/4, both weights ≈ 0.5412, a
    // 45-degree turn.
    if (!(d > 0.9999999f)) {
        const float theta = std::acos(std::min(d, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    Quaternion q{qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb};

    Matrix4 r;
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The blend is renormalized; a zero-length result leaves the rotation part at its default.
    if (len > 0.0f) {
        const float x = q.x / len, y = q.y / len, z = q.z / len, w = q.w / len;
        r.at(0, 0) = 1 - 2 * (y * y + z * z);
        r.at(0, 1) = 2 * (x * y - w * z);
        r.at(0, 2) = 2 * (x * z + w * y);
        r.at(1, 0) = 2 * (x * y + w * z);
        r.at(1, 1) = 1 - 2 * (x * x + z * z);
        r.at(1, 2) = 2 * (y * z - w * x);
        r.at(2, 0) = 2 * (x * z - w * y);
        r.at(2, 1) = 2 * (y * z + w * x);
        r.at(2, 2) = 1 - 2 * (x * x + y * y);
    }
    // Translation is blended linearly: x of 0 and 10 at t = 0.25 give 2.5.
    for (int i : {3, 7, 11})
        r.m[i] = a.m[i] * (1.0f - t) + b.m[i] * t;
    return r;
}

} // namespace Math
