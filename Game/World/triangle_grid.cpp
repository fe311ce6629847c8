#include "Game/World/triangle_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game {

namespace {

using Math::Vector3;

bool isFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isFinite(const TriangleGrid::Triangle& t) {
    return isFinite(t.a) && isFinite(t.b) && isFinite(t.c);
}

bool inSourceRange(uint32_t source, uint32_t first, uint32_t count) {
    return source >= first && source - first < count;
}

} // namespace

void TriangleGrid::build(const std::vector<Triangle>& input, float minCellSize) {
    triangles.clear();
    sources.clear();
    for (size_t i = 0; i < input.size(); ++i) {
        const Triangle& t = input[i];
        const Vector3 n = Math::cross(t.b - t.a, t.c - t.a);
        const float area2 = Math::dot(n, n);
        // Non-finite corners (or an area that overflows) would make the cell size meaningless.
        if (!(area2 > 1e-12f) || !std::isfinite(area2) || !isFinite(t))
            continue;
        triangles.push_back(t);
        sources.push_back(static_cast<uint32_t>(i));
    }
    cells.clear();
    cellsX = cellsZ = 0;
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
    cellSize = static_cast<float>(std::max(std::max(extX, extZ) * (1.0 / 1024.0), double(minCellSize)));
    cellsX = static_cast<int32_t>(std::min(std::trunc(extX / cellSize), 1024.0)) + 1;
    cellsZ = static_cast<int32_t>(std::min(std::trunc(extZ / cellSize), 1024.0)) + 1;
    cells.assign(size_t(cellsX) * size_t(cellsZ), {});
    for (uint32_t k = 0; k < triangles.size(); ++k) {
        const CellRect r = cellRectOf(triangles[k]);
        for (int32_t z = r.z0; z <= r.z1; ++z)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                cells[size_t(x) + size_t(z) * size_t(cellsX)].push_back(k);
    }
}

int32_t TriangleGrid::cellOf(double offset, int32_t count) const {
    // Clamped in floating point first: a point 1e30 m away is legal input.
    const double cell = std::floor(offset / double(cellSize));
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

std::vector<TriangleGrid::Triangle> TriangleGrid::trianglesOfSources(uint32_t first, uint32_t count) const {
    std::vector<Triangle> out;
    for (size_t k = 0; k < triangles.size(); ++k)
        if (inSourceRange(sources[k], first, count))
            out.push_back(triangles[k]);
    return out;
}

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

void TriangleGrid::removeSourcesFromCells(uint32_t first, uint32_t count) {
    editCellsOfSources(first, count, [](std::vector<uint32_t>& cell, uint32_t k) {
        cell.erase(std::remove(cell.begin(), cell.end(), k), cell.end());
    });
}

void TriangleGrid::addSourcesToCells(uint32_t first, uint32_t count) {
    editCellsOfSources(first, count, [](std::vector<uint32_t>& cell, uint32_t k) {
        if (std::find(cell.begin(), cell.end(), k) == cell.end())
            cell.push_back(k);
    });
}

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

void TriangleGrid::testSegment(uint32_t index, const Vector3& from, const Vector3& d, Hit& best,
                               uint32_t& bestIndex, const SourceFilter* skip) const {
    const Triangle& tri = triangles[index];
    const Vector3 e1 = tri.b - tri.a, e2 = tri.c - tri.a;
    const Vector3 p = Math::cross(d, e2);
    const float det = Math::dot(e1, p);
    if (std::fabs(det) < 1e-9f)
        return;
    const Vector3 s = from - tri.a;
    const float u = Math::dot(s, p) / det;
    if (!(u >= 0.0f && u <= 1.0f))
        return;
    const Vector3 q = Math::cross(s, e1);
    const float v = Math::dot(d, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return;
    const float t = Math::dot(e2, q) / det;
    if (!(t >= 0.0f && t <= 1.0f))
        return;
    // Cells are visited in no particular order, so ties go to the lower stored index explicitly.
    if (best.hit && !(t < best.t || (t == best.t && index < bestIndex)))
        return;
    if (skip && (*skip)(sources[index]))
        return;
    best.hit = true;
    best.t = t;
    bestIndex = index;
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
    uint32_t bestIndex = 0;

    // Only the cells that the segment's X/Z shadow crosses can hold a triangle that it hits: each
    // row of cells is visited over the X range of the part of the segment inside that row (widened
    // a little against rounding; the border rows reach out to infinity, as clamped points do).
    const double margin = double(cellSize) * 1e-3;
    const int32_t z0 = cellZ(std::min(from.z, to.z)), z1 = cellZ(std::max(from.z, to.z));
    for (int32_t z = z0; z <= z1; ++z) {
        double xLow = std::min(from.x, to.x), xHigh = std::max(from.x, to.x);
        if (z0 != z1 && d.z != 0.0f) {
            const double inf = std::numeric_limits<double>::infinity();
            const double slabLow = z == 0 ? -inf : double(originZ) + double(z) * cellSize - margin;
            const double slabHigh =
                z == cellsZ - 1 ? inf : double(originZ) + double(z + 1) * cellSize + margin;
            double t0 = (slabLow - from.z) / d.z, t1 = (slabHigh - from.z) / d.z;
            if (t0 > t1)
                std::swap(t0, t1);
            t0 = std::clamp(t0, 0.0, 1.0);
            t1 = std::clamp(t1, 0.0, 1.0);
            const double xa = double(from.x) + double(d.x) * t0, xb = double(from.x) + double(d.x) * t1;
            xLow = std::min(xa, xb) - margin;
            xHigh = std::max(xa, xb) + margin;
        }
        const int32_t x0 = cellOf(xLow - originX, cellsX), x1 = cellOf(xHigh - originX, cellsX);
        for (int32_t x = x0; x <= x1; ++x)
            for (uint32_t index : cells[size_t(x) + size_t(z) * size_t(cellsX)])
                testSegment(index, from, d, best, bestIndex, skip);
    }
    if (best.hit) {
        const Triangle& tri = triangles[bestIndex];
        Vector3 n = Math::normalize(Math::cross(tri.b - tri.a, tri.c - tri.a));
        if (Math::dot(n, d) > 0.0f)
            n = -n;
        best.normal = n;
        best.source = sources[bestIndex];
    }
    return best;
}

std::optional<float> TriangleGrid::hitDistance(const Vector3& from, const Vector3& to) const {
    const Hit hit = firstHit(from, to);
    if (!hit.hit)
        return std::nullopt;
    return hit.t;
}

bool TriangleGrid::pushSphereOut(Vector3& centre, float radius, Vector3& velocity) const {
    if (cells.empty() || !isFinite(centre) || !std::isfinite(radius))
        return false;
    std::vector<uint32_t> list;
    candidates(centre.x - radius, centre.z - radius, centre.x + radius, centre.z + radius, list);
    bool grounded = false;
    const float r2 = radius * radius;
    for (int pass = 0; pass < 2; ++pass) {
        bool contact = false;
        for (uint32_t index : list) {
            const Triangle& tri = triangles[index];
            const Vector3 w = centre - closestPointOnTriangle(centre, tri);
            const float d2 = Math::dot(w, w);
            if (!(d2 < r2))
                continue;
            contact = true;
            const float d = std::sqrt(d2);
            Vector3 n;
            if (d > 1e-6f) {
                n = w / d;
            } else {
                n = Math::normalize(Math::cross(tri.b - tri.a, tri.c - tri.a));
                if (n.y < 0.0f)
                    n = -n;
            }
            centre += n * (radius - d);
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

TriangleGrid::FloorHit TriangleGrid::heightAt(float x, float z, float maxY) const {
    FloorHit best;
    if (cells.empty() || !std::isfinite(x) || !std::isfinite(z))
        return best;
    uint32_t bestIndex = 0;
    // One cell; its list is not sorted after a remove and add, so ties are broken by index.
    for (uint32_t index : cells[size_t(cellX(x)) + size_t(cellZ(z)) * size_t(cellsX)]) {
        const Triangle& t = triangles[index];
        const float den = (t.b.x - t.a.x) * (t.c.z - t.a.z) - (t.b.z - t.a.z) * (t.c.x - t.a.x);
        if (std::fabs(den) < 1e-9f)
            continue;
        const float u = ((t.c.z - t.a.z) * (x - t.a.x) - (t.c.x - t.a.x) * (z - t.a.z)) / den;
        if (u < 0.0f)
            continue;
        const float v = ((t.b.x - t.a.x) * (z - t.a.z) - (t.b.z - t.a.z) * (x - t.a.x)) / den;
        if (v < 0.0f || u + v > 1.0f)
            continue;
        const float y = t.a.y + (t.b.y - t.a.y) * u + (t.c.y - t.a.y) * v;
        if (!(y <= maxY))
            continue;
        if (best.found && !(y > best.y || (y == best.y && index < bestIndex)))
            continue;
        best = {y, sources[index], u, v, true};
        bestIndex = index;
    }
    return best;
}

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
    const float den = 1.0f / (va + vb + vc);
    return t.a + ab * (vb * den) + ac * (vc * den);
}

} // namespace Game
