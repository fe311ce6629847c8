/*
 * Checks Game::matrixFromBaseQuaternion, which turns a base-game quaternion into an engine-frame
 * rotation matrix. It first tests fixed cases with known rows. It then compares 1000 random
 * quaternions exactly with instanceRotation and, within a tolerance, with a rotation written out
 * from its formula.
 */
#include "Game/World/level_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(BaseQuaternion, NeutralAndQuarterTurns) {
    // sin(pi/4) is about 0.7071, so (0, 0, h, h) is a unit quaternion for a 90-degree turn about
    // z.
    const float h = std::sin(0.25f * 3.14159265f);
    struct Case {
        const char* what;
        float q[4];
        float rows[9];
    } cases[] = {
        {"identity", {0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"zero", {0, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"identity of length 2", {0, 0, 0, 2}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        // 90 degrees about the base game's up axis: a turn taking +x to +z in the engine's frame.
        {"quarter turn about base z", {0, 0, h, h}, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
    };
    // The zero and length-2 cases show that the quaternion is normalised first, and that a zero
    // quaternion gives the identity.
    for (const Case& c : cases) {
        const Math::Matrix4 r = Game::matrixFromBaseQuaternion(c.q[0], c.q[1], c.q[2], c.q[3]);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(r.at(row, column), c.rows[row * 3 + column], 1e-6f) << c.what;
            // The translation column and bottom row stay 0, with a 1 in the corner.
            EXPECT_EQ(r.at(row, 3), 0.0f) << c.what;
            EXPECT_EQ(r.at(3, row), 0.0f) << c.what;
        }
        EXPECT_EQ(r.at(3, 3), 1.0f) << c.what;
    }
    const Math::Vector3 x = Game::matrixFromBaseQuaternion(0, 0, h, h).transformDirection({1, 0, 0});
    EXPECT_NEAR(x.z, 1.0f, 1e-6f);
}

// The rotation written out from its own formula: the inverse quaternion's matrix with the base
// game's axes (x, y, z) exchanged for the engine's (x, z, -y).
Math::Matrix4 fromFormula(float x, float y, float z, float w) {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    // Normalising and negating x, y and z gives the inverse quaternion.
    const float a = -x / n, b = -y / n, c = -z / n, d = w / n;
    const float r00 = 1 - 2 * (b * b + c * c), r01 = 2 * (a * b - d * c), r02 = 2 * (a * c + d * b);
    const float r10 = 2 * (a * b + d * c), r11 = 1 - 2 * (a * a + c * c), r12 = 2 * (b * c - d * a);
    const float r20 = 2 * (a * c - d * b), r21 = 2 * (b * c + d * a), r22 = 1 - 2 * (a * a + b * b);
    Math::Matrix4 m;
    // Engine rows x, y, z take the formula's rows 0, 2 and the negated row 1, with the columns
    // permuted the same way.
    m.m = {r00, r02, -r01, 0, r20, r22, -r21, 0, -r10, -r12, r11, 0, 0, 0, 0, 1};
    return m;
}

TEST(BaseQuaternion, SameAsThePlacementRotationAndTheFormula) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> component(-2.0f, 2.0f);
    for (int i = 0; i < 1000; ++i) {
        const float x = component(random), y = component(random), z = component(random),
                    w = component(random);
        const Math::Matrix4 r = Game::matrixFromBaseQuaternion(x, y, z, w);
        // instanceRotation must give exactly the same matrix.
        EXPECT_EQ(r, Game::instanceRotation(x, y, z, w));
        const Math::Matrix4 expected = fromFormula(x, y, z, w);
        for (int e = 0; e < 16; ++e)
            ASSERT_NEAR(r[e], expected[e], 2e-5f)
                << x << " " << y << " " << z << " " << w << " element " << e;
    }
}

} // namespace
