#pragma once

#include "Game/World/level_world.h"
#include "Math/vector3.h"

#include <cstdint>
#include <vector>

namespace Game {

// Four floats side by side, tested together by the segment test below.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));

inline Lanes splat(float value) {
    return Lanes{value, value, value, value};
}

// Four triangles laid out for testing one segment against all of them at once: each as its first
// corner and its two edges from there, the same numbers the one-triangle test derives. Unused lanes
// hold a triangle without area, which the test never reports.
struct TriangleBlock {
    static constexpr uint32_t kUnused = UINT32_MAX;

    Lanes ax, ay, az;
    Lanes e1x, e1y, e1z;                                      // b - a
    Lanes e2x, e2y, e2z;                                      // c - a
    uint32_t index[4] = {kUnused, kUnused, kUnused, kUnused}; // stored triangle index per lane
    // Bounds of the used lanes' corners.
    float minX = 0.0f, maxX = 0.0f;
    float minY = 0.0f, maxY = 0.0f;
    float minZ = 0.0f, maxZ = 0.0f;
};

// A box around part of a segment, widened against rounding.
struct SegmentBox {
    float minX, maxX, minY, maxY, minZ, maxZ;

    // Whether the block's corners come within the box across X and Z; heights are the caller's.
    bool reachesAcross(const TriangleBlock& b) const {
        return b.minX <= maxX && b.maxX >= minX && b.minZ <= maxZ && b.maxZ >= minZ;
    }
};

// A segment's start and direction spread over four lanes.
struct SegmentLanes {
    Lanes fromX, fromY, fromZ;
    Lanes dx, dy, dz;

    SegmentLanes(const Math::Vector3& from, const Math::Vector3& d)
        : fromX(splat(from.x)), fromY(splat(from.y)), fromZ(splat(from.z)), dx(splat(d.x)), dy(splat(d.y)),
          dz(splat(d.z)) {}
};

// Which of the block's triangles the segment from + s d (0 <= s <= 1) hits, as a mask per lane, with
// the fractions in `t`. Every lane goes through exactly the operations, in the same order, of the
// one-triangle test, so the answers are bit for bit those of testing the triangles one by one.
inline LaneMask segmentHits(const TriangleBlock& b, const SegmentLanes& s, Lanes& t) {
    const Lanes px = s.dy * b.e2z - s.dz * b.e2y, py = s.dz * b.e2x - s.dx * b.e2z,
                pz = s.dx * b.e2y - s.dy * b.e2x;
    const Lanes det = b.e1x * px + b.e1y * py + b.e1z * pz;
    const Lanes sx = s.fromX - b.ax, sy = s.fromY - b.ay, sz = s.fromZ - b.az;
    const Lanes u = (sx * px + sy * py + sz * pz) / det;
    const Lanes qx = sy * b.e1z - sz * b.e1y, qy = sz * b.e1x - sx * b.e1z, qz = sx * b.e1y - sy * b.e1x;
    const Lanes v = (s.dx * qx + s.dy * qy + s.dz * qz) / det;
    t = (b.e2x * qx + b.e2y * qy + b.e2z * qz) / det;
    const Lanes zero = splat(0.0f), one = splat(1.0f), tiny = splat(1e-9f);
    // The one-triangle test's rejections, NaNs included: |det| < 1e-9; not 0 <= u <= 1; v < 0 or
    // u + v > 1; not 0 <= t <= 1.
    const LaneMask flat = (det < tiny) & (det > -tiny);
    const LaneMask outsideV = (v < zero) | (u + v > one);
    return ~flat & (u >= zero) & (u <= one) & ~outsideV & (t >= zero) & (t <= one);
}

inline bool anyLane(const LaneMask& mask) {
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
}

// Packs the given stored triangles into blocks, ordered by their lowest corner so that each block
// spans a narrow band of heights.
void packTriangleBlocks(const std::vector<CollisionTriangle>& triangles, std::vector<uint32_t>& indices,
                        std::vector<TriangleBlock>& out);

} // namespace Game
