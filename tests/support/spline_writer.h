#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace TestSupport {

// Writer of camera-path point files (splines.spl): per path a 52-byte block head (44 unread bytes,
// the uint32 point count at 44, 4 unread bytes) and the points as three floats each, blocks back to
// back, no file header.
struct SplineBlockSpec {
    SplineBlockSpec(std::vector<Math::Vector3> points = {},
                    std::optional<uint32_t> claimedCount = std::nullopt)
        : points(std::move(points)), claimedCount(claimedCount) {}

    std::vector<Math::Vector3> points;
    std::optional<uint32_t> claimedCount; // written in place of points.size() when set
};

std::vector<uint8_t> writeSplines(const std::vector<SplineBlockSpec>& blocks);

} // namespace TestSupport
