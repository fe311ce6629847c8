/*
 * Sorts stored triangle indices by each triangle's lowest corner height and packs them four at a
 * time into TriangleBlocks, each lane holding a first corner and two edges, with one bounding box
 * per block.
 */
#include "Game/World/triangle_block.h"

#include <algorithm>

namespace Game {

namespace {

float lowestY(const CollisionTriangle& t) {
    return std::min({t.a.y, t.b.y, t.c.y});
}

void include(TriangleBlock& block, const Math::Vector3& p) {
    block.minX = std::min(block.minX, p.x);
    block.maxX = std::max(block.maxX, p.x);
    block.minY = std::min(block.minY, p.y);
    block.maxY = std::max(block.maxY, p.y);
    block.minZ = std::min(block.minZ, p.z);
    block.maxZ = std::max(block.maxZ, p.z);
}

} // namespace

void packTriangleBlocks(const std::vector<CollisionTriangle>& triangles, std::vector<uint32_t>& indices,
                        std::vector<TriangleBlock>& out) {
    // Sorts the caller's vector in place. Ties go to the lower index, so the same set always packs
    // the same way. Because the order ascends, each block's minY is its first triangle's lowest
    // corner and never drops from one block to the next, which lets the segment queries stop
    // early.
    std::sort(indices.begin(), indices.end(), [&triangles](uint32_t l, uint32_t r) {
        const float yl = lowestY(triangles[l]), yr = lowestY(triangles[r]);
        return yl < yr || (yl == yr && l < r);
    });
    out.clear();
    // Rounds up: 9 indices give 3 blocks, the last with one used lane.
    out.reserve((indices.size() + 3) / 4);
    for (size_t first = 0; first < indices.size(); first += 4) {
        // Value-initialisation zeroes every lane, so an unused lane is a triangle at the origin
        // with zero edges, whose det of 0 the test rejects.
        TriangleBlock block{};
        for (int lane = 0; lane < 4; ++lane)
            block.index[lane] = TriangleBlock::kUnused;
        // Bounds start from a real corner, not 0, so they cover only the used lanes.
        const Math::Vector3& seed = triangles[indices[first]].a;
        block.minX = block.maxX = seed.x;
        block.minY = block.maxY = seed.y;
        block.minZ = block.maxZ = seed.z;
        for (size_t lane = 0; lane < 4 && first + lane < indices.size(); ++lane) {
            const uint32_t index = indices[first + lane];
            const CollisionTriangle& t = triangles[index];
            block.index[lane] = index;
            block.ax[lane] = t.a.x;
            block.ay[lane] = t.a.y;
            block.az[lane] = t.a.z;
            block.e1x[lane] = t.b.x - t.a.x;
            block.e1y[lane] = t.b.y - t.a.y;
            block.e1z[lane] = t.b.z - t.a.z;
            block.e2x[lane] = t.c.x - t.a.x;
            block.e2y[lane] = t.c.y - t.a.y;
            block.e2z[lane] = t.c.z - t.a.z;
            for (const Math::Vector3* corner : {&t.a, &t.b, &t.c})
                include(block, *corner);
        }
        out.push_back(block);
    }
}

} // namespace Game
