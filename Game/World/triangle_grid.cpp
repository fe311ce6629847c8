/*
 * Files triangles in a uniform grid over X and Z for segment casts, sphere pushes and floor
 * heights. build drops degenerate or non-finite input triangles and keeps the rest as stored
 * triangles, with `sources` mapping each back to its input index. It files each stored index into
 * per-cell lists, used by candidates, pushSphereOut and heightAt, and into per-cell packed
 * TriangleBlocks, used by firstHit and anyHit. The remove, add and shift calls select stored
 * triangles by a range of input indices. Cells are found from current corners and shiftSources
 * moves corners without re-filing, so a moved range must be removed before the shift and added
 * after it for the cells to match.
 */
#include "Game/World/triangle_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Game {

namespace {

using Math::Vector3;

bool isFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isFinite(const TriangleGrid::Triangle& t) {
    return isFinite(t.a) && isFinite(t.b) && isFinite(t.c);
}

// Unsigned subtraction avoids overflow in first + count; first 10 and count 5 accept sources 10 to
// 14.
bool inSourceRange(uint32_t source, uint32_t first, uint32_t count) {
    return source >= first && source - first < count;
}

// How far the spans of a segment are widened on each axis before they are compared with the
// blocks' float bounds: the grid's margin, and more for large values so that float rounding takes
// far less.
struct Widening {
    double x, y, z;
};

// For example, a margin of 0.004 with coordinates near 1e6 gives 0.004 + 10 = 10.004 on that axis.
Widening wideningOf(const Vector3& from, const Vector3& to, double margin) {
    const auto along = [margin](float a, float b) {
        return margin + 1e-5 * std::max(std::fabs(double(a)), std::fabs(double(b)));
    };
    return {along(from.x, to.x), along(from.y, to.y), along(from.z, to.z)};
}

// The span from a to b widened by m, as floats.
void widen(double a, double b, double m, float& low, float& high) {
    // Clamping to the float range keeps the conversion from going past the largest float.
    const double largest = std::numeric_limits<float>::max();
    low = static_cast<float>(std::max(std::min(a, b) - m, -largest));
    high = static_cast<float>(std::min(std::max(a, b) + m, largest));
}

} // namespace

// Rebuilds everything from scratch; earlier triangles, cells and blocks are dropped.
void TriangleGrid::build(const std::vector<Triangle>& input, float minCellSize) {
    triangles.clear();
    sources.clear();
    for (size_t i = 0; i < input.size(); ++i) {
        const Triangle& t = input[i];
        const Vector3 n = Math::cross(t.b - t.a, t.c - t.a);
        // area2 is the squared length of the cross product (four times the squared area), so the
        // test below needs a cross product longer than 1e-6; the negated comparison also drops
        // NaN.
        const float area2 = Math::dot(n, n);
        // Non-finite corners (or an area that overflows) would make the cell size meaningless.
        if (!(area2 > 1e-12f) || !std::isfinite(area2) || !isFinite(t))
            continue;
        triangles.push_back(t);
        sources.push_back(static_cast<uint32_t>(i));
    }
    cells.clear();
    segmentCells.clear();
    cellsX = cellsZ = 0;
    // An empty grid leaves cells empty, which every query checks first.
    if (triangles.empty())
        return;

    float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f;
    for (const Triangle& t : triangles)
        for (const Vector3* v : {&t.a, &t.b, &t.c}) {
            minX = std::min(minX, v->x);
            maxX = std::max(maxX, v->x);
            minZ = std::min(minZ, v->z);
            maxZ = std::max(maxZ, v->z);
        }
    originX = minX;
    originZ = minZ;
    // Extents in double: two finite floats can be further apart than a float holds.
    const double extX = double(maxX) - double(minX), extZ = double(maxZ) - double(minZ);
    // The largest extent divided by 1024, but never under minCellSize. With extents 100 by 40 and
    // minCellSize 4: 100/1024 is below 4, so cellSize is 4, cellsX is 25 + 1 = 26 and cellsZ is 10
    // + 1 = 11; the +1 gives the far edge its own cell.
    cellSize = static_cast<float>(std::max(std::max(extX, extZ) * (1.0 / 1024.0), double(minCellSize)));
    // The cap absorbs rounding from storing cellSize as a float, so a count never exceeds 1025.
    cellsX = static_cast<int32_t>(std::min(std::trunc(extX / cellSize), 1024.0)) + 1;
    cellsZ = static_cast<int32_t>(std::min(std::trunc(extZ / cellSize), 1024.0)) + 1;
    cells.assign(size_t(cellsX) * size_t(cellsZ), {});
    // Segment lists are gathered as plain indices first, then packed per cell so each cell's
    // blocks ascend by height.
    std::vector<std::vector<uint32_t>> segmentLists(cells.size());
    for (uint32_t k = 0; k < triangles.size(); ++k) {
        const CellRect r = cellRectOf(triangles[k]);
        for (int32_t z = r.z0; z <= r.z1; ++z)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                cells[size_t(x) + size_t(z) * size_t(cellsX)].push_back(k);
        const CellRect s = segmentRectOf(triangles[k]);
        for (int32_t z = s.z0; z <= s.z1; ++z)
            for (int32_t x = s.x0; x <= s.x1; ++x)
                segmentLists[size_t(x) + size_t(z) * size_t(cellsX)].push_back(k);
    }
    segmentCells.resize(cells.size());
    for (size_t cell = 0; cell < cells.size(); ++cell)
        packTriangleBlocks(triangles, segmentLists[cell], segmentCells[cell]);
}

int32_t TriangleGrid::cellOf(double offset, int32_t count) const {
    // Clamped in floating point first: a point 1e30 m away is legal input.
    const double cell = std::floor(offset / double(cellSize));
    if (!(cell >= 0.0))
        return 0;
    return cell >= double(count - 1) ? count - 1 : static_cast<int32_t>(cell);
}

// With cellSize 4, offset 8 gives cell 2 from cellOf but 1 here; offset 0 gives -1, clamped to 0.
int32_t TriangleGrid::cellBelow(double offset, int32_t count) const {
    // The cell holding the points just below `offset`: a border belongs to the cell before it.
    const double cell = std::ceil(offset / double(cellSize)) - 1.0;
    if (!(cell >= 0.0))
        return 0;
    return cell >= double(count - 1) ? count - 1 : static_cast<int32_t>(cell);
}

int32_t TriangleGrid::cellX(float x) const {
    return cellOf(double(x) - double(originX), cellsX);
}

int32_t TriangleGrid::cellZ(float z) const {
    return cellOf(double(z) - double(originZ), cellsZ);
}

TriangleGrid::CellRect TriangleGrid::cellRectOf(const Triangle& t) const {
    return {cellX(std::min({t.a.x, t.b.x, t.c.x})), cellZ(std::min({t.a.z, t.b.z, t.c.z})),
            cellX(std::max({t.a.x, t.b.x, t.c.x})), cellZ(std::max({t.a.z, t.b.z, t.c.z}))};
}

// The upper end uses cellBelow, so a triangle whose maximum lies exactly on a border stays out of
// the next cell's blocks; the walk's margin reaches back to it.
TriangleGrid::CellRect TriangleGrid::segmentRectOf(const Triangle& t) const {
    CellRect r = cellRectOf(t);
    // Taking the max with x0 keeps at least one cell.
    r.x1 = std::max(r.x0, cellBelow(double(std::max({t.a.x, t.b.x, t.c.x})) - double(originX), cellsX));
    r.z1 = std::max(r.z0, cellBelow(double(std::max({t.a.z, t.b.z, t.c.z})) - double(originZ), cellsZ));
    return r;
}

// Returns copies in stored order, found by a linear scan.
std::vector<TriangleGrid::Triangle> TriangleGrid::trianglesOfSources(uint32_t first, uint32_t count) const {
    std::vector<Triangle> out;
    for (size_t k = 0; k < triangles.size(); ++k)
        if (inSourceRange(sources[k], first, count))
            out.push_back(triangles[k]);
    return out;
}

// Does nothing on an empty grid; cells are chosen from the triangles' current corners.
template <typename Edit> void TriangleGrid::editCellsOfSources(uint32_t first, uint32_t count, Edit edit) {
    if (cells.empty())
        return;
    for (uint32_t k = 0; k < triangles.size(); ++k) {
        if (!inSourceRange(sources[k], first, count))
            continue;
        const CellRect r = cellRectOf(triangles[k]);
        for (int32_t z = r.z0; z <= r.z1; ++z)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                edit(cells[size_t(x) + size_t(z) * size_t(cellsX)], k);
    }
}

void TriangleGrid::editSegmentCellsOfSources(uint32_t first, uint32_t count, bool add) {
    if (segmentCells.empty())
        return;
    std::vector<std::pair<size_t, uint32_t>> filed; // (cell, stored index), grouped by cell below
    for (uint32_t k = 0; k < triangles.size(); ++k) {
        if (!inSourceRange(sources[k], first, count))
            continue;
        const CellRect r = segmentRectOf(triangles[k]);
        for (int32_t z = r.z0; z <= r.z1; ++z)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                filed.push_back({size_t(x) + size_t(z) * size_t(cellsX), k});
    }
    // Sorting the pairs groups them by cell and orders the indices within each cell.
    std::sort(filed.begin(), filed.end());
    std::vector<uint32_t> indices;
    for (size_t group = 0; group < filed.size();) {
        const size_t cell = filed[group].first;
        indices.clear();
        // Unpacks the cell's current blocks back into plain indices.
        for (const TriangleBlock& block : segmentCells[cell])
            for (uint32_t index : block.index)
                if (index != TriangleBlock::kUnused)
                    indices.push_back(index);
        // Adding skips a triangle already filed, and removing ignores one that is absent.
        for (; group < filed.size() && filed[group].first == cell; ++group) {
            const auto at = std::find(indices.begin(), indices.end(), filed[group].second);
            if (add && at == indices.end())
                indices.push_back(filed[group].second);
            else if (!add && at != indices.end())
                indices.erase(at);
        }
        // Repacking sorts by lowest corner again, keeping the order the queries' early break
        // needs.
        packTriangleBlocks(triangles, indices, segmentCells[cell]);
    }
}

void TriangleGrid::removeSourcesFromCells(uint32_t first, uint32_t count) {
    editCellsOfSources(first, count, [](std::vector<uint32_t>& cell, uint32_t k) {
        // Removes every occurrence of k from the cell list.
        cell.erase(std::remove(cell.begin(), cell.end(), k), cell.end());
    });
    editSegmentCellsOfSources(first, count, false);
}

void TriangleGrid::addSourcesToCells(uint32_t first, uint32_t count) {
    editCellsOfSources(first, count, [](std::vector<uint32_t>& cell, uint32_t k) {
        if (std::find(cell.begin(), cell.end(), k) == cell.end())
            cell.push_back(k);
    });
    editSegmentCellsOfSources(first, count, true);
}

// Blocks hold their own copies of corners and edges, so segment queries keep seeing the old
// positions until the range is re-added.
void TriangleGrid::shiftSources(uint32_t first, uint32_t count, const Vector3& shift) {
    for (size_t k = 0; k < triangles.size(); ++k)
        if (inSourceRange(sources[k], first, count)) {
            triangles[k].a += shift;
            triangles[k].b += shift;
            triangles[k].c += shift;
        }
}

// Covers the clamped, inclusive cell range of the box; the result is sorted without duplicates and
// is empty on an empty grid.
void TriangleGrid::candidates(float minX, float minZ, float maxX, float maxZ,
                              std::vector<uint32_t>& out) const {
    out.clear();
    if (cells.empty())
        return;
    const int32_t x0 = cellX(minX), x1 = cellX(maxX), z0 = cellZ(minZ), z1 = cellZ(maxZ);
    for (int32_t z = z0; z <= z1; ++z)
        for (int32_t x = x0; x <= x1; ++x) {
            const auto& cell = cells[size_t(x) + size_t(z) * size_t(cellsX)];
            out.insert(out.end(), cell.begin(), cell.end());
        }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

template <typename Visit>
void TriangleGrid::walkSegmentCells(const Vector3& from, const Vector3& to, Visit visit) const {
    // Rows of cells are visited from the start's row towards the end's, each over the X range of the
    // part of the segment inside the row, in the segment's X direction. Rows, ranges and heights are
    // widened a little against rounding: a hit computed on a triangle whose far edge lies on a border
    // is found from either side. The border rows reach out to infinity, as clamped points do.
    const Vector3 d = to - from;
    // The margin is a thousandth of a cell.
    const double margin = double(cellSize) * 1e-3;
    const double inf = std::numeric_limits<double>::infinity();
    const Widening widening = wideningOf(from, to, margin);
    const bool bounded = isFinite(d); // not when to - from overflows: then no block is left out
    const int32_t zLow = cellOf(double(std::min(from.z, to.z)) - margin - double(originZ), cellsZ);
    const int32_t zHigh = cellOf(double(std::max(from.z, to.z)) + margin - double(originZ), cellsZ);
    for (int32_t row = 0; row <= zHigh - zLow; ++row) {
        // Rows are visited in the segment's Z direction.
        const int32_t z = d.z >= 0.0f ? zLow + row : zHigh - row;
        double t0 = 0.0, t1 = 1.0;
        // With one row or no Z motion, the whole segment belongs to the row.
        if (zLow != zHigh && d.z != 0.0f) {
            const double slabLow = z == 0 ? -inf : double(originZ) + double(z) * cellSize - margin;
            const double slabHigh =
                z == cellsZ - 1 ? inf : double(originZ) + double(z + 1) * cellSize + margin;
            // These are the fractions where the segment enters and leaves the row's widened slab;
            // the swap handles negative d.z, and clamping keeps them on the segment. Infinite
            // border edges clamp to 0 or 1.
            t0 = (slabLow - from.z) / d.z;
            t1 = (slabHigh - from.z) / d.z;
            if (t0 > t1)
                std::swap(t0, t1);
            t0 = std::clamp(t0, 0.0, 1.0);
            t1 = std::clamp(t1, 0.0, 1.0);
        }
        // The ends of the part of the segment inside this row, kept in double.
        const double xa = double(from.x) + double(d.x) * t0, xb = double(from.x) + double(d.x) * t1;
        const double ya = double(from.y) + double(d.y) * t0, yb = double(from.y) + double(d.y) * t1;
        const double za = double(from.z) + double(d.z) * t0, zb = double(from.z) + double(d.z) * t1;
        // Stays infinite when the segment is unbounded, so no block is culled.
        SegmentBox box{-HUGE_VALF, HUGE_VALF, -HUGE_VALF, HUGE_VALF, -HUGE_VALF, HUGE_VALF};
        if (bounded) {
            widen(xa, xb, widening.x, box.minX, box.maxX);
            widen(ya, yb, widening.y, box.minY, box.maxY);
            widen(za, zb, widening.z, box.minZ, box.maxZ);
        }
        // The X cell range of that part, widened by the margin and clamped.
        const int32_t x0 = cellOf(std::min(xa, xb) - margin - double(originX), cellsX);
        const int32_t x1 = cellOf(std::max(xa, xb) + margin - double(originX), cellsX);
        for (int32_t column = 0; column <= x1 - x0; ++column) {
            const int32_t x = d.x >= 0.0f ? x0 + column : x1 - column;
            // A visit returning false ends the whole walk.
            if (!visit(segmentCells[size_t(x) + size_t(z) * size_t(cellsX)], box))
                return;
        }
    }
}

TriangleGrid::Hit TriangleGrid::firstHit(const Vector3& from, const Vector3& to) const {
    return firstHitOf(from, to, nullptr);
}

TriangleGrid::Hit TriangleGrid::firstHit(const Vector3& from, const Vector3& to,
                                         const SourceFilter& skip) const {
    return firstHitOf(from, to, skip ? &skip : nullptr);
}

TriangleGrid::Hit TriangleGrid::firstHitOf(const Vector3& from, const Vector3& to,
                                           const SourceFilter* skip) const {
    Hit best;
    if (cells.empty() || !isFinite(from) || !isFinite(to))
        return best;
    const Vector3 d = to - from;
    const SegmentLanes segment(from, d);
    uint32_t bestIndex = 0;
    // The visit always returns true, so every cell on the path is searched, and the t-then-index
    // tie rule makes the result independent of visit order.
    walkSegmentCells(from, to, [&](const std::vector<TriangleBlock>& blocks, const SegmentBox& box) {
        for (const TriangleBlock& block : blocks) {
            if (block.minY > box.maxY) // blocks go up by their lowest corner
                break;
            // Also skips blocks outside the box's height span or its X and Z extent.
            if (block.maxY < box.minY || !box.reachesAcross(block))
                continue;
            Lanes t;
            const LaneMask hits = segmentHits(block, segment, t);
            if (!anyLane(hits))
                continue;
            for (int lane = 0; lane < 4; ++lane) {
                if (!hits[lane])
                    continue;
                // A triangle can lie in several cells, and cells hold no particular order: ties go to
                // the lower stored index explicitly.
                const uint32_t index = block.index[lane];
                if (best.hit && !(t[lane] < best.t || (t[lane] == best.t && index < bestIndex)))
                    continue;
                // The filter is asked only about lanes that would beat the current best, and gets
                // the input index.
                if (skip && (*skip)(sources[index]))
                    continue;
                best.hit = true;
                best.t = t[lane];
                bestIndex = index;
            }
        }
        return true;
    });
    if (best.hit) {
        const Triangle& tri = triangles[bestIndex];
        // The face normal of the stored corners, flipped to point against the segment direction.
        Vector3 n = Math::normalize(Math::cross(tri.b - tri.a, tri.c - tri.a));
        if (Math::dot(n, d) > 0.0f)
            n = -n;
        best.normal = n;
        best.source = sources[bestIndex];
    }
    return best;
}

// Stops at the first reported lane, with no filter and no choice of the nearest hit.
bool TriangleGrid::anyHit(const Vector3& from, const Vector3& to) const {
    if (cells.empty() || !isFinite(from) || !isFinite(to))
        return false;
    const SegmentLanes segment(from, to - from);
    bool hit = false;
    walkSegmentCells(from, to, [&](const std::vector<TriangleBlock>& blocks, const SegmentBox& box) {
        for (const TriangleBlock& block : blocks) {
            if (block.minY > box.maxY)
                break;
            if (block.maxY < box.minY || !box.reachesAcross(block))
                continue;
            Lanes t;
            if (anyLane(segmentHits(block, segment, t))) {
                hit = true;
                return false;
            }
        }
        return true;
    });
    return hit;
}

// The value is the fraction t along from to `to`, in 0 to 1, not scaled by the segment's length.
std::optional<float> TriangleGrid::hitDistance(const Vector3& from, const Vector3& to) const {
    const Hit hit = firstHit(from, to);
    if (!hit.hit)
        return std::nullopt;
    return hit.t;
}

// Returns true when any contact normal had y above 0.5; non-finite input changes nothing and
// returns false.
bool TriangleGrid::pushSphereOut(Vector3& centre, float radius, Vector3& velocity) const {
    if (cells.empty() || !isFinite(centre) || !std::isfinite(radius))
        return false;
    std::vector<uint32_t> list;
    // Candidates come once from the starting centre's XZ square and are not refreshed after
    // pushes.
    candidates(centre.x - radius, centre.z - radius, centre.x + radius, centre.z + radius, list);
    bool grounded = false;
    const float r2 = radius * radius;
    // Up to two passes, so a push out of one triangle can be corrected against another; stops when
    // a pass finds no contact.
    for (int pass = 0; pass < 2; ++pass) {
        bool contact = false;
        for (uint32_t index : list) {
            const Triangle& tri = triangles[index];
            const Vector3 w = centre - closestPointOnTriangle(centre, tri);
            const float d2 = Math::dot(w, w);
            // Exactly touching (d2 == r2) is not contact, and NaN is skipped.
            if (!(d2 < r2))
                continue;
            contact = true;
            const float d = std::sqrt(d2);
            Vector3 n;
            // When the centre lies on the triangle, w gives no direction, so the face normal
            // turned upward is used.
            if (d > 1e-6f) {
                n = w / d;
            } else {
                n = Math::normalize(Math::cross(tri.b - tri.a, tri.c - tri.a));
                if (n.y < 0.0f)
                    n = -n;
            }
            // Moves the centre to exactly one radius from the closest point.
            centre += n * (radius - d);
            // A floor-like contact only cancels downward speed. Otherwise the speed into the
            // surface is removed: with n (1, 0, 0) and velocity (-3, 0, 2), k is -3 and velocity
            // becomes (0, 0, 2).
            if (n.y > 0.5f) {
                grounded = true;
                if (velocity.y < 0.0f)
                    velocity.y = 0.0f;
            } else {
                const float k = Math::dot(n, velocity);
                if (k < 0.0f)
                    velocity -= n * k;
            }
        }
        if (!contact)
            break;
    }
    return grounded;
}

// Finds the highest triangle at or below maxY over (x, z), using barycentric coordinates in the XZ
// projection, searched in the single cell holding the point.
TriangleGrid::FloorHit TriangleGrid::heightAt(float x, float z, float maxY) const {
    FloorHit best;
    if (cells.empty() || !std::isfinite(x) || !std::isfinite(z))
        return best;
    uint32_t bestIndex = 0;
    // One cell; its list is not sorted after a remove and add, so ties are broken by index.
    for (uint32_t index : cells[size_t(cellX(x)) + size_t(cellZ(z)) * size_t(cellsX)]) {
        const Triangle& t = triangles[index];
        // den is twice the signed area of the XZ projection, so near-vertical triangles are
        // skipped.
        const float den = (t.b.x - t.a.x) * (t.c.z - t.a.z) - (t.b.z - t.a.z) * (t.c.x - t.a.x);
        if (std::fabs(den) < 1e-9f)
            continue;
        const float u = ((t.c.z - t.a.z) * (x - t.a.x) - (t.c.x - t.a.x) * (z - t.a.z)) / den;
        if (u < 0.0f)
            continue;
        const float v = ((t.b.x - t.a.x) * (z - t.a.z) - (t.b.z - t.a.z) * (x - t.a.x)) / den;
        if (v < 0.0f || u + v > 1.0f)
            continue;
        // u weights b - a and v weights c - a: with u 0.25, v 0.5 and heights a 0, b 4, c 8, y is
        // 1 + 4 = 5.
        const float y = t.a.y + (t.b.y - t.a.y) * u + (t.c.y - t.a.y) * v;
        // The negated comparison also rejects NaN.
        if (!(y <= maxY))
            continue;
        // Keeps the higher floor, and the lower stored index on a tie.
        if (best.found && !(y > best.y || (y == best.y && index < bestIndex)))
            continue;
        best = {y, sources[index], u, v, true};
        bestIndex = index;
    }
    return best;
}

// Tests regions in turn: corner a, corner b, edge ab, corner c, edge ac, edge bc, and otherwise
// the interior. d1 to d6 are dot products of the edges with the vectors from each corner to p.
Vector3 closestPointOnTriangle(const Vector3& p, const TriangleGrid::Triangle& t) {
    const Vector3 ab = t.b - t.a, ac = t.c - t.a, ap = p - t.a;
    const float d1 = Math::dot(ab, ap), d2 = Math::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return t.a;
    const Vector3 bp = p - t.b;
    const float d3 = Math::dot(ab, bp), d4 = Math::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return t.b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return t.a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - t.c;
    const float d5 = Math::dot(ab, cp), d6 = Math::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return t.c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return t.a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
        return t.b + (t.c - t.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Interior case: vb and vc, divided by their sum with va, weight the ab and ac edges.
    const float den = 1.0f / (va + vb + vc);
    return t.a + ab * (vb * den) + ac * (vc * den);
}

} // namespace Game
