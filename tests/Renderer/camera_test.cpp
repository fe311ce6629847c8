/*
 * Tests Renderer::Camera: its identity defaults and a perspective projection in Vulkan clip space,
 * with Y flipped and depth from 0 to 1. It also checks view matrices from setPose, and that
 * setPerspective and refresh keep viewProjection equal to projection times view.
 */
#include "Renderer/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Homogeneous transform of a point by a row-major matrix.
std::array<float, 4> clipOf(const Math::Matrix4& m, const Math::Vector3& p) {
    std::array<float, 4> r{};
    // The point is taken with w = 1, so column 3 adds the translation term.
    for (int row = 0; row < 4; ++row)
        r[row] = m.at(row, 0) * p.x + m.at(row, 1) * p.y + m.at(row, 2) * p.z + m.at(row, 3);
    return r;
}

TEST(Camera, NewCameraHasIdentityMatrices) {
    Renderer::Camera camera;
    EXPECT_EQ(camera.projection, Math::Matrix4{});
    EXPECT_EQ(camera.view, Math::Matrix4{});
    EXPECT_EQ(camera.viewProjection, Math::Matrix4{});
    EXPECT_EQ(camera.fovDegrees, 45.0f);
    EXPECT_EQ(camera.farPlane, 100.0f);
}

TEST(Camera, PerspectiveIsVulkanClipSpace) {
    Renderer::Camera camera;
    camera.setPerspective(1.0f, 90.0f, 0.1f, 100.0f);
    const Math::Matrix4& p = camera.projection;
    // A 90-degree field of view gives tan(45 degrees) = 1, so the focal scale is 1; Y is negated
    // for Vulkan.
    EXPECT_NEAR(p.at(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(p.at(1, 1), -1.0f, 1e-6f);
    // With near 0.1 and far 100 these are far/(near - far) and near*far/(near - far). After the
    // divide by w they send view depth 0.1 to 0 and 100 to 1.
    EXPECT_FLOAT_EQ(p.at(2, 2), 100.0f / (0.1f - 100.0f));
    EXPECT_FLOAT_EQ(p.at(2, 3), 10.0f / (0.1f - 100.0f));
    EXPECT_EQ(p.at(3, 2), -1.0f);
    EXPECT_EQ(p.at(3, 3), 0.0f);
    EXPECT_EQ(p.at(0, 1), 0.0f);

    struct Case {
        float distance, depth;
    };
    for (const Case& c : {Case{0.1f, 0.0f}, Case{100.0f, 1.0f}}) {
        std::array<float, 4> clip = clipOf(p, {0, 0, -c.distance});
        EXPECT_NEAR(clip[2] / clip[3], c.depth, 1e-5f) << c.distance;
    }
    std::array<float, 4> above = clipOf(p, {0, 1, -1});
    EXPECT_LT(above[1] / above[3], 0.0f) << "up in view space is negative clip Y";

    camera.setPerspective(2.0f, 90.0f, 0.1f, 100.0f);
    // Aspect 2 divides the x scale by 2, giving 0.5.
    EXPECT_NEAR(camera.projection.at(0, 0), 0.5f, 1e-6f);
}

TEST(Camera, YawZeroFacesMinusZAndPositiveYawTurnsTowardsMinusX) {
    struct Case {
        const char* name;
        float yaw, pitch;
        Math::Vector3 ahead; // world direction that lands on view -Z
    };
    const Case cases[] = {
        {"yaw 0", 0, 0, {0, 0, -1}},         {"yaw 90", kPi / 2, 0, {-1, 0, 0}},
        {"yaw 180", kPi, 0, {0, 0, 1}},      {"yaw -90", -kPi / 2, 0, {1, 0, 0}},
        {"pitch up", 0, kPi / 2, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        Renderer::Camera camera;
        camera.setPose({0, 0, 0}, c.yaw, c.pitch, 0);
        // Transforming the direction as a point works because the camera sits at the origin.
        Math::Vector3 v = camera.view.transformPoint(c.ahead);
        EXPECT_NEAR(v.x, 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(v.y, 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(v.z, -1.0f, 1e-6f) << c.name;
        if (c.pitch == 0) {
            Math::Vector3 forward = Math::forwardFromYaw(c.yaw);
            EXPECT_NEAR(Math::dot(forward, c.ahead), 1.0f, 1e-6f) << c.name;
        }
    }

    Renderer::Camera moved;
    moved.setPose({5, 2, 3}, 0, 0, 0);
    Math::Vector3 v = moved.view.transformPoint({5, 2, 1});
    // The camera at z = 3 faces -Z, so z = 1 is 2 units ahead.
    EXPECT_NEAR(v.z, -2.0f, 1e-6f);
}

TEST(Camera, PerspectiveAloneKeepsTheOldView) {
    Renderer::Camera camera;
    camera.setPose({1, 2, 3}, 0.3f, 0.1f, 0.05f);
    Math::Matrix4 view = camera.view;
    camera.setPerspective(1.5f, 60.0f, 0.5f, 500.0f);
    EXPECT_EQ(camera.view, view);
    EXPECT_EQ(camera.viewProjection, camera.projection * view);

    camera.fovDegrees = 30.0f;
    Math::Matrix4 before = camera.projection;
    // refresh rebuilds the projection from the changed fovDegrees and recomputes viewProjection.
    camera.refresh();
    EXPECT_NE(camera.projection, before);
    EXPECT_EQ(camera.viewProjection, camera.projection * camera.view);
}

} // namespace
