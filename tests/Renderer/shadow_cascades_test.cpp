/*
 * Tests computeShadowCascades, which cuts the camera's view into up to four depth slices and
 * builds a light view-projection matrix for each slice from a sun direction. cascadeCamera turns a
 * posed camera into the function's pose input. lightClip multiplies a point by a returned
 * column-major matrix, so the tests can see where world points land in light clip space. The tests
 * cover the cap on the slice count, the rounding of each slice's radius that sets the map size,
 * and the snapping of slice centres to whole texels.
 */
#include "Math/matrix4.h"
#include "Renderer/camera.h"
#include "Renderer/shadow_cascades.h"
#include "tests/support/math_constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TestSupport::kIdentity;

Renderer::CascadeCamera cascadeCamera(const Math::Vector3& position, float yaw, float fov, float aspect) {
    Renderer::Camera camera;
    camera.setPose(position, yaw, 0, 0);
    return {position, camera.view.transposed().m, fov, aspect};
}

// A world point through a column-major matrix.
std::array<float, 4> lightClip(const std::array<float, 16>& columns, const Math::Vector3& p) {
    std::array<float, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[row] = columns[row] * p.x + columns[4 + row] * p.y + columns[8 + row] * p.z + columns[12 + row];
    return r;
}

TEST(ShadowCascades, CountIsCappedAtFourAndZeroComputesNothing) {
    const float splits[6] = {10, 35, 120, 200, 300, 400};
    Renderer::CascadeCamera camera = cascadeCamera({0, 0, 0}, 0, 50, 1.5f);
    struct Case {
        uint32_t requested, computed;
    };
    // Zero requested gives zero cascades and three give three. Six are cut to four even though six
    // splits are supplied.
    for (const Case& c : {Case{0, 0}, Case{3, 3}, Case{6, 4}}) {
        Renderer::ShadowCascades result =
            Renderer::computeShadowCascades(camera, 0.1f, splits, c.requested, {-0.2f, -1, -0.4f}, 2048, 120);
        EXPECT_EQ(result.count, c.computed);
        for (uint32_t i = 0; i < 4; ++i) {
            if (i < c.computed) {
                EXPECT_EQ(result.cascades[i].split, splits[i]);
                EXPECT_GT(result.cascades[i].texelSize, 0.0f);
            } else {
                // Slots past the computed count keep the identity matrix and a zero split.
                EXPECT_EQ(result.cascades[i].viewProjection, kIdentity) << c.requested << " " << i;
                EXPECT_EQ(result.cascades[i].split, 0.0f);
            }
        }
    }
}

TEST(ShadowCascades, MapCoversTheSliceRadiusRoundedUpToASixteenth) {
    // Field of view 90 and aspect 1 from a zero near distance: the far corners lie at
    // (+-f, +-f, -f) around the centre (0, 0, -f/2), so the radius is 1.5 f.
    struct Case {
        float far;
        float halfSize;
    };
    // The radius 1.5 f is rounded up to a sixteenth. For f 3.34 it is 5.01, which is 80.16
    // sixteenths and rounds up to 81, giving 5.0625. f 4 gives exactly 6, and f 1/24 gives exactly
    // 0.0625.
    for (const Case& c : {Case{3.34f, 5.0625f}, Case{4.0f, 6.0f}, Case{1.0f / 24.0f, 0.0625f}}) {
        const float splits[1] = {c.far};
        Renderer::ShadowCascades result = Renderer::computeShadowCascades(
            cascadeCamera({0, 0, 0}, 0, 90, 1), 0.0f, splits, 1, {0, -1, 0}, 2048, 120);
        ASSERT_EQ(result.count, 1u);
        // The map spans twice the half size over 2048 texels, so a half size of 6 makes each texel
        // 12/2048 world units.
        EXPECT_FLOAT_EQ(result.cascades[0].texelSize, 2 * c.halfSize / 2048) << c.far;
        // With the sun straight down, world x stays in the map plane. So the squared length of the
        // matrix's first column equals the x scale squared, 1/halfSize².
        EXPECT_FLOAT_EQ(result.cascades[0].viewProjection[0] * result.cascades[0].viewProjection[0] +
                            result.cascades[0].viewProjection[1] * result.cascades[0].viewProjection[1] +
                            result.cascades[0].viewProjection[2] * result.cascades[0].viewProjection[2],
                        1 / (c.halfSize * c.halfSize))
            << "x spans [-W, W]";
    }
}

TEST(ShadowCascades, CentresMoveInWholeTexels) {
    const float splits[3] = {10, 35, 120};
    struct Case {
        const char* name;
        Math::Vector3 sun;
        Math::Vector3 camera;
        float yaw;
    };
    const Case cases[] = {
        {"slanted sun", {-0.2f, -1, -0.4f}, {0.013f, 1.7f, -4.31f}, 0.4f},
        {"straight down", {0, -1, 0}, {101.37f, 3, 57.002f}, -1.2f},
        {"nearly straight down", {0.1f, -1, 0}, {-3.3f, 0, 2.2f}, 2.5f},
        {"low sun", {1, -0.2f, 0.3f}, {7.77f, 1, 1.11f}, 0.0f},
    };
    for (const Case& c : cases) {
        // Small shifts of the camera move the slice centres, and for each shift the results must
        // stay on the texel grid.
        for (float nudge : {0.0f, 0.0013f, 0.021f}) {
            Math::Vector3 position = c.camera + Math::Vector3{nudge, 0, -nudge};
            Renderer::ShadowCascades result = Renderer::computeShadowCascades(
                cascadeCamera(position, c.yaw, 50, 1.6f), 0.1f, splits, 3, c.sun, 2048, 120);
            ASSERT_EQ(result.count, 3u);
            for (uint32_t i = 0; i < 3; ++i) {
                const Renderer::ShadowCascade& cascade = result.cascades[i];
                for (float v : cascade.viewProjection)
                    ASSERT_TRUE(std::isfinite(v)) << c.name;
                // The world origin lands a whole number of texels from the map's centre.
                const float halfSize = cascade.texelSize * 2048 / 2;
                std::array<float, 4> origin = lightClip(cascade.viewProjection, {0, 0, 0});
                for (int axis = 0; axis < 2; ++axis) {
                    // A clip coordinate times the half size gives world units from the map centre.
                    // Dividing that by the texel size gives texels, which must be within 0.02 of a
                    // whole number.
                    float texels = origin[axis] * halfSize / cascade.texelSize;
                    EXPECT_NEAR(texels, std::round(texels), 0.02f)
                        << c.name << " cascade " << i << " axis " << axis;
                }
                // The camera stands inside every slice's depth range.
                std::array<float, 4> eye = lightClip(cascade.viewProjection, position);
                // The light-space depth of the camera position must lie strictly between 0 and 1.
                EXPECT_GT(eye[2], 0.0f) << c.name;
                EXPECT_LT(eye[2], 1.0f) << c.name;
            }
        }
    }
}

} // namespace
