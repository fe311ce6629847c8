// The hunters' footsteps: thirty running hunters of the test level in a frame where every one of them
// steps, beside the thirty floor rays those steps cast alone (the steps' own work is the difference;
// budget: within 1.2 times the rays), and in a frame where none steps (no ray; microseconds).

#include "bench/side_by_side.h"
#include "tests/support/test_level.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kHunters = 30;
constexpr float kBefore = 0.1f; // phases: a step lies between them
constexpr float kAfter = 0.3f;

struct Runners {
    TestSupport::TestLevel level;
    std::vector<Game::Hunter*> hunters;
    std::vector<TestSupport::FakeBody*> bodies;
    float before = 0.0f, after = 0.0f; // the run's clip times at the two phases

    Runners() {
        level.load();
        Game::LevelRuntime& runtime = *level.runtime;
        runtime.playerSnapshot.position = {0, 0, 0};
        for (int i = 0; i < kHunters; ++i) {
            std::string name = "r";
            name += std::to_string(i);
            const float angle = float(i) * 0.7f;
            const float radius = 3.0f + float(i % 6) * 2.5f; // within the run's 20 m
            Game::Hunter& hunter =
                level.addHunter(name, {radius * std::cos(angle), 0.0f, radius * std::sin(angle)});
            TestSupport::FakeBody& body = TestSupport::TestLevel::body(hunter);
            body.clips = TestSupport::footstepClips();
            body.current = "Run_Fwd";
            body.clipTime = kAfter * body.clipDuration("Run_Fwd");
            Game::LevelRuntime::FootstepState& steps = runtime.footstepStates[&hunter];
            steps.lastClip = "Run_Fwd";
            steps.phase = kBefore;
            hunters.push_back(&hunter);
            bodies.push_back(&body);
            before = kBefore * body.clipDuration("Run_Fwd");
            after = body.clipTime;
        }
    }

    // Moves every runner's clip on to the other phase: a step falls between the two either way.
    void runOn(bool& early) {
        early = !early;
        for (TestSupport::FakeBody* body : bodies)
            body->clipTime = early ? before : after;
    }
};

void BM_FootstepsStepping(benchmark::State& state) {
    Runners scene;
    Game::LevelRuntime& runtime = *scene.level.runtime;
    bool early = true; // the runners stand at the early phase: the first frame moves on to the late one
    for (auto _ : state) {
        scene.runOn(early);
        for (Game::Hunter* hunter : scene.hunters)
            runtime.hunterFootsteps(*hunter);
        if (runtime.soundQueue.size() != size_t(kHunters))
            state.SkipWithError("not every hunter stepped");
        runtime.soundQueue.clear();
    }
}
BENCHMARK(BM_FootstepsStepping)->Unit(benchmark::kMicrosecond);

void BM_FootstepRaysAlone(benchmark::State& state) {
    Runners scene;
    const Game::CollisionWorld& collision = scene.level.collision;
    bool early = true; // the runners stand at the early phase: the first frame moves on to the late one
    for (auto _ : state) {
        scene.runOn(early); // as the stepping frames do
        for (Game::Hunter* hunter : scene.hunters) {
            const Math::Vector3 feet = hunter->feet();
            benchmark::DoNotOptimize(collision.raycastDetailed(feet + Math::Vector3{0, 0.5f, 0},
                                                               feet - Math::Vector3{0, 1.0f, 0}));
        }
    }
}
BENCHMARK(BM_FootstepRaysAlone)->Unit(benchmark::kMicrosecond);

void BM_FootstepsWithoutSteps(benchmark::State& state) {
    Runners scene;
    Game::LevelRuntime& runtime = *scene.level.runtime;
    for (Game::Hunter* hunter : scene.hunters)
        runtime.footstepStates[hunter].phase = kAfter;
    for (auto _ : state) {
        for (Game::Hunter* hunter : scene.hunters)
            runtime.hunterFootsteps(*hunter); // the phase stays where it was: no step
        if (!runtime.soundQueue.empty())
            state.SkipWithError("a hunter stepped");
    }
}
BENCHMARK(BM_FootstepsWithoutSteps)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_FootstepsStepping", "BM_FootstepRaysAlone"}});
}
