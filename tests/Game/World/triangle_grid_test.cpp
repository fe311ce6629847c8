/*
 * Checks TriangleGrid, which sorts triangles into square cells over X and Z, against BruteForce,
 * which simply loops over every input triangle in order. Random and lattice levels are built with
 * 4 m cells and queried through firstHit, hitDistance, anyHit and heightAt. The answers must equal
 * the reference exactly, t and source included, so ties go to the lower source. Then a block of
 * sources is taken out of the cells and put back, while the reference skips the same sources.
 * Further tests cover what build drops, exact segment and floor cases, sphere push-out and
 * closestPointOnTriangle.
 */
#include "Game/World/triangle_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using Game::TriangleGrid;
using Math::Vector3;
using Triangle = TriangleGrid::Triangle;

// Reference answers: every input triangle in order, no grid.
struct BruteForce {
    // Held by reference, so the vector passed in must outlive this object.
    const std::vector<Triangle>& input;
    // Empty means nothing is skipped. Otherwise it has one entry per input triangle, set for
    // sources taken out of the grid's cells.
    std::vector<bool> skipped; // per input triangle: taken out of the cells

    // A triangle counts only if its edge cross product, whose length is twice the area, has a
    // squared length above 1e-12. A 1 by 7e-7 right triangle gives 4.9e-13 and is dropped; 1 by
    // 1.5e-6 gives 2.25e-12 and is kept. NaN makes the comparison false, so such triangles drop
    // too.
    static bool kept(const Triangle& t) {
        const Vector3 n = Math::cross(t.b - t.a, t.c - t.a);
        return Math::dot(n, n) > 1e-12f;
    }

    // Möller–Trumbore test with t running from 0 at `from` to 1 at `to`. Both ends count, so a
    // segment that starts or ends on a triangle hits it. The normal is left empty, because only
    // hit, t and source are compared with it.
    TriangleGrid::Hit firstHit(const Vector3& from, const Vector3& to) const {
        TriangleGrid::Hit best;
        const Vector3 d = to - from;
        for (uint32_t i = 0; i < input.size(); ++i) {
            const Triangle& tri = input[i];
            if (!kept(tri) || (!skipped.empty() && skipped[i]))
                continue;
            const Vector3 e1 = tri.b - tri.a, e2 = tri.c - tri.a, p = Math::cross(d, e2);
            const float det = Math::dot(e1, p);
            // A segment parallel to the plane, including one lying in it, never hits.
            if (std::fabs(det) < 1e-9f)
                continue;
            const Vector3 s = from - tri.a, q = Math::cross(s, e1);
            const float u = Math::dot(s, p) / det, v = Math::dot(d, q) / det, t = Math::dot(e2, q) / det;
            if (u < 0 || u > 1 || v < 0 || u + v > 1 || t < 0 || t > 1)
                continue;
            // Strict less-than keeps the lowest index among equal t, as with the duplicate floor
            // triangles at the end of randomLevel.
            if (!best.hit || t < best.t)
                best = {t, i, {}, true};
        }
        return best;
    }

    // Finds the highest floor at or below maxY under (x, z). Barycentric u and v come from
    // Cramer's rule on the triangle projected onto XZ, and y is interpolated from them.
    TriangleGrid::FloorHit heightAt(float x, float z, float maxY) const {
        TriangleGrid::FloorHit best;
        for (uint32_t i = 0; i < input.size(); ++i) {
            const Triangle& t = input[i];
            if (!kept(t) || (!skipped.empty() && skipped[i]))
                continue;
            const float den = (t.b.x - t.a.x) * (t.c.z - t.a.z) - (t.b.z - t.a.z) * (t.c.x - t.a.x);
            // Vertical triangles project to a line and are never floors.
            if (std::fabs(den) < 1e-9f)
                continue;
            const float u = ((t.c.z - t.a.z) * (x - t.a.x) - (t.c.x - t.a.x) * (z - t.a.z)) / den;
            const float v = ((t.b.x - t.a.x) * (z - t.a.z) - (t.b.z - t.a.z) * (x - t.a.x)) / den;
            if (u < 0 || v < 0 || u + v > 1)
                continue;
            const float y = t.a.y + (t.b.y - t.a.y) * u + (t.c.y - t.a.y) * v;
            // maxY is inclusive. A NaN maxY fails this test for every triangle, so nothing is
            // found. Ties keep the lower index.
            if (y <= maxY && (!best.found || y > best.y))
                best = {y, i, u, v, true};
        }
        return best;
    }
};

// A random level of floors, slopes, walls and a few degenerate triangles over about 120 x 80 m, with
// cells small enough (4 m) that most triangles span several of them.
std::vector<Triangle> randomLevel(std::mt19937& rng) {
    std::uniform_real_distribution<float> x(-60, 60), z(-40, 40), y(-2, 8), size(0.5f, 12), unit(-1, 1);
    std::vector<Triangle> out;
    // Every seventh triangle becomes a wall, with c lifted straight above a. Every fiftieth
    // becomes degenerate, with c on the midpoint of ab. Triangle 0 gets both changes and ends
    // collinear.
    for (int i = 0; i < 400; ++i) {
        const Vector3 a{x(rng), y(rng), z(rng)};
        Triangle t{a, a + Vector3{size(rng), unit(rng), size(rng) * unit(rng)},
                   a + Vector3{size(rng) * unit(rng), unit(rng) * 3, size(rng)}};
        if (i % 7 == 0) // a wall
            t.c = t.a + Vector3{0, size(rng), 0};
        if (i % 50 == 0) // collinear
            t.c = t.a + (t.b - t.a) * 0.5f;
        out.push_back(t);
    }
    // Shared edges and a duplicate, so that equal t values occur.
    out.push_back({{0, 1, 0}, {10, 1, 0}, {0, 1, 10}});
    // Triangles 400 and 402 are identical, and 401 shares their edge from (10,1,0) to (0,1,10).
    // This gives equal t values that only index order can settle.
    out.push_back({{10, 1, 0}, {10, 1, 10}, {0, 1, 10}});
    out.push_back({{0, 1, 0}, {10, 1, 0}, {0, 1, 10}});
    return out;
}

// Runs 10000 random queries and requires exact agreement, floats included. Odd iterations use long
// segments across and beyond the level; even ones use short steps of up to 8 m across and 2 m in
// height. The rng keeps advancing, so each call draws new queries.
void expectSameAnswers(const TriangleGrid& grid, const BruteForce& reference, std::mt19937& rng) {
    // Ends up to 30 m outside the level on every side.
    std::uniform_real_distribution<float> x(-90, 90), z(-70, 70), y(-5, 12), shortStep(-8, 8);
    for (int i = 0; i < 10000; ++i) {
        const Vector3 from{x(rng), y(rng), z(rng)};
        const Vector3 to = i % 2 ? Vector3{x(rng), y(rng), z(rng)}
                                 : from + Vector3{shortStep(rng), shortStep(rng) / 4, shortStep(rng)};
        const TriangleGrid::Hit expected = reference.firstHit(from, to);
        const TriangleGrid::Hit got = grid.firstHit(from, to);
        ASSERT_EQ(got.hit, expected.hit) << "segment " << i;
        if (expected.hit) {
            ASSERT_EQ(got.t, expected.t) << "segment " << i;
            ASSERT_EQ(got.source, expected.source) << "segment " << i;
            ASSERT_NEAR(Math::length(got.normal), 1.0f, 1e-5f);
            // The normal is unit length and faces the segment's start.
            ASSERT_LE(Math::dot(got.normal, to - from), 0.0f);
        }
        ASSERT_EQ(grid.hitDistance(from, to).has_value(), expected.hit);
        ASSERT_EQ(grid.anyHit(from, to), expected.hit) << "segment " << i;

        // The floor query uses the segment's start and a random ceiling from the same height
        // range.
        const float maxY = y(rng);
        const TriangleGrid::FloorHit floor = grid.heightAt(from.x, from.z, maxY);
        const TriangleGrid::FloorHit floorExpected = reference.heightAt(from.x, from.z, maxY);
        ASSERT_EQ(floor.found, floorExpected.found) << "point " << i;
        if (floorExpected.found) {
            ASSERT_EQ(floor.y, floorExpected.y) << "point " << i;
            ASSERT_EQ(floor.source, floorExpected.source) << "point " << i;
            ASSERT_EQ(floor.u, floorExpected.u);
            ASSERT_EQ(floor.v, floorExpected.v);
        }
    }
}

// After the full check, sources 100 to 199 leave the cells and the reference skips the same ones.
// They are then put back, and the two must agree again.
TEST(TriangleGrid, AnswersEqualABruteForceLoopBeforeDuringAndAfterARemoval) {
    std::mt19937 rng(22);
    const std::vector<Triangle> input = randomLevel(rng);
    TriangleGrid grid;
    grid.build(input, 4.0f);
    // The level spans about 120 m in X, so more than 20 columns of 4 m cells are expected and
    // queries cross many cells.
    ASSERT_GT(grid.cellsX, 20);
    BruteForce reference{input, {}};
    expectSameAnswers(grid, reference, rng);

    // Sources 100..199 out of the cells: not found any more, still stored.
    const size_t storedBefore = grid.triangles.size();
    // The arguments are the first source and a count: sources 100 to 199.
    grid.removeSourcesFromCells(100, 100);
    reference.skipped.assign(input.size(), false);
    std::fill(reference.skipped.begin() + 100, reference.skipped.begin() + 200, true);
    expectSameAnswers(grid, reference, rng);
    // Only the cell lists lose them; the stored triangles stay.
    EXPECT_EQ(grid.triangles.size(), storedBefore);
    // trianglesOfSources still returns the removed sources, and after they are put back it must
    // return the same triangles.
    const auto removed = grid.trianglesOfSources(100, 100);

    grid.addSourcesToCells(100, 100);
    reference.skipped.clear();
    expectSameAnswers(grid, reference, rng);
    const auto restored = grid.trianglesOfSources(100, 100);
    ASSERT_EQ(removed.size(), restored.size());
    ASSERT_FALSE(removed.empty());
    EXPECT_EQ(removed.front().a, restored.front().a);
}

// A 60 m terrain of 2 m quads whose corners lie on the 4 m cell borders, with boxes standing on
// lattice points, so that many segments run along borders and through shared corners.
float latticeHeight(int x, int z) {
    return float((x * 7 + z * 3) % 5) * 0.5f - 1.0f;
}

// Triangles 0 to 1799 are the terrain, two per 2 m quad, split along the a to c diagonal. From
// 1800 on come 12 boxes of five faces, ten triangles each, with bases at y = 0 whatever the
// terrain height there.
std::vector<Triangle> latticeLevel() {
    const auto height = latticeHeight;
    std::vector<Triangle> out;
    for (int z = 0; z < 30; ++z)
        for (int x = 0; x < 30; ++x) {
            const Vector3 a{x * 2.0f, height(x, z), z * 2.0f}, b{a.x + 2, height(x + 1, z), a.z},
                c{a.x + 2, height(x + 1, z + 1), a.z + 2}, d{a.x, height(x, z + 1), a.z + 2};
            out.push_back({a, b, c});
            out.push_back({a, c, d});
        }
    for (int i = 0; i < 12; ++i) {
        // Boxes sit at x 10 to 22 and z 14 to 22 in steps of 4, with widths cycling 2, 4, 6. For
        // example, i = 5 gives x = 14, z = 18 and width 6.
        const float x = float(4 * (i % 4) + 10), z = float(4 * (i / 4) + 14), w = float(2 + i % 3 * 2), h = 3;
        const Vector3 p[8] = {{x, 0, z}, {x + w, 0, z}, {x + w, 0, z + w}, {x, 0, z + w},
                              {x, h, z}, {x + w, h, z}, {x + w, h, z + w}, {x, h, z + w}};
        // Four sides and a top as corner indices into p, each split into two triangles; no bottom
        // face.
        const int faces[5][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
        for (const auto& f : faces) {
            out.push_back({p[f[0]], p[f[1]], p[f[2]]});
            out.push_back({p[f[0]], p[f[2]], p[f[3]]});
        }
    }
    return out;
}

// The same segment checks as expectSameAnswers on a fixed list, without floor queries or normal
// checks.
void expectSameSegmentAnswers(const TriangleGrid& grid, const BruteForce& reference,
                              const std::vector<std::pair<Vector3, Vector3>>& segments, const char* kind) {
    for (size_t i = 0; i < segments.size(); ++i) {
        const auto& [from, to] = segments[i];
        const TriangleGrid::Hit expected = reference.firstHit(from, to);
        const TriangleGrid::Hit got = grid.firstHit(from, to);
        ASSERT_EQ(got.hit, expected.hit) << kind << " " << i;
        ASSERT_EQ(grid.anyHit(from, to), expected.hit) << kind << " " << i;
        if (expected.hit) {
            ASSERT_EQ(got.t, expected.t) << kind << " " << i;
            ASSERT_EQ(got.source, expected.source) << kind << " " << i;
        }
    }
}

// Six kinds of segment are chosen to land on cell borders, grid lines and shared vertices. They
// are checked on the full grid, with the boxes out of the cells, and after the boxes are put back.
TEST(TriangleGrid, SegmentsAlongCellBordersAndThroughCornersAnswerAsABruteForceLoop) {
    const std::vector<Triangle> input = latticeLevel();
    TriangleGrid grid;
    grid.build(input, 4.0f);
    // With the origin at 0 and 4 m cells, every second terrain grid line is a cell border.
    ASSERT_EQ(grid.cellSize, 4.0f);
    ASSERT_EQ(grid.originX, 0.0f);
    std::mt19937 rng(74);
    std::uniform_int_distribution<int> lattice(0, 30), border(0, 15);
    std::uniform_real_distribution<float> along(-4, 64), height(-2, 5), offset(-3, 3);
    using Segments = std::vector<std::pair<Vector3, Vector3>>;
    Segments alongX, alongZ, downThroughCorners, throughCorners, flatOnGridLines, anywhere;
    for (int i = 0; i < 400; ++i) {
        // A multiple of 4 from 0 to 60, so these segments lie in a cell-border plane.
        const float b = float(border(rng) * 4);
        alongX.push_back({{along(rng), height(rng), b}, {along(rng), height(rng), b}});
        alongZ.push_back({{b, height(rng), along(rng)}, {b, height(rng), along(rng)}});
        const int cx = lattice(rng), cz = lattice(rng);
        // Exactly on a terrain vertex, where several triangles meet.
        const Vector3 corner{float(cx * 2), latticeHeight(cx, cz), float(cz * 2)};
        downThroughCorners.push_back({corner + Vector3{0, 4, 0}, corner - Vector3{0, 4, 0}});
        const Vector3 w{offset(rng), offset(rng), offset(rng)};
        throughCorners.push_back({corner + w, corner - w});
        // y is one of the five terrain heights, so these flat segments run along grid lines at the
        // level of some vertices.
        const float line = float(lattice(rng) * 2), y = float(lattice(rng) % 5) * 0.5f - 1.0f;
        flatOnGridLines.push_back(i % 2 ? Segments::value_type{{along(rng), y, line}, {along(rng), y, line}}
                                        : Segments::value_type{{line, y, along(rng)}, {line, y, along(rng)}});
        anywhere.push_back({{along(rng), height(rng), along(rng)}, {along(rng), height(rng), along(rng)}});
    }
    const std::pair<const char*, const Segments*> kinds[] = {
        {"along an X border", &alongX},
        {"along a Z border", &alongZ},
        {"down through a corner", &downThroughCorners},
        {"obliquely through a corner", &throughCorners},
        {"flat on a grid line", &flatOnGridLines},
        {"anywhere", &anywhere},
    };
    BruteForce reference{input, {}};
    for (const auto& [kind, segments] : kinds)
        expectSameSegmentAnswers(grid, reference, *segments, kind);

    // The boxes out of the cells and back.
    const uint32_t boxes = 30 * 30 * 2;
    // The terrain has 30 * 30 * 2 = 1800 triangles, so the remaining 120 box triangles leave the
    // cells.
    grid.removeSourcesFromCells(boxes, uint32_t(input.size()) - boxes);
    reference.skipped.assign(input.size(), false);
    std::fill(reference.skipped.begin() + boxes, reference.skipped.end(), true);
    for (const auto& [kind, segments] : kinds)
        expectSameSegmentAnswers(grid, reference, *segments, kind);
    grid.addSourcesToCells(boxes, uint32_t(input.size()) - boxes);
    reference.skipped.clear();
    for (const auto& [kind, segments] : kinds)
        expectSameSegmentAnswers(grid, reference, *segments, kind);
}

// Builds a unit floor triangle plus each row's triangle; only rows marked kept may be stored. Cell
// entries index the stored triangles, and `sources` maps each back to its input position. So entry
// 0 must come from input 0 and any other entry from input 1. The cell size and at least one column
// hold either way.
TEST(TriangleGrid, BuildDropsDegenerateAndNonFiniteTriangles) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Corners 1e38 apart give an edge of 4e38, beyond the float range, so it becomes infinite.
    struct Row {
        const char* what;
        Triangle triangle;
        bool kept;
    } rows[] = {
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false},
        {"area squared 4.9e-13", {{0, 0, 0}, {1, 0, 0}, {0, 0, 7e-7f}}, false},
        {"area squared 2.25e-12", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1.5e-6f}}, true},
        {"NaN corner", {{0, 0, 0}, {1, 0, nan}, {0, 0, 1}}, false},
        {"infinite corner", {{0, 0, 0}, {inf, 0, 0}, {0, 0, 1}}, false},
        {"corners 1e38 apart", {{-2e38f, 0, 0}, {2e38f, 0, 0}, {0, 0, 1}}, false},
        {"unit", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, true},
    };
    for (const Row& row : rows) {
        TriangleGrid grid;
        grid.build({{{5, 0, 5}, {6, 0, 5}, {5, 0, 6}}, row.triangle}, 4.0f);
        EXPECT_EQ(grid.triangles.size(), row.kept ? 2u : 1u) << row.what;
        EXPECT_EQ(grid.cellSize, 4.0f) << row.what;
        EXPECT_GE(grid.cellsX, 1) << row.what;
        for (const auto& cell : grid.cells)
            for (uint32_t index : cell)
                EXPECT_EQ(grid.sources[index], index == 0 ? 0u : 1u) << row.what;
    }
}

// The only triangle is collinear, so nothing is stored and the grid has no cells. Every query
// answers nothing, and pushSphereOut leaves centre and velocity as they were.
TEST(TriangleGrid, EmptyGridAnswersNothing) {
    TriangleGrid grid;
    grid.build({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, 4.0f);
    EXPECT_EQ(grid.cellsX, 0);
    EXPECT_EQ(grid.cellsZ, 0);
    EXPECT_FALSE(grid.firstHit({0, 1, 0}, {0, -1, 0}).hit);
    EXPECT_FALSE(grid.heightAt(0, 0, 100).found);
    Vector3 centre{0, 0, 0}, velocity{1, -3, 0};
    EXPECT_FALSE(grid.pushSphereOut(centre, 0.5f, velocity));
    EXPECT_EQ(centre, Vector3(0, 0, 0));
    EXPECT_EQ(velocity, Vector3(1, -3, 0));
}

// A segment touching the floor at an end hits at t = 0 or 1, and the duplicate floor reports
// source 0. The normal faces the start even from below. Segments in the floor's plane, beside it,
// with a NaN start or from 1e30 away all miss. The segment from z = 7 to z = 3 crosses the wall at
// z = 5, so t = 0.5.
TEST(TriangleGrid, SegmentCases) {
    // Floor triangle 0 at y = 0 and a copy of it (1) at the same place, a wall (2) at z = 5.
    TriangleGrid grid;
    grid.build({{{-4, 0, -4}, {4, 0, -4}, {-4, 0, 4}},
                {{-4, 0, -4}, {4, 0, -4}, {-4, 0, 4}},
                {{-4, 0, 5}, {4, 0, 5}, {-4, 4, 5}}},
               4.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* what;
        Vector3 from, to;
        bool hit;
        float t;
        uint32_t source;
        Vector3 normal;
    } rows[] = {
        {"ends on the floor", {-1, 2, -1}, {-1, 0, -1}, true, 1.0f, 0, {0, 1, 0}},
        {"starts on the floor", {-1, 0, -1}, {-1, -2, -1}, true, 0.0f, 0, {0, 1, 0}},
        {"from below: normal faces the start", {-1, -2, -1}, {-1, 2, -1}, true, 0.5f, 0, {0, -1, 0}},
        {"in the floor's plane", {-3, 0, -3}, {1, 0, -1}, false, 0, 0, {}},
        {"into the wall's back", {0, 1, 7}, {0, 1, 3}, true, 0.5f, 2, {0, 0, 1}},
        {"misses beside", {5, 2, -1}, {5, -2, -1}, false, 0, 0, {}},
        {"NaN start", {nan, 2, 0}, {0, -2, 0}, false, 0, 0, {}},
        {"from 1e30 away", {-1e30f, 1, 0}, {0, -1, -1}, false, 0, 0, {}},
    };
    for (const Row& row : rows) {
        const TriangleGrid::Hit hit = grid.firstHit(row.from, row.to);
        EXPECT_EQ(hit.hit, row.hit) << row.what;
        EXPECT_EQ(grid.anyHit(row.from, row.to), row.hit) << row.what;
        if (!row.hit)
            continue;
        EXPECT_EQ(hit.t, row.t) << row.what;
        EXPECT_EQ(hit.source, row.source) << row.what;
        EXPECT_NEAR(hit.normal.x, row.normal.x, 1e-6f) << row.what;
        EXPECT_NEAR(hit.normal.y, row.normal.y, 1e-6f) << row.what;
        EXPECT_NEAR(hit.normal.z, row.normal.z, 1e-6f) << row.what;
    }
}

// maxY picks the highest floor at or under it, inclusive: 2 gives the lower floor and 3 the upper.
// (9, 9) lies outside both floors, since x + z exceeds 8.
TEST(TriangleGrid, FloorCases) {
    // Floors at y = 0 (source 1) and y = 3 (source 0); a wall (2) that is never a floor.
    TriangleGrid grid;
    grid.build({{{0, 3, 0}, {8, 3, 0}, {0, 3, 8}},
                {{0, 0, 0}, {8, 0, 0}, {0, 0, 8}},
                {{1, 0, 1}, {1, 9, 1}, {2, 0, 2}}},
               4.0f);
    struct Row {
        float x, z, maxY;
        bool found;
        float y;
        uint32_t source;
    } rows[] = {
        {1, 1, 2, true, 0, 1},       {1, 1, 10, true, 3, 0},  {1, 1, 3, true, 3, 0},
        {1, 1, -0.5f, false, 0, 0},  {9, 9, 10, false, 0, 0}, {1, 1, std::nanf(""), false, 0, 0},
        {1e30f, 1, 10, false, 0, 0}, {2, 4, 10, true, 3, 0},
    };
    for (const Row& row : rows) {
        const TriangleGrid::FloorHit f = grid.heightAt(row.x, row.z, row.maxY);
        EXPECT_EQ(f.found, row.found) << row.x << " " << row.z << " " << row.maxY;
        if (row.found) {
            EXPECT_EQ(f.y, row.y);
            EXPECT_EQ(f.source, row.source);
        }
    }
    // For the upper floor at (2, 4): den = 8 * 8 = 64, u = 8 * 2 / 64 = 0.25 and v = 8 * 4 / 64 =
    // 0.5.
    const TriangleGrid::FloorHit f = grid.heightAt(2, 4, 10);
    EXPECT_FLOAT_EQ(f.u, 0.25f);
    EXPECT_FLOAT_EQ(f.v, 0.5f);
}

// Radius 0.5 against a floor at y = 0 and a wall at x = 2. A sunk sphere moves out to exactly the
// radius, and the velocity loses only its part heading into the surface. Falling at -3 becomes 0
// on the floor and 3 into the wall becomes 0, while rising or leaving keeps its speed. Only floor
// contact reports grounded. Touching at exactly the radius, or lying in the floor's plane past its
// edge, changes nothing.
TEST(TriangleGrid, SpherePushOut) {
    TriangleGrid grid;
    // A floor at y = 0 and a wall in the plane x = 2 facing -X.
    grid.build({{{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}},
                {{5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                {{2, 0, -5}, {2, 0, 5}, {2, 5, -5}},
                {{2, 0, 5}, {2, 5, 5}, {2, 5, -5}}},
               4.0f);
    struct Row {
        const char* what;
        Vector3 centre, velocity;
        bool grounded;
        Vector3 centreAfter, velocityAfter;
    } rows[] = {
        {"sunk into the floor, falling", {0, 0.3f, 0}, {1, -3, 0}, true, {0, 0.5f, 0}, {1, 0, 0}},
        {"sunk into the floor, rising", {0, 0.3f, 0}, {0, 2, 0}, true, {0, 0.5f, 0}, {0, 2, 0}},
        {"against the wall", {1.7f, 2, 0}, {3, -1, 2}, false, {1.5f, 2, 0}, {0, -1, 2}},
        {"leaving the wall", {1.7f, 2, 0}, {-3, 0, 0}, false, {1.5f, 2, 0}, {-3, 0, 0}},
        {"touching at the radius", {0, 0.5f, 0}, {0, -1, 0}, false, {0, 0.5f, 0}, {0, -1, 0}},
        {"on the floor's plane outside it", {0, 0, 7}, {0, -1, 0}, false, {0, 0, 7}, {0, -1, 0}},
    };
    for (const Row& row : rows) {
        Vector3 centre = row.centre, velocity = row.velocity;
        EXPECT_EQ(grid.pushSphereOut(centre, 0.5f, velocity), row.grounded) << row.what;
        EXPECT_NEAR(centre.x, row.centreAfter.x, 1e-5f) << row.what;
        EXPECT_NEAR(centre.y, row.centreAfter.y, 1e-5f) << row.what;
        EXPECT_NEAR(centre.z, row.centreAfter.z, 1e-5f) << row.what;
        EXPECT_NEAR(velocity.x, row.velocityAfter.x, 1e-5f) << row.what;
        EXPECT_NEAR(velocity.y, row.velocityAfter.y, 1e-5f) << row.what;
        EXPECT_NEAR(velocity.z, row.velocityAfter.z, 1e-5f) << row.what;
    }

    // A centre lying on the floor is pushed up along the floor's normal, whatever its winding.
    Vector3 centre{0, 0, 0}, velocity{0, -1, 0};
    // Both floor triangles wind to a -Y normal, yet a centre lying exactly in their plane still
    // moves to +0.5.
    EXPECT_TRUE(grid.pushSphereOut(centre, 0.5f, velocity));
    EXPECT_NEAR(centre.y, 0.5f, 1e-6f);
}

// The triangle has legs of 4 along X and Z; the points lie in each region around it: three
// corners, three edges and the inside. (3, -1, 3) lies beyond the long edge and lands on its
// midpoint (2, 0, 2). (1, 3, 1) projects straight down.
TEST(TriangleGrid, ClosestPointRegions) {
    const Triangle t{{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
    struct Row {
        Vector3 point, closest;
    } rows[] = {
        {{-1, 2, -1}, {0, 0, 0}}, {{6, 1, -1}, {4, 0, 0}}, {{-1, 0, 6}, {0, 0, 4}}, {{2, 5, -3}, {2, 0, 0}},
        {{-2, 1, 2}, {0, 0, 2}},  {{3, -1, 3}, {2, 0, 2}}, {{1, 3, 1}, {1, 0, 1}},
    };
    for (const Row& row : rows) {
        const Vector3 q = Game::closestPointOnTriangle(row.point, t);
        EXPECT_NEAR(q.x, row.closest.x, 1e-6f);
        EXPECT_NEAR(q.y, row.closest.y, 1e-6f);
        EXPECT_NEAR(q.z, row.closest.z, 1e-6f);
    }
}

} // namespace
