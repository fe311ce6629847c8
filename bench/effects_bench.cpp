// The session's effects: a decal added to a large generated world beside a bare loop of its box
// test over the same triangles, and one frame of the gun effects beside a bare loop over as many
// records.
#include "Game/Objects/gunfire_event.h"
#include "Game/Session/decals.h"
#include "Game/Session/gun_fx.h"
#include "Game/Tables/entity_types.h"
#include "Game/World/level_world.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"

#include "side_by_side.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int kGrid = 317; // 317 x 317 quads: 200,978 triangles
constexpr float kCell = 0.5f;

// A rolling floor of 200k triangles, 158 m across, with a colour per triangle.
const Game::LevelWorld& generatedWorld() {
    // The static persists, and a non-empty triangle list marks it built, so only the first call
    // generates the floor.
    static Game::LevelWorld world;
    if (!world.collisionTriangles.empty())
        return world;
    const auto height = [](int x, int z) {
        // Heights swing within ±0.3 m.
        return 0.3f * std::sin(0.2f * float(x)) * std::cos(0.17f * float(z));
    };
    const auto at = [&](int x, int z) {
        // Vertices are 0.5 m apart, so 317 quads span 158.5 m.
        return Math::Vector3{float(x) * kCell, height(x, z), float(z) * kCell};
    };
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x) {
            // Each quad gives two triangles that share the diagonal from (x, z) to (x+1, z+1).
            world.collisionTriangles.push_back({at(x, z), at(x, z + 1), at(x + 1, z + 1)});
            world.collisionTriangles.push_back({at(x, z), at(x + 1, z + 1), at(x + 1, z)});
        }
    // Each triangle gets the same opaque grey, written as three RGBA sets.
    world.floorColours.assign(world.collisionTriangles.size(),
                              {0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f, 1});
    return world;
}

Math::Vector3 randomSpot(std::mt19937& random) {
    // Spots stay 1 m inside the floor's edges, from 1 to 157.5 on x and z, with y 0.
    std::uniform_real_distribution<float> along(1.0f, float(kGrid) * kCell - 1.0f);
    return {along(random), 0.0f, along(random)};
}

// Adds decals of 0.7 m at random spots (the queue full, so each add also drops the oldest).
void BM_DecalAdd200kTriangles(benchmark::State& state) {
    const Game::LevelWorld& world = generatedWorld();
    Renderer::Scene scene;
    Renderer::TextureStore textures;
    textures.addPicture("blood", 2, 2, std::vector<uint8_t>(16, 255), 0);
    Game::Decals decals;
    decals.reset(&scene, nullptr, &world, &textures);
    std::mt19937 random(5);
    // The queue is filled to kMaxDecals before timing, so every timed add runs with it full.
    for (size_t i = 0; i < Game::Decals::kMaxDecals; ++i)
        decals.add(1, randomSpot(random), {0, 1, 0}, 0.7f, -1.0f, random);
    for (auto _ : state)
        benchmark::DoNotOptimize(decals.add(1, randomSpot(random), {0, 1, 0}, 0.7f, -1.0f, random));
    state.counters["triangles"] = double(world.collisionTriangles.size());
}

// The reference: the add's box test alone over the same triangles.
void BM_BareBoxTest200kTriangles(benchmark::State& state) {
    const Game::LevelWorld& world = generatedWorld();
    std::mt19937 random(5);
    // Half of the decal's 0.7 m size gives a box of ±0.35 m around each spot.
    const float k = 0.35f;
    for (auto _ : state) {
        const Math::Vector3 c = randomSpot(random);
        size_t inside = 0;
        for (const Game::CollisionTriangle& t : world.collisionTriangles) {
            // A triangle is outside on an axis when all three of its vertices are below the low
            // bound or all are above the high one.
            const auto out = [](float a, float b, float d, float low, float high) {
                return (a < low && b < low && d < low) || (a > high && b > high && d > high);
            };
            inside +=
                !(out(t.a.x, t.b.x, t.c.x, c.x - k, c.x + k) || out(t.a.y, t.b.y, t.c.y, c.y - k, c.y + k) ||
                  out(t.a.z, t.b.z, t.c.z, c.z - k, c.z + k));
        }
        benchmark::DoNotOptimize(inside);
    }
}

// 32 shells in flight, 4 lit flash lights and 64 live streaks.
struct GunFrame {
    Renderer::Scene scene;
    Renderer::TextureStore levelTextures;
    Game::GunFx fx{0x53484C4C};

    GunFrame() {
        fx.scene = &scene;
        fx.textures.addPicture("fx_streak", 2, 2, std::vector<uint8_t>(16, 255), 0);
        fx.textures.addPicture("fx_fire1", 2, 2, std::vector<uint8_t>(16, 255), 0);
        fx.streakTexture = fx.textures.find("fx_streak");
        fx.flashTexture = fx.textures.find("fx_fire1");
        Game::EntityType gun;
        gun.flashPos = {0, 0.1f, 0.3f};
        // 16 pellet tracers, each from (0, 1, 0) to (3, 1, -30).
        std::vector<Game::ShotTracer> pellets(16, {{0, 1, 0}, {3, 1, -30}, false});
        // Four shots, from guns placed 1 m apart along x.
        for (int i = 0; i < 4; ++i)
            fx.fire(gun, Math::Matrix4::translation({float(i), 1, 0}), pellets, 0.0f, true);
        for (int i = 0; i < 32; ++i) {
            Game::GunFx::Shell shell;
            shell.inUse = true;
            shell.position = {float(i) * 0.1f, 1.0f, 0.0f};
            shell.velocity = {1.0f, 2.0f, 0.5f};
            shell.spin = {8, 0, 12};
            shell.lifetime = 6.0f;
            shell.armedFloor = -1e9f; // never lands: every frame moves all 32
            fx.shells.push_back(shell);
        }
    }
    void rewind() {
        for (Game::GunFx::Quad& q : fx.quads)
            q.age = 0.0f, q.duration = 1e9f;
        for (Game::GunFx::FlashLight& l : fx.lights)
            l.timeLeft = 1e9f;
    }
};

void BM_GunFxUpdate(benchmark::State& state) {
    GunFrame frame;
    frame.rewind();
    for (auto _ : state) {
        // The update gets (0, 1.6, 5) as its second argument and null as its third.
        frame.fx.update(1.0f / 60.0f, {0, 1.6f, 5}, nullptr);
        benchmark::DoNotOptimize(frame.fx.quads.data());
    }
    state.counters["quads"] = double(frame.fx.quads.size());
    state.counters["shells"] = double(frame.fx.shells.size());
}

// The reference: 100 points moved by their velocities and a matrix written for each.
void BM_BareLoop100Transforms(benchmark::State& state) {
    std::vector<Math::Vector3> positions(100), velocities(100, {1.0f, 2.0f, 0.5f});
    std::vector<Math::Matrix4> transforms(100);
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < positions.size(); ++i) {
            // Gravity of 9.81 m/s² is applied, then the position moves and a translation times a
            // y-rotation is written for each point.
            velocities[i].y -= 9.81f * dt;
            positions[i] += velocities[i] * dt;
            transforms[i] =
                Math::Matrix4::translation(positions[i]) * Math::Matrix4::rotationY(positions[i].x);
        }
        benchmark::DoNotOptimize(transforms.data());
        // ClobberMemory makes the stores count, so the loop is not dropped.
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_DecalAdd200kTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBoxTest200kTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GunFxUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLoop100Transforms)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv,
                                {{"BM_DecalAdd200kTriangles", "BM_BareBoxTest200kTriangles"},
                                 {"BM_GunFxUpdate", "BM_BareLoop100Transforms"}});
}
