/*
 * Measures a point's distance to a segment by projecting the point onto the segment's line.
 */
#include "Game/Session/point_segment.h"

#include <algorithm>

namespace Game {

float pointSegmentDistance(const Math::Vector3& point, const Math::Vector3& a, const Math::Vector3& b) {
    const Math::Vector3 along = b - a;
    const float lengthSquared = Math::dot(along, along);
    float t = 0.0f;
    // The projection is clamped to [0,1]. For example, with a=(0,0,0), b=(2,0,0) and point
    // (1,1,0), t=0.5, the nearest point is (1,0,0) and the distance is 1.
    if (lengthSquared > 1e-8f)
        t = std::clamp(Math::dot(point - a, along) / lengthSquared, 0.0f, 1.0f);
    return Math::length(point - (a + along * t));
}

} // namespace Game
