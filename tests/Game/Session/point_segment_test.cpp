#include "Game/Session/point_segment.h"

#include <gtest/gtest.h>

namespace {

using Math::Vector3;

TEST(PointSegmentDistance, MeasuresToTheNearestPointOfTheSegment) {
    struct Case {
        Vector3 point, a, b;
        float distance;
    } const cases[] = {
        {{0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, 1.0f},       // beside the middle
        {{3, 0, 4}, {-1, 0, 0}, {1, 0, 0}, 4.472136f},  // past b: measured to b
        {{-2, 0, 0}, {-1, 0, 0}, {1, 0, 0}, 1.0f},      // before a: measured to a
        {{0, 0, 0.49f}, {0, 0, 0}, {0, 0, 0}, 0.49f},   // a point segment
        {{1, 0, 0}, {0, 0, 0}, {0.00005f, 0, 0}, 1.0f}, // |b - a|^2 = 2.5e-9: to a, not to b
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Game::pointSegmentDistance(c.point, c.a, c.b), c.distance, 1e-5f);
}

} // namespace
