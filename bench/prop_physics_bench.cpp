// One 1/30 s step of the physics props: 25 to 200 boxes sliding on a floor, all awake or nine in
// ten asleep. Each case runs with the real ray query over a collision world whose floor is a grid of
// 20,000 triangles, beside the same step with an analytic floor plane, so the printed ratio shows
// the share the ray queries take.
#include "Game/World/prop_physics.h"
#include "Game/World/prop_ray_query.h"
#include "bench/side_by_side.h"

#include <cmath>
#include <random>
#include <string>

namespace {

using Game::PropPhysics;
using Math::Vector3;

Game::CollisionWorld& floorWorld() {
    static Game::CollisionWorld world = [] {
        Game::CollisionWorld w;
        std::vector<Game::TriangleGrid::Triangle> floor;
        for (int z = -50; z < 50; ++z)
            for (int x = -50; x < 50; ++x) {
                const Vector3 a{float(x), 0, float(z)}, b{a.x + 1, 0, a.z}, c{a.x + 1, 0, a.z + 1},
                    d{a.x, 0, a.z + 1};
                floor.push_back({a, b, c});
                floor.push_back({a, c, d});
            }
        w.grid.build(floor, 4.0f);
        return w;
    }();
    return world;
}

PropPhysics::RayHit planeHit(const Vector3& from, const Vector3& to) {
    PropPhysics::RayHit hit;
    if (from.y < 0 || to.y > 0 || from.y == to.y)
        return hit;
    hit.point = from + (to - from) * (from.y / (from.y - to.y));
    hit.normal = {0, 1, 0};
    hit.hit = true;
    return hit;
}

// Boxes on a 1.5 m lattice resting on the floor, each sliding one way at 1 m/s.
PropPhysics scene(int count, bool mostlyAsleep) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0, 1);
    Game::PhysicsType type;
    type.physicsClass = Game::PC_RIGID_CUBOID;
    type.mass = 20;
    type.friction = 0.3f;
    type.bounce = 0.2f;
    PropPhysics props;
    const int side = static_cast<int>(std::ceil(std::sqrt(float(count))));
    for (int i = 0; i < count; ++i) {
        const Vector3 at{(i % side) * 1.5f - 20, 0.5f, (i / side) * 1.5f - 20};
        props.addBody(i, type, false, at, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-0.5f, -0.5f, -0.5f},
                      {0.5f, 0.5f, 0.5f});
        PropPhysics::Body& body = props.bodies.back();
        body.awake = !mostlyAsleep || i % 10 == 0;
        if (body.awake) {
            const float a = 6.2831853f * unit(random);
            body.velocity = {std::cos(a), 0, std::sin(a)};
        }
    }
    return props;
}

void stepProps(benchmark::State& state, int count, bool mostlyAsleep, bool realQuery) {
    const PropPhysics start = scene(count, mostlyAsleep);
    PropPhysics props;
    PropPhysics::StepInput input;
    input.rayQuery = realQuery ? Game::propRayQuery(floorWorld(), props) : PropPhysics::RayQuery(planeHit);
    for (auto _ : state) {
        state.PauseTiming();
        props = start;
        state.ResumeTiming();
        benchmark::DoNotOptimize(props.step(1.0f / 30, input));
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Bench::Pair> pairs;
    for (bool mostlyAsleep : {false, true})
        for (int count : {25, 50, 100, 200}) {
            const std::string name = std::to_string(count) + (mostlyAsleep ? "_90%asleep" : "_awake");
            for (bool realQuery : {true, false}) {
                const std::string full = (realQuery ? "GridFloor_" : "PlaneFloor_") + name;
                benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& state) {
                    stepProps(state, count, mostlyAsleep, realQuery);
                })->Unit(benchmark::kMicrosecond); // repetitions as --benchmark_repetitions asks
            }
            pairs.push_back({"GridFloor_" + name, "PlaneFloor_" + name});
        }
    return Bench::runSideBySide(argc, argv, pairs);
}
