// Particle effects: one frame of simulation and sprites, the effect-file parser, and placed-model
// meshes, each beside a reference on the same input.
#include "Assets/dff_reader.h"
#include "Assets/read_file.h"
#include "Game/Objects/fx_system.h"
#include "Game/Runtime/placed_model.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"
#include "tests/support/fxp_writer.h"

#include "side_by_side.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Game::FxSystem;

// 20 looping instances of a spark effect in its own axes, 512 particles alive.
struct Frame {
    FxSystem::Effect effect;
    FxSystem fx;
    Renderer::Scene scene;
    Renderer::TextureStore textures;
    // A fixed seed makes the emitters' random draws the same on every run, so each run times the
    // same particles.
    std::mt19937 random{20822};

    // Builds one emitter with constant and ramped tracks, spawns 20 instances of its effect, then
    // steps 60 Hz frames until the pool is full. The timed frames therefore start from a full
    // pool, not from the ramp-up.
    Frame() {
        FxSystem::Emitter e;
        e.texture = "fx_spark";
        e.tracks["EMRATE.RATE"] = FxSystem::Track::constant(400.0f);
        e.tracks["EMLIFE.LIFE"] = FxSystem::Track::constant(30.0f);
        e.tracks["EMANGLE.MAX"] = FxSystem::Track::constant(30.0f);
        e.tracks["EMSPEED.SPEED"] = FxSystem::Track::constant(2.0f);
        e.tracks["FORCE.FORCEZ"] = FxSystem::Track::constant(-9.8f);
        e.tracks["FRICTION.FRICTION"] = FxSystem::Track::constant(0.5f);
        e.tracks["SIZE.SIZEX"] = FxSystem::Track::ramp(0.1f, 0.3f);
        e.tracks["COLOUR.RED"] = FxSystem::Track::ramp(255.0f, 40.0f);
        e.tracks["COLOUR.ALPHA"] = FxSystem::Track::ramp(255.0f, 0.0f);
        effect.name = "Sparks";
        effect.length = 2.0f;
        effect.looping = true;
        effect.cullDistance = 1000.0f;
        effect.emitters.push_back(e);
        // Instances sit one unit apart along x, from 0 to 19, all at y 1 and z -5.
        for (int i = 0; i < 20; ++i)
            fx.spawn(&effect, {float(i), 1.0f, -5.0f}, {0, 0, 1}, true);
        // Stops at the first step that brings the count to FxSystem::kMaxParticles or past it.
        while (fx.particles.size() < FxSystem::kMaxParticles)
            fx.update(1.0f / 60.0f, random);
    }
};

void BM_FxFrame512Particles(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) {
        // Each iteration is one 60 Hz simulation step followed by building sprites with the same
        // camera arguments every time.
        frame.fx.update(1.0f / 60.0f, frame.random);
        frame.fx.buildSprites(frame.scene, frame.textures, {0, 1, 10}, {1, 0, 0}, {0, 1, 0});
        benchmark::DoNotOptimize(frame.fx.sprites.data());
    }
    // Reports the final particle count, so a run whose pool was not full shows in the output.
    state.counters["particles"] = double(frame.fx.particles.size());
}

// The floor: 512 points moved by their velocities under a force, one pass.
void BM_BareLoop512Points(benchmark::State& state) {
    // The reference moves the same number of points with a simple Euler step (velocity then
    // position) under a constant downward force.
    std::vector<Math::Vector3> positions(512), velocities(512, {0.1f, 2.0f, 0.3f});
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < positions.size(); ++i) {
            velocities[i] += Math::Vector3{0, -9.8f, 0} * dt;
            positions[i] += velocities[i] * dt;
        }
        benchmark::DoNotOptimize(positions.data());
        // ClobberMemory keeps the stores from being dropped or merged across iterations.
        benchmark::ClobberMemory();
    }
}

// A generated effect file of about 2 MB: many effects of four emitters with keyed tracks.
const std::string& effectFilePath() {
    // The static is built once per process, on the first call, so every benchmark reads one shared
    // file.
    static const std::string path = [] {
        std::vector<TestSupport::FxpEffect> effects;
        std::string text;
        // The size is checked each pass, but text only grows every 50 effects, so the file passes
        // 2 MiB (2u << 20 = 2,097,152 bytes) by up to one batch.
        for (int i = 0; text.size() < (2u << 20); ++i) {
            TestSupport::FxpEmitter emitter{"core", "fx_spark", 2, {}, {}};
            for (const char* parameter : {"RATE", "LIFE", "SPEED", "RED", "ALPHA"})
                emitter.tracks.push_back({"GROUP", parameter, false, {{0, 1}, {0.5f, 2}, {1, 3}}});
            effects.push_back(
                {"Effect" + std::to_string(i), 2.0f, 2, 50.0f, {emitter, emitter, emitter, emitter}});
            if (effects.size() == 50) {
                text += TestSupport::writeEffectFile(effects);
                effects.clear();
            }
        }
        const auto p = (std::filesystem::temp_directory_path() / "tavomire-bench-effects.fxp").string();
        std::ofstream(p, std::ios::binary).write(text.data(), std::streamsize(text.size()));
        std::atexit([] { std::remove(effectFilePath().c_str()); });
        return p;
    }();
    return path;
}

void BM_LoadProject2MB(benchmark::State& state) {
    // The file is read once, outside the timing. Each iteration loads into a fresh FxSystem, so
    // effects never pile up across iterations.
    const auto bytes = Assets::readFile(effectFilePath()).value();
    const std::string text(bytes.begin(), bytes.end());
    for (auto _ : state) {
        FxSystem fx;
        fx.loadProject(text);
        benchmark::DoNotOptimize(fx.effects.size());
    }
    // Bytes processed let the report show parse throughput, comparable with the plain read below.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The reference reads the same file every iteration, so the file-reading cost is inside the timed
// figure.
void BM_ReadFile2MB(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state) {
        auto bytes = Assets::readFile(effectFilePath());
        size = bytes.value().size();
        benchmark::DoNotOptimize(bytes.value().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// A clump of 20,000 triangles over a 101 x 101 vertex grid, four materials.
Assets::DffClump gridClump() {
    // 101 x 101 = 10,201 vertices at integer positions on z = 0. The last two vertex fields run
    // from 0 to 1 across the grid.
    auto geometry = std::make_shared<Assets::DffGeometry>();
    constexpr uint32_t kSide = 101;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            geometry->vertices.push_back({float(x), float(y), 0, 0, 0, 1, x / 100.0f, y / 100.0f});
    for (uint32_t y = 0; y + 1 < kSide; ++y)
        for (uint32_t x = 0; x + 1 < kSide; ++x) {
            // Materials change every 25 columns: x 0–24 uses 0, 25–49 uses 1, 50–74 uses 2 and
            // 75–99 uses 3.
            const uint32_t v = y * kSide + x, material = (x / 25) % 4;
            // Two triangles per quad. For x = 0, y = 0 they are (0, 1, 101) and (1, 102, 101),
            // which gives 100 × 100 × 2 = 20,000 triangles.
            geometry->triangles.push_back({v, v + 1, v + kSide, material});
            geometry->triangles.push_back({v + 1, v + kSide + 1, v + kSide, material});
        }
    // Four materials, so every index from 0 to 3 above is valid.
    geometry->materials.resize(4);
    Assets::DffClump clump;
    clump.atomics.push_back({geometry, "grid"});
    return clump;
}

void BM_BuildPlacedModel20kTriangles(benchmark::State& state) {
    const Assets::DffClump clump = gridClump();
    const Math::Matrix4 turn = Math::Matrix4::rotationY(0.5f);
    for (auto _ : state) {
        // A fresh scene each iteration keeps meshes from earlier iterations out of it.
        Renderer::Scene scene;
        benchmark::DoNotOptimize(Game::buildPlacedMeshes(clump, turn, 1.0f, nullptr, scene).size());
    }
    // 20,000 matches the triangle count gridClump builds.
    state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}

// The floor: every corner of the same triangles turned once into a flat list.
void BM_TurnCorners20kTriangles(benchmark::State& state) {
    const Assets::DffClump clump = gridClump();
    const Assets::DffGeometry& g = *clump.atomics[0].geometry;
    const Math::Matrix4 turn = Math::Matrix4::rotationY(0.5f);
    for (auto _ : state) {
        // 60,000 corners are reserved up front, so the floor pays for no reallocation.
        std::vector<Math::Vector3> corners;
        corners.reserve(g.triangles.size() * 3);
        for (const Assets::DffTriangle& t : g.triangles)
            for (uint32_t index : {t.vertexA, t.vertexB, t.vertexC}) {
                const Assets::DffVertex& v = g.vertices[index];
                corners.push_back(turn.transformDirection({v.px, v.py, v.pz}));
            }
        benchmark::DoNotOptimize(corners.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 20000);
}

BENCHMARK(BM_FxFrame512Particles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLoop512Points)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadProject2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFile2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPlacedModel20kTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnCorners20kTriangles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Each case is paired with the reference that does the least work on the same input.
    return Bench::runSideBySide(argc, argv,
                                {{"BM_FxFrame512Particles", "BM_BareLoop512Points"},
                                 {"BM_LoadProject2MB", "BM_ReadFile2MB"},
                                 {"BM_BuildPlacedModel20kTriangles", "BM_TurnCorners20kTriangles"}});
}
