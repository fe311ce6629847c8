// The runtime's per-checkpoint and per-frame costs of this part of the level, each beside a named
// reference on the same input:
// - a checkpoint's world snapshot and script-variable block of 2,000 placed instances (300 of them
//   spawned) and 500 level variables, beside serialising the same records into the save's area;
// - the dead-body discovery of one frame with 40 hunters and 8 bodies, beside a brute-force pass in
//   which every hunter looks at every body;
// - the physics props' frame with 50 bodies and 20 hunters, beside the solver's step alone.
#include "Game/Runtime/level_runtime.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Game/World/prop_ray_query.h"
#include "bench/side_by_side.h"
#include "tests/support/hunter_harness.h"

#include <memory>
#include <string>

namespace {

using Game::LevelRuntime;
using Math::Vector3;

// 1,700 world instances and 300 spawned ones of mixed classes, and 500 level variables.
struct CheckpointScene {
    Game::LevelWorld world;
    std::unique_ptr<LevelRuntime> runtime = std::make_unique<LevelRuntime>();
    CheckpointScene() {
        // The world's scale is set to 1 before any instance is placed.
        world.scale = 1;
        // The five classes repeat by i % 5, so each one gets 340 of the 1,700 placed instances.
        const char* classes[] = {"Base_Inst", "Door_Inst", "Light_Inst", "Trigger_Inst", "CameraData"};
        for (int32_t i = 0; i < 1700; ++i) {
            Assets::InstRecord instance;
            // Type names repeat every 37 instances: instance 40 gets "Type3", the same as instance
            // 3.
            instance.typeName = "Type" + std::to_string(i % 37);
            instance.name = "inst" + std::to_string(i);
            instance.className = classes[i % 5];
            // Instances sit on a grid 40 wide: instance 85 is at (5, 2, 0.5).
            instance.position = {float(i % 40), float(i / 40), 0.5f};
            // Each record holds i % 14 copies of i, so parameter lists run from 0 to 13 entries:
            // instance 15 gets one entry, 15, and instance 13 gets thirteen 13s.
            instance.params.assign(size_t(i % 14), i);
            // Each id is taken from the world's counter and the counter advances, so after the
            // loop it stands 1,700 past where it started.
            instance.id = world.nextInstanceId++;
            world.instances.push_back(std::move(instance));
        }
        // The runtime holds the world only as a raw pointer. The world is declared first, so it is
        // built before the runtime and destroyed after it.
        runtime->levelWorld = &world;
        for (int32_t i = 0; i < 300; ++i) {
            Assets::InstRecord spawned;
            spawned.typeName = "Spawned";
            spawned.name = "spawned" + std::to_string(i);
            spawned.className = "Base_Inst";
            spawned.params = {1, 2, 3};
            // Spawned ids continue past the placed ones without advancing the counter: spawned 5
            // gets nextInstanceId + 5, and the counter still reads the value after the last placed
            // instance.
            spawned.id = world.nextInstanceId + i;
            runtime->spawnedInstances.push_back(std::move(spawned));
        }
        for (int32_t i = 0; i < 500; ++i)
            runtime->levelVariables.push_back({"var" + std::to_string(i), i * 16, 0, 0, {}});
        // The data block is 8,192 entries, each 7.
        runtime->levelDataBlock.assign(8192, 7);
    }
};

void snapshot(benchmark::State& state) {
    CheckpointScene scene;
    for (auto _ : state) {
        // Both snapshots are taken in every iteration, and both results go to DoNotOptimize so
        // that neither call is dropped.
        benchmark::DoNotOptimize(scene.runtime->worldSnapshot({1, 0, 1}, 0.5f, 80.0f));
        benchmark::DoNotOptimize(scene.runtime->scriptStateSnapshot());
    }
}

void serialise(benchmark::State& state) {
    CheckpointScene scene;
    Game::SaveFile file;
    // The records are built once, outside the loop, with the same arguments as the snapshot
    // benchmark, so only serializeRecords is timed on identical data.
    file.records = scene.runtime->worldSnapshot({1, 0, 1}, 0.5f, 80.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.serializeRecords());
}

// 40 hunters in a 50 m square, 8 of them dead; every body in plain view of some hunters.
struct BodyScene {
    TestSupport::BoxWorld box;
    std::unique_ptr<LevelRuntime> runtime = std::make_unique<LevelRuntime>();
    BodyScene() {
        for (int i = 0; i < 40; ++i) {
            auto body = std::make_unique<TestSupport::FakeBody>();
            Game::HunterType type;
            // Hunters stand 8 to a row, 6 m apart, in 5 rows: hunter 13 stands at (30, 0, 6).
            const Vector3 feet{float(i % 8) * 6.0f, 0, float(i / 8) * 6.0f};
            auto hunter =
                std::make_unique<Game::Hunter>("h" + std::to_string(i), std::move(body), feet,
                                               float(i) * 0.7f, type, 100.0f, 'M', Game::HunterBodySize{});
            // Every fifth hunter (4, 9, … 39) is marked dead, which gives the 8 bodies.
            if (i % 5 == 4)
                hunter->state = Game::HunterState::Dead;
            runtime->director.addEntity(hunter->name);
            runtime->hunters.push_back(std::move(hunter));
        }
    }
    Game::HunterWorld view() {
        Game::HunterWorld world = runtime->world();
        // The view's collision is replaced by the box world, so every sight test in both
        // benchmarks runs against the same geometry.
        world.collision = &box;
        return world;
    }
};

void discovery(benchmark::State& state) {
    BodyScene scene;
    const Game::HunterWorld view = scene.view();
    for (auto _ : state) {
        // Found bodies are cleared so that each iteration starts from the same empty set, not from
        // the previous pass's results.
        scene.runtime->foundBodies.clear();
        scene.runtime->updateDeadBodies(view);
    }
}

void everyoneLooks(benchmark::State& state) {
    BodyScene scene;
    const Game::HunterWorld view = scene.view();
    // 32 living finders times 8 dead hunters gives 256 canSeeBody calls per iteration.
    for (auto _ : state)
        for (const auto& finder : scene.runtime->hunters)
            if (finder->state != Game::HunterState::Dead)
                for (const auto& body : scene.runtime->hunters)
                    if (body->state == Game::HunterState::Dead)
                        benchmark::DoNotOptimize(finder->canSeeBody(body->feet(), 0.5f, view));
}

// 50 awake boxes sliding on a 100 m floor grid among 20 hunters and the player.
struct PropScene {
    Game::CollisionWorld floor;
    std::unique_ptr<LevelRuntime> runtime = std::make_unique<LevelRuntime>();
    Game::PropPhysics start;
    PropScene() {
        std::vector<Game::TriangleGrid::Triangle> triangles;
        // A 100 by 100 grid of 1 m quads from -50 to 50, two triangles each, makes 20,000 floor
        // triangles at y 0.
        for (int z = -50; z < 50; ++z)
            for (int x = -50; x < 50; ++x) {
                const Vector3 a{float(x), 0, float(z)}, b{a.x + 1, 0, a.z}, c{a.x + 1, 0, a.z + 1},
                    d{a.x, 0, a.z + 1};
                triangles.push_back({a, b, c});
                triangles.push_back({a, c, d});
            }
        floor.grid.build(triangles, 4.0f);
        // The floor is declared before the runtime, so it outlives the pointer stored here.
        runtime->collision = &floor;
        Game::PhysicsType type;
        type.physicsClass = Game::PC_RIGID_CUBOID;
        type.mass = 20;
        type.friction = 0.3f;
        for (int i = 0; i < 50; ++i) {
            // Boxes go 8 to a row, 1.5 m apart, from -6: box 10 is at (-3, 0.5, -4.5). With
            // half-extents of 0.5 the boxes rest on the y = 0 floor, and the identity matrix
            // leaves them unrotated.
            const Vector3 at{float(i % 8) * 1.5f - 6, 0.5f, float(i / 8) * 1.5f - 6};
            start.addBody(i, type, i % 4 == 0, at, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-0.5f, -0.5f, -0.5f},
                          {0.5f, 0.5f, 0.5f});
            // Every body is forced awake. x velocity is 1 and z velocity cycles -1, 0, 1 by i % 3.
            start.bodies.back().awake = true;
            start.bodies.back().velocity = {1, 0, float(i % 3) - 1};
        }
        // The 20 hunters stand in a line at z 9, x from -10 to 9.
        for (int i = 0; i < 20; ++i) {
            auto body = std::make_unique<TestSupport::FakeBody>();
            Game::HunterType type;
            runtime->hunters.push_back(std::make_unique<Game::Hunter>(
                "h" + std::to_string(i), std::move(body), Vector3{float(i) - 10, 0, 9}, 0.0f, type, 100.0f,
                'M', Game::HunterBodySize{}));
        }
        // The player stands at (0, 0, -9) and is alive.
        runtime->playerSnapshot.position = {0, 0, -9};
        runtime->playerSnapshot.alive = 1;
    }
};

void propsFrame(benchmark::State& state) {
    PropScene scene;
    const Game::HunterWorld view = scene.runtime->world();
    for (auto _ : state) {
        // The start state is copied back untimed, so every timed frame steps the same 50 bodies
        // from the same state instead of from the last frame's result.
        state.PauseTiming();
        scene.runtime->propPhysics = scene.start;
        state.ResumeTiming();
        scene.runtime->updatePhysicsProps(1.0f / 30, view);
    }
}

void stepAlone(benchmark::State& state) {
    PropScene scene;
    Game::PropPhysics props;
    Game::PropPhysics::StepInput input;
    // The ray query is built over the floor and this benchmark's own props, which are reset from
    // the start state in each iteration.
    input.rayQuery = Game::propRayQuery(scene.floor, props);
    for (size_t i = 0; i < scene.runtime->hunters.size(); ++i)
        input.movers.push_back({int32_t(i), scene.runtime->hunters[i]->feet(), 1.8f, 0.35f, 80, {}});
    // The mover with id -1 is placed at the player's position from PropScene.
    input.movers.push_back({-1, {0, 0, -9}, 1.8f, 0.35f, 65, {}});
    for (auto _ : state) {
        state.PauseTiming();
        // The reset is untimed, as in propsFrame, so both benchmarks step the same starting state.
        props = scene.start;
        state.ResumeTiming();
        benchmark::DoNotOptimize(props.step(1.0f / 30, input));
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("PhysicsPropsFrame_50_20", propsFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("StepAlone_50_20", stepAlone)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Snapshot_2000", snapshot)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SerializeRecords_2000", serialise)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DeadBodies_40_8", discovery)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("EveryoneLooks_40_8", everyoneLooks)->Unit(benchmark::kMicrosecond);
    // Each pair puts a runtime benchmark beside its reference, by the names registered above.
    return Bench::runSideBySide(argc, argv,
                                {{"Snapshot_2000", "SerializeRecords_2000"},
                                 {"DeadBodies_40_8", "EveryoneLooks_40_8"},
                                 {"PhysicsPropsFrame_50_20", "StepAlone_50_20"}});
}
