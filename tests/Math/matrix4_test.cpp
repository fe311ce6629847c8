#include "Math/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

using Math::Matrix4;
using Math::Vector3;

TEST(Matrix4, TranslationLivesInElements3_7_11) {
    Matrix4 t = Matrix4::translation({1, 2, 3});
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
    Matrix4 product = m * m.inverted();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], Matrix4()[i], 1e-5f) << "element " << i;
}

TEST(Matrix4, SingularInverseIsIdentity) {
    EXPECT_EQ(Matrix4::scale({0, 1, 1}).inverted(), Matrix4());
}

TEST(Vector3, YawZeroFacesMinusZ) {
    Vector3 f = Math::forwardFromYaw(0.0f);
    EXPECT_NEAR(f.x, 0.0f, 1e-6f);
    EXPECT_NEAR(f.z, -1.0f, 1e-6f);
    Vector3 quarter = Math::forwardFromYaw(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(quarter.x, -1.0f, 1e-6f);
    // Rotating -Z by the yaw matrix gives the same direction.
    Vector3 r = Matrix4::rotationY(0.4f).transformDirection({0, 0, -1});
    Vector3 g = Math::forwardFromYaw(0.4f);
    EXPECT_NEAR(r.x, g.x, 1e-6f);
    EXPECT_NEAR(r.z, g.z, 1e-6f);
    EXPECT_EQ(Math::normalize(Vector3{}), Vector3{});
}
