// Collision queries on a generated level of about 200,000 triangles (a terrain grid plus boxes):
// line of sight for 30 m segments and 300 m diagonals against a brute-force loop over every
// triangle on the same segments, and moveSphere with 20 dynamic objects and 300 prop spheres. After the
// ratios it prints the line-of-sight rates in queries a second (the budget: 10^6 for 30 m).
#include "Game/World/collision_world.h"
#include "bench/generated_level.h"
#include "bench/side_by_side.h"
#include "bench/smoke_run.h"

#include <cmath>
#include <random>

namespace {

using Game::TriangleGrid;
using Math::Vector3;

struct Level {
    // The triangles are kept after the grid is built, because the brute-force reference loops over
    // this list.
    std::vector<TriangleGrid::Triangle> triangles = Bench::generatedLevel();
    Game::CollisionWorld world;
    std::vector<std::pair<Vector3, Vector3>> shortSegments, diagonals;

    Level() {
        world.grid.build(triangles, 4.0f);
        std::mt19937 rng(2);
        // Segment starts lie between 20 and 580 on x and z, at eye heights of 1.5 to 4 m.
        std::uniform_real_distribution<float> at(20, 580), angle(0, 6.2831853f), eye(1.5f, 4);
        for (int i = 0; i < 4096; ++i) {
            const Vector3 from{at(rng), eye(rng), at(rng)};
            const float a = angle(rng);
            // Short segments are horizontal and 30 m long: end = start + 30·(cos a, 0, sin a).
            shortSegments.push_back({from, from + Vector3{30 * std::cos(a), 0, 30 * std::sin(a)}});
        }
        for (int i = 0; i < 64; ++i) {
            // t ranges from 5 to 145, and the end adds 212 on both x and z, so each diagonal is
            // 212·√2 ≈ 299.8 m long at height 6.
            const float t = at(rng) / 4;
            diagonals.push_back({{t, 6, t}, {t + 212, 6, t + 212}}); // 300 m
        }
        std::uniform_real_distribution<float> any(0, 600);
        for (int i = 0; i < 300; ++i)
            world.propSpheres.push_back({{any(rng), 1, any(rng)}, 0.5f});
        for (int id = 0; id < 20; ++id) {
            const float x = any(rng), z = any(rng);
            auto& object = world.dynamicObjects[id];
            // Each dynamic object is two triangles forming a 2 m square at height 1.
            object.grid.build({{{x, 1, z}, {x + 2, 1, z}, {x, 1, z + 2}},
                               {{x + 2, 1, z}, {x + 2, 1, z + 2}, {x, 1, z + 2}}},
                              4.0f);
            // Only even ids use their matrix, a 0.1 m lift whose inverse is stored beside it.
            object.hasMatrix = id % 2 == 0;
            object.matrix = Math::Matrix4::translation({0, 0.1f, 0});
            object.inverse = Math::inverse(object.matrix);
        }
    }
};

const Level& level() {
    // The function-local static builds the level once, on first use, outside any timed loop, and
    // every benchmark shares it.
    static const Level instance;
    return instance;
}

// The reference: every triangle, the same segment test.
bool bruteForceClear(const std::vector<TriangleGrid::Triangle>& triangles, const Vector3& from,
                     const Vector3& to) {
    // Möller–Trumbore with an unnormalised direction d, so t runs from 0 at from to 1 at to.
    const Vector3 d = to - from;
    for (const auto& tri : triangles) {
        const Vector3 e1 = tri.b - tri.a, e2 = tri.c - tri.a, p = Math::cross(d, e2);
        const float det = Math::dot(e1, p);
        // A determinant near zero means the segment runs parallel to the triangle's plane, so the
        // triangle is skipped.
        if (std::fabs(det) < 1e-9f)
            continue;
        const Vector3 s = from - tri.a, q = Math::cross(s, e1);
        const float u = Math::dot(s, p) / det, v = Math::dot(d, q) / det, t = Math::dot(e2, q) / det;
        // A hit needs barycentrics inside the triangle and t within the segment; the first hit
        // makes the segment blocked.
        if (u >= 0 && u <= 1 && v >= 0 && u + v <= 1 && t >= 0 && t <= 1)
            return false;
    }
    return true;
}

void runSegments(benchmark::State& state, const std::vector<std::pair<Vector3, Vector3>>& segments,
                 bool brute) {
    const Level& l = level();
    size_t i = 0;
    for (auto _ : state) {
        // Segments are used in turn and wrap: with 4,096 short segments, iteration 4,096 reuses
        // segment 0.
        const auto& [from, to] = segments[i++ % segments.size()];
        benchmark::DoNotOptimize(brute ? bruteForceClear(l.triangles, from, to)
                                       : l.world.lineOfSight(from, to));
    }
    // One item per iteration makes the reported rate queries per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_LineOfSight30m(benchmark::State& state) {
    runSegments(state, level().shortSegments, false);
}
void BM_BruteForce30m(benchmark::State& state) {
    runSegments(state, level().shortSegments, true);
}
void BM_LineOfSight300mDiagonal(benchmark::State& state) {
    runSegments(state, level().diagonals, false);
}
void BM_BruteForce300mDiagonal(benchmark::State& state) {
    runSegments(state, level().diagonals, true);
}

void BM_MoveSphere(benchmark::State& state) {
    const Level& l = level();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(20, 580);
    for (auto _ : state) {
        // Each call starts at a fresh random spot 2 m up, with velocity (1, -1, 0).
        Vector3 centre{at(rng), 2.0f, at(rng)}, velocity{1, -1, 0};
        benchmark::DoNotOptimize(l.world.moveSphere(centre, velocity));
    }
}

// Repetitions as --benchmark_repetitions asks.
BENCHMARK(BM_LineOfSight30m);
// The brute-force loops run a fixed count of 200 iterations through the helper.
BENCHMARK(BM_BruteForce30m)->Iterations(Bench::fixedIterations(200));
BENCHMARK(BM_LineOfSight300mDiagonal);
BENCHMARK(BM_BruteForce300mDiagonal)->Iterations(Bench::fixedIterations(200));
BENCHMARK(BM_MoveSphere);

} // namespace

int main(int argc, char** argv) {
    // The last list names the benchmarks whose rates are printed, with "queries" as the unit.
    return Bench::runSideBySide(
        argc, argv,
        {{"BM_LineOfSight30m", "BM_BruteForce30m"},
         {"BM_LineOfSight300mDiagonal", "BM_BruteForce300mDiagonal"}},
        nullptr, {{"BM_LineOfSight30m", "queries"}, {"BM_LineOfSight300mDiagonal", "queries"}});
}
