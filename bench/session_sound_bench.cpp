// The session's sound events. The acoustic probe's full sweep (ten updates) on the generated 200k
// triangle level beside the same rays cast straight through the collision world; and a near shot of
// weapon kind 39 through playSoundEvents beside the four playSfx calls of its layers, on the test level
// with a numbered sound bank and the audio engine on OpenAL's null backend.
#include "Game/Session/game_session.h"
#include "Game/Sound/acoustic_probe.h"
#include "Game/World/collision_world.h"
#include "Renderer/camera.h"
#include "bench/generated_level.h"
#include "bench/side_by_side.h"
#include "tests/support/sample_sound_bank.h"
#include "tests/support/test_level_session.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace {

using Math::Vector3;

struct ProbeLevel {
    Game::CollisionWorld world;
    std::vector<Vector3> listeners;
    std::vector<std::vector<std::pair<Vector3, Vector3>>> sweeps; // the rays of each listener's sweep

    ProbeLevel() {
        const std::vector<Game::TriangleGrid::Triangle> triangles = Bench::generatedLevel();
        world.grid.build(triangles, 4.0f);
        world.materialClasses.assign(triangles.size(), 1); // every surface stops sound
        std::mt19937 rng(4);
        std::uniform_real_distribution<float> at(20, 580), eye(3, 5);
        for (int i = 0; i < 64; ++i) {
            const Vector3 listener{at(rng), eye(rng), at(rng)};
            listeners.push_back(listener);
            auto& rays = sweeps.emplace_back();
            Game::AcousticProbe probe;
            for (int update = 0; update < 10; ++update)
                probe.update(listener, {0, 0, -1}, listener - Vector3{0, 3, 0},
                             [&](const Vector3& from, const Vector3& to) {
                                 rays.push_back({from, to});
                                 return world.hitsAlong(from, to);
                             });
        }
    }
};

const ProbeLevel& probeLevel() {
    static const ProbeLevel instance;
    return instance;
}

void BM_ProbeSweep(benchmark::State& state) {
    const ProbeLevel& level = probeLevel();
    const Game::AcousticProbe::RayTest rays = [&level](const Vector3& from, const Vector3& to) {
        return level.world.hitsAlong(from, to);
    };
    Game::AcousticProbe probe;
    size_t i = 0;
    for (auto _ : state) {
        const Vector3& listener = level.listeners[i++ % level.listeners.size()];
        for (int update = 0; update < 10; ++update)
            probe.update(listener, {0, 0, -1}, listener - Vector3{0, 3, 0}, rays);
        benchmark::DoNotOptimize(probe.openness(-1));
    }
}

void BM_SweepRaysAlone(benchmark::State& state) {
    const ProbeLevel& level = probeLevel();
    size_t i = 0;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& [from, to] : level.sweeps[i++ % level.sweeps.size()])
            sum += level.world.hitsAlong(from, to).value_or(0.0f);
        benchmark::DoNotOptimize(sum);
    }
}

// The test level's session with a numbered bank and an open engine; the camera 5 m from the shot.
struct SoundSession {
    TestSupport::TestLevelSession t;
    Vector3 shot;

    SoundSession() {
        setenv("ALSOFT_DRIVERS", "null", 0);
        TestSupport::writeSampleSoundBank(t.level.root.path(), {});
        std::ostringstream sink;
        std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
        t.load();
        t.assets.loadSfxBank(t.options.gameRoot);
        t.audio.init();
        std::cout.rdbuf(out);
        t.session->camera->position = {0, 3, 10};
        shot = t.session->camera->position + Vector3{5, 0, 0};
    }
};

SoundSession& soundSession() {
    static SoundSession instance;
    return instance;
}

void BM_ShotEvent(benchmark::State& state) {
    SoundSession& s = soundSession();
    Game::GameSession& session = *s.t.session;
    for (auto _ : state) {
        session.playSoundEvents(39, 11, 0.0f, s.shot);
        s.t.audio.stopAll();
    }
}

void BM_FourPlaySfx(benchmark::State& state) {
    SoundSession& s = soundSession();
    Game::GameSession& session = *s.t.session;
    const struct {
        const char* name;
        float pan;
    } layers[] = {{"#187", 270}, {"#188", 90}, {"#185", 270}, {"#186", 90}};
    for (auto _ : state) {
        for (const auto& layer : layers)
            session.playSfx(layer.name, s.shot, 0.8f, false, 1000.0f, 0.707f, nullptr, 1.15f, layer.pan);
        s.t.audio.stopAll();
    }
}

BENCHMARK(BM_ProbeSweep);
BENCHMARK(BM_SweepRaysAlone);
BENCHMARK(BM_FourPlaySfx);
BENCHMARK(BM_ShotEvent);

} // namespace

// The shot and its four plays share one audio engine, whose mixer and voice buffers favour whichever
// case runs second: the repetitions run in a shuffled order unless the command line says otherwise.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    return Bench::runSideBySide(int(args.size()), args.data(),
                                {{"BM_ProbeSweep", "BM_SweepRaysAlone"}, {"BM_ShotEvent", "BM_FourPlaySfx"}});
}
