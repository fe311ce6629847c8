// World objects per frame. "doors": moveSphere on a generated floor with 100 doors beside the same
// moves with no doors (budget 1.5x), and one Doors::update of 100 doors with 31 pushers (the player
// and 30 hunters; budget 50 us). "pickups": one pick-up pass over 500 items whose halos are all in
// view, the player out of reach of every one (budget 0.3 ms).
#include "Game/Objects/doors.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/World/collision_world.h"
#include "Renderer/mesh.h"
#include "bench/side_by_side.h"

#include <cmath>
#include <memory>
#include <random>

namespace {

using Math::Vector3;

// Shared by every door case: a 200 m by 200 m floor in 2 m squares of two triangles each, 100
// doors placed from a fixed seed, 1,024 move starts and 31 pushers.
struct DoorLevel {
    Game::CollisionWorld world;
    Game::Doors doors;
    std::vector<std::unique_ptr<Renderer::Mesh>> meshes;
    std::vector<Vector3> starts;
    std::vector<Game::Doors::Pusher> pushers;

    DoorLevel() {
        std::vector<Game::TriangleGrid::Triangle> floor;
        for (int z = 0; z < 100; ++z)
            for (int x = 0; x < 100; ++x) {
                const Vector3 a{x * 2.0f, 0, z * 2.0f}, b{a.x + 2, 0, a.z}, c{a.x + 2, 0, a.z + 2},
                    d{a.x, 0, a.z + 2};
                floor.push_back({a, b, c});
                floor.push_back({a, c, d});
            }
        world.grid.build(floor, 4.0f);

        std::mt19937 rng(3);
        std::uniform_real_distribution<float> at(5, 195), angle(-1.5f, 1.5f), unit(-1, 1);
        for (int i = 0; i < 100; ++i) {
            Game::Doors::Door& door = doors.doors.emplace_back();
            door.name = "door" + std::to_string(i);
            door.position = {at(rng), 0, at(rng)};
            door.localAxes = Math::Matrix4::rotationY(angle(rng));
            door.boxMin = {0, 0, -0.05f};
            door.boxMax = {1.2f, 2.2f, 0.05f};
            door.held = false;
            // Every tenth door slides and starts at angle 0; the others take a random angle, and
            // every third door is marked swinging.
            door.sliding = i % 10 == 0;
            door.angle = door.sliding ? 0.0f : angle(rng);
            door.swinging = i % 3 == 0;
            meshes.push_back(std::make_unique<Renderer::Mesh>());
            door.meshes = {meshes.back().get()};
        }
        doors.refreshReach();
        // Moves start near doors (within 3 m of one) and in the open.
        for (int i = 0; i < 1024; ++i) {
            // Odd starts lie within 3 m of door i % 100 in x and z, even ones anywhere on the
            // floor; each is lifted to the body's centre height.
            const Vector3 base = i % 2 ? doors.doors[i % 100].position : Vector3{at(rng), 0, at(rng)};
            starts.push_back(base + Vector3{3 * unit(rng), world.bodyCentreHeight, 3 * unit(rng)});
        }
        // One pusher beside every third door, doors 0 to 90, facing a random horizontal direction;
        // the first takes 65 where the other 30 take 80.
        for (int i = 0; i < 31; ++i)
            pushers.push_back({doors.doors[i * 3].position + Vector3{unit(rng), 1.15f, unit(rng)},
                               {unit(rng), 0, unit(rng)},
                               0.5f,
                               i == 0 ? 65.0f : 80.0f});
    }
};

// Built on first use and then shared, so each case times only its loop and both move cases see the
// same floor, doors and starts.
DoorLevel& level() {
    static DoorLevel instance;
    return instance;
}

void moves(benchmark::State& state, bool withDoors) {
    DoorLevel& l = level();
    // The level outlives each case, so the doors are attached only for the with-doors case and
    // detached after its loop; otherwise the no-doors case would move among them.
    l.world.doors = withDoors ? &l.doors : nullptr;
    size_t i = 0;
    for (auto _ : state) {
        // Starts cycle through all 1,024 points in turn, and centre is a fresh copy, so each move
        // begins at its stored point whatever moveSphere does with it.
        Vector3 centre = l.starts[i++ % l.starts.size()], velocity{1, -0.5f, 0.5f};
        benchmark::DoNotOptimize(l.world.moveSphere(centre, velocity));
        benchmark::DoNotOptimize(centre);
    }
    l.world.doors = nullptr;
}

void BM_MoveSphere100Doors(benchmark::State& state) {
    moves(state, true);
}
void BM_MoveSphereNoDoors(benchmark::State& state) {
    moves(state, false);
}

void BM_DoorsUpdate100With31Pushers(benchmark::State& state) {
    DoorLevel& l = level();
    // A copy, so the update's changes stay out of the shared level the move cases read.
    Game::Doors doors = l.doors;
    for (auto _ : state) {
        doors.update(1.0f / 60.0f, l.pushers);
        doors.events.clear();
        benchmark::DoNotOptimize(doors.doors.data());
    }
    // Only reported beside the time; nothing here checks it.
    state.counters["budget_us"] = 50;
}

void BM_UpdatePickups500Visible(benchmark::State& state) {
    Game::LevelRuntime runtime;
    Game::EntityType type;
    type.name = "Pistol_(CT)";
    type.glow = Game::ItemGlow::forEntityType(0, "BELT_RIGHT");
    std::vector<std::unique_ptr<Renderer::Mesh>> meshes;
    // 500 items on a 25 by 20 grid at 1.5 m spacing, x from -18 to 18 and z from -15 to 13.5, each
    // with one mesh and one halo, kept alive by meshes.
    for (int i = 0; i < 500; ++i) {
        Game::WorldItem& item = runtime.worldItems.emplace_back();
        item.type = &type;
        item.position = {float(i % 25) * 1.5f - 18.0f, 0.0f, float(i / 25) * 1.5f - 15.0f};
        item.centre = item.position + Vector3{0, 0.1f, 0};
        for (int k = 0; k < 2; ++k) {
            meshes.push_back(std::make_unique<Renderer::Mesh>());
            (k == 0 ? item.meshes.emplace_back() : item.halo) = meshes.back().get();
        }
    }
    runtime.cameraPosition = {0, 5, 20};
    runtime.cameraRight = {1, 0, 0};
    runtime.cameraUp = {0, 1, 0};
    // At (100, 0, 100) the player is well outside the grid, so the pass never picks one up and
    // every frame costs the same.
    runtime.playerSnapshot.position = {100, 0, 100};
    for (auto _ : state) {
        runtime.clock += 1.0f / 60.0f;
        runtime.updatePickups(1.0f / 60.0f);
        benchmark::DoNotOptimize(runtime.worldItems.data());
    }
    state.counters["budget_us"] = 300;
}

BENCHMARK(BM_MoveSphere100Doors);
BENCHMARK(BM_MoveSphereNoDoors);
BENCHMARK(BM_DoorsUpdate100With31Pushers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdatePickups500Visible)->Unit(benchmark::kMicrosecond);

} // namespace

// Only the two move cases form a pair; the door update and pick-up cases appear in the usual table
// alone.
int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_MoveSphere100Doors", "BM_MoveSphereNoDoors"}});
}
