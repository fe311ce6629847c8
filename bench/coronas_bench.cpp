// The frame's coronas: the visible list of 80 lamps and 10 torches (a lamp beam and a glare each) on
// a generated level of about 200,000 triangles, occlusion by the collision world's segment test,
// beside the same segment tests alone.
#include "Game/Session/coronas.h"
#include "Game/World/collision_world.h"
#include "Renderer/camera.h"
#include "bench/generated_level.h"
#include "bench/side_by_side.h"

#include <cmath>
#include <random>

namespace {

using Math::Vector3;

struct Frame {
    std::vector<Game::TriangleGrid::Triangle> triangles = Bench::generatedLevel();
    Game::CollisionWorld world;
    Renderer::Camera camera;
    std::vector<Game::Corona> lamps, torches;
    std::vector<std::pair<Vector3, Vector3>> segments; // the ones the visible list tests, in order

    Frame() {
        world.grid.build(triangles, 4.0f);
        camera.setPerspective(4.0f / 3.0f, 50.0f, 0.1f, 1000.0f);
        camera.setPose({300, 4, 300}, 0.6f, 0.0f, 0.0f);
        camera.refresh();
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> offset(-50, 50), height(3, 7), unit(-1, 1);
        for (int i = 0; i < 80; ++i) {
            Game::Corona lamp;
            // Lamps are scattered up to 50 m from the camera on x and z, at heights of 3 to 7 m.
            lamp.position = camera.position + Vector3{offset(rng), 0, offset(rng)};
            lamp.position.y = height(rng);
            lamp.brightness = 255.0f;
            lamp.key = i;
            // Every third lamp (keys 0, 3, 6 …) gets the ghosts flag.
            lamp.flags |= i % 3 == 0 ? Game::Corona::kGhosts : 0;
            lamps.push_back(lamp);
        }
        for (int i = 0; i < 10; ++i) {
            Game::Corona beam;
            // Each torch sits 2.5 m below the eye, up to 12.5 m aside, with z offset from -22.5 to
            // 2.5 m.
            beam.position = camera.position + Vector3{offset(rng) / 4, -2.5f, -10 + offset(rng) / 4};
            beam.direction = Math::normalize(Vector3{unit(rng), unit(rng), unit(rng)});
            beam.flags = Game::Corona::kBeam | Game::Corona::kOn;
            beam.distanceLimit = 40.0f;
            // The glare is a copy of the beam with its own flags, brightness and distance limit,
            // so both share position and direction.
            Game::Corona glare = beam;
            glare.flags = Game::Corona::kGhosts | Game::Corona::kOn;
            glare.brightness = 200.0f;
            glare.distanceLimit = 70.0f;
            torches.push_back(beam);
            torches.push_back(glare);
        }
        // One recording pass runs visible with the same seed the benchmark uses and logs every
        // segment it asks about, in order, so the reference replays those tests.
        std::mt19937 random(0x5EED);
        Game::CoronaView recording = view();
        recording.segmentClear = [this](const Vector3& a, const Vector3& b) {
            segments.push_back({a, b});
            return world.segmentClear(a, b);
        };
        Game::CoronaList::visible(recording, lamps, random, torches);
    }

    Game::CoronaView view() const {
        Game::CoronaView v;
        v.camera = camera.position;
        const Math::Matrix4 m = camera.viewProjection;
        // Each row is a dot of the view-projection matrix with (p, 1). A w that is not above 0.1
        // (including NaN) gives a default projection; otherwise clip x and y map to 0..1, so 0.4
        // becomes 0.7.
        v.project = [m](const Vector3& p) {
            const auto row = [&](int r) {
                return m.at(r, 0) * p.x + m.at(r, 1) * p.y + m.at(r, 2) * p.z + m.at(r, 3);
            };
            const float w = row(3);
            if (!(w > 0.1f))
                return Game::CoronaProjection{};
            return Game::CoronaProjection{row(0) / w * 0.5f + 0.5f, row(1) / w * 0.5f + 0.5f, w, true};
        };
        // Capturing this is sound because the Frame is a static that lives for the whole program.
        v.segmentClear = [this](const Vector3& a, const Vector3& b) { return world.segmentClear(a, b); };
        v.ghostMode = 2;
        return v;
    }
};

const Frame& frame() {
    static const Frame instance;
    return instance;
}

void BM_CoronasVisible80Lamps10Torches(benchmark::State& state) {
    const Frame& f = frame();
    Game::CoronaView v = f.view();
    std::mt19937 random(0x5EED);
    size_t sprites = 0;
    for (auto _ : state) {
        // Frame count and time advance in every iteration, by 16 in time.
        ++v.frame;
        v.time += 16;
        const auto out = Game::CoronaList::visible(v, f.lamps, random, f.torches);
        sprites = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Counters report how many segments the recording pass tested and how many sprites the last
    // iteration produced.
    state.counters["segments"] = double(f.segments.size());
    state.counters["sprites"] = double(sprites);
}

// The reference: the same segment tests alone.
void BM_SegmentClearAlone(benchmark::State& state) {
    const Frame& f = frame();
    for (auto _ : state) {
        size_t clear = 0;
        for (const auto& [a, b] : f.segments)
            clear += f.world.segmentClear(a, b);
        benchmark::DoNotOptimize(clear);
    }
    state.counters["segments"] = double(f.segments.size());
}

BENCHMARK(BM_CoronasVisible80Lamps10Torches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentClearAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_CoronasVisible80Lamps10Torches", "BM_SegmentClearAlone"}});
}
