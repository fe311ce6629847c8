/*
 * Tests Math::Matrix4 and the free matrix functions. It checks the row-major layout with the
 * translation in the last column, point and direction transforms, and product order. It also
 * checks inversion, which falls back to the identity for singular or NaN input and stays finite on
 * underflow and overflow, along with forward-from-yaw directions and blending of rigid transforms
 * by rotation and translation.
 */
#include "Math/matrix4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using Math::Matrix4;
using Math::Vector3;

TEST(Matrix4, TranslationLivesInElements3_7_11) {
    Matrix4 t = Matrix4::translation({1, 2, 3});
    // Elements 3, 7 and 11 form the last column, so transformPoint adds them and
    // transformDirection ignores them.
    EXPECT_EQ(t[3], 1.0f);
    EXPECT_EQ(t[7], 2.0f);
    EXPECT_EQ(t[11], 3.0f);
    Vector3 p = t.transformPoint({1, 1, 1});
    EXPECT_EQ(p, Vector3(2, 3, 4));
    EXPECT_EQ(t.transformDirection({1, 1, 1}), Vector3(1, 1, 1));
}

TEST(Matrix4, InverseUndoesACompositeTransform) {
    Matrix4 m = Matrix4::translation({4, -2, 7}) * Matrix4::rotationY(0.7f) * Matrix4::rotationX(-0.3f) *
                Matrix4::scale({2, 3, 0.5f});
    // m includes a 2, 3, 0.5 scale, so inversion is checked through non-uniform scale too.
    Matrix4 product = m * m.inverted();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], Matrix4()[i], 1e-5f) << "element " << i;
}

TEST(Matrix4, SingularInverseIsIdentity) {
    // A zero scale makes the matrix singular, and inverted() returns the default identity instead.
    EXPECT_EQ(Matrix4::scale({0, 1, 1}).inverted(), Matrix4());
}

TEST(Vector3, YawZeroFacesMinusZ) {
    Vector3 f = Math::forwardFromYaw(0.0f);
    EXPECT_NEAR(f.x, 0.0f, 1e-6f);
    EXPECT_NEAR(f.z, -1.0f, 1e-6f);
    Vector3 quarter = Math::forwardFromYaw(static_cast<float>(M_PI / 2));
    // Yaw pi/2 turns the forward direction from -Z to -X.
    EXPECT_NEAR(quarter.x, -1.0f, 1e-6f);
    // Rotating -Z by the yaw matrix gives the same direction.
    Vector3 r = Matrix4::rotationY(0.4f).transformDirection({0, 0, -1});
    Vector3 g = Math::forwardFromYaw(0.4f);
    EXPECT_NEAR(r.x, g.x, 1e-6f);
    EXPECT_NEAR(r.z, g.z, 1e-6f);
    // Normalising the zero vector gives the zero vector back.
    EXPECT_EQ(Math::normalize(Vector3{}), Vector3{});
}

namespace {

void expectNear(const Matrix4& got, const Matrix4& expected, float tolerance, const char* what) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], expected[i], tolerance) << what << ", element " << i;
}

} // namespace

TEST(MatrixOperations, ProductAppliesTheRightFactorFirst) {
    const Matrix4 m = Matrix4::translation({1, 2, 3}) * Matrix4::rotationY(0.5f);
    EXPECT_EQ(Math::multiply(Matrix4(), m), m);
    EXPECT_EQ(Math::multiply(m, Matrix4()), m);
    // Translation times rotation: the point turns about the origin, then moves.
    const Vector3 p = Math::multiply(Matrix4::translation({1, 2, 3}), Matrix4::rotationY(float(M_PI / 2)))
                          .transformPoint({1, 0, 0});
    // rotationY(pi/2) sends (1,0,0) to (0,0,-1); adding (1,2,3) then gives (1,2,2).
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
    EXPECT_NEAR(p.z, 2.0f, 1e-6f);
}

TEST(MatrixOperations, InverseOfRigidAndGeneralMatrices) {
    const Matrix4 r = Matrix4::rotationY(0.8f) * Matrix4::rotationX(-0.4f);
    Matrix4 rigid = r;
    rigid[3] = 4, rigid[7] = -1, rigid[11] = 2.5f;
    // For rotation R and translation t, the inverse is R transposed with translation -R^T t, built
    // here by turning -t with R^T.
    Matrix4 expected = r.transposed();
    const Vector3 back = expected.transformDirection({-4, 1, -2.5f});
    expected[3] = back.x, expected[7] = back.y, expected[11] = back.z;
    expectNear(Math::inverse(rigid), expected, 1e-6f, "rigid");

    // A fixed seed keeps the 200 random matrices the same on every run.
    std::mt19937 rng(5104);
    std::uniform_real_distribution<float> element(-3, 3);
    for (int n = 0; n < 200; ++n) {
        Matrix4 m;
        for (float& e : m.m)
            e = element(rng);
        const Matrix4 inv = Math::inverse(m);
        if (inv == Matrix4()) // singular by chance
            continue;
        // The tolerance follows the matrix's condition: scale it by the inverse's size.
        float largest = 0;
        for (float e : inv.m)
            largest = std::max(largest, std::fabs(e));
        expectNear(Math::multiply(inv, m), Matrix4(), 1e-5f * std::max(1.0f, largest), "random");
    }
}

TEST(MatrixOperations, SingularOrNonFiniteMatricesInvertToTheIdentity) {
    Matrix4 flat = Matrix4::scale({1, 0, 1});
    Matrix4 nan;
    nan[5] = std::nanf("");
    Matrix4 huge = Matrix4::scale({1e-30f, 1e-30f, 1e-30f}); // determinant underflows
    // 1e30 cubed is 1e90, past the largest float, so here the determinant overflows.
    Matrix4 overflow = Matrix4::scale({1e30f, 1e30f, 1e30f});
    for (const Matrix4& m : {flat, nan, huge, overflow, Matrix4::scale({0, 0, 0})}) {
        const Matrix4 inv = Math::inverse(m);
        for (float e : inv.m)
            EXPECT_TRUE(std::isfinite(e));
    }
    // Only the flat and NaN cases must give the identity exactly; the rest need only finite
    // elements.
    EXPECT_EQ(Math::inverse(flat), Matrix4());
    EXPECT_EQ(Math::inverse(nan), Matrix4());
}

TEST(MatrixOperations, InterpolationOfRigidTransforms) {
    Matrix4 a = Matrix4::rotationY(0.3f), b = Matrix4::rotationX(1.1f) * Matrix4::rotationZ(0.4f);
    a[3] = 1, a[7] = 2, a[11] = 3;
    b[3] = -3, b[7] = 0, b[11] = 5;
    expectNear(Math::interpolateTransforms(a, b, 0), a, 1e-6f, "t = 0");
    expectNear(Math::interpolateTransforms(a, b, 1), b, 1e-6f, "t = 1");
    const Matrix4 half = Math::interpolateTransforms(a, b, 0.5f);
    // Translations blend linearly: (1 + -3) / 2 = -1 and (3 + 5) / 2 = 4. The bottom row stays 0,
    // 0, 0, 1.
    EXPECT_FLOAT_EQ(half[3], -1.0f);
    EXPECT_FLOAT_EQ(half[11], 4.0f);
    EXPECT_EQ(half[12], 0.0f);
    EXPECT_EQ(half[15], 1.0f);

    // +170 and -170 degrees about Y meet at 180 degrees, the short way round.
    const float deg170 = float(170 * M_PI / 180);
    expectNear(Math::interpolateTransforms(Matrix4::rotationY(deg170), Matrix4::rotationY(-deg170), 0.5f),
               Matrix4::rotationY(float(M_PI)), 1e-5f, "170/-170");

    // Nearly equal rotations blend linearly and come out renormalised.
    const Matrix4 close =
        Math::interpolateTransforms(Matrix4::rotationZ(0.2f), Matrix4::rotationZ(0.2001f), 0.5f);
    expectNear(close, Matrix4::rotationZ(0.20005f), 1e-6f, "close");

    // A half turn about X (trace -1) survives the conversion; so do half turns about Y and Z.
    for (const Matrix4& turn :
         {Matrix4::rotationX(float(M_PI)), Matrix4::rotationY(float(M_PI)), Matrix4::rotationZ(float(M_PI))})
        expectNear(Math::interpolateTransforms(turn, turn, 0.5f), turn, 1e-6f, "half turn");

    // Scale in the inputs is dropped.
    expectNear(Math::interpolateTransforms(Matrix4::scale({2, 2, 2}), Matrix4(), 0.25f), Matrix4(), 1e-6f,
               "scale");
}
