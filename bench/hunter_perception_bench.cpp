// Twenty hunters perceiving the player once per frame on the box world: ten stand in view of him,
// ten face away, and two noises are raised every frame. The reference is the brute-force listener
// and watcher: every sight line and every occlusion test cast for every hunter, no cone or range
// test first. Prints microseconds per frame, sight lines per hunter and their share of the frame,
// and the ratio to the reference.

#include "Game/AI/hunter.h"
#include "bench/side_by_side.h"
#include "bench/timed_box_world.h"
#include "bench/timed_frames.h"
#include "tests/support/hunter_harness.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 30.0f;
constexpr int kHunters = 20;

using Bench::TimedBoxWorld;

struct Scene {
    TestSupport::HunterHarness harness;
    TimedBoxWorld collision;
    std::vector<std::unique_ptr<Game::Hunter>> hunters;

    Scene() {
        collision.walls = {{{-5.0f, 0.0f, 1.0f}, {-3.0f, 3.0f, 3.0f}},
                           {{3.0f, 0.0f, 1.0f}, {5.0f, 3.0f, 3.0f}}};
        harness.player.position = {0.0f, 0.0f, 0.0f};
        harness.player.light = 1.0f;
        harness.player.movementNoise = "WALKING";
        harness.aiSounds = {{"RUNNING", {2.0f, 0.0f, 6.0f}}, {"MELEE_SWIPE", {-6.0f, 0.0f, -2.0f}}};
        for (int i = 0; i < kHunters; ++i) {
            // On a ring of 12 m; even hunters face the player, odd ones face away.
            const float angle = float(i) * 6.2831853f / float(kHunters);
            const Math::Vector3 feet{12.0f * std::sin(angle), 0.0f, 12.0f * std::cos(angle)};
            const float heading = i % 2 == 0 ? angle : angle + 3.1415927f;
            std::string name = "h";
            name += std::to_string(i);
            hunters.push_back(harness.makeAwareHunter(name, feet, heading));
        }
    }

    Game::HunterWorld world() {
        Game::HunterWorld view = harness.world();
        view.collision = &collision;
        view.speak = nullptr;
        view.runScript = nullptr;
        return view;
    }

    void frame(bool reference, const Game::HunterWorld& view) {
        for (auto& hunter : hunters) {
            if (!reference) {
                hunter->updatePerception(kDt, view);
                continue;
            }
            // Brute force: all five sight lines and every noise's occlusion test, always.
            const Math::Vector3 eye = hunter->eye();
            int clear = 0;
            for (float height : {1.6f, 1.2f, 0.9f, 0.5f, 0.15f})
                clear +=
                    collision.lineOfSight(eye, harness.player.position + Math::Vector3{0.0f, height, 0.0f});
            clear += collision.lineOfSight(eye, harness.player.position + Math::Vector3{0.0f, 1.2f, 0.0f});
            for (const auto& noise : harness.aiSounds)
                clear += collision.lineOfSight(eye, noise.position + Math::Vector3{0.0f, 0.3f, 0.0f});
            benchmark::DoNotOptimize(clear);
        }
    }
};

void runFrames(benchmark::State& state, bool reference) {
    Scene scene;
    const Game::HunterWorld view = scene.world();
    const Bench::TimedFrames timed = Bench::runTimedFrames(state, [&] { scene.frame(reference, view); });
    const double calls = double(scene.collision.lineOfSightCalls);
    state.counters["los_per_hunter"] = calls / double(timed.frames) / kHunters;
    state.counters["los_share"] = timed.shareOf(scene.collision.lineOfSightSeconds);
}

void BM_Perception(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_Perception)->Unit(benchmark::kMicrosecond);

void BM_Perception_Reference(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_Perception_Reference)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_Perception", "BM_Perception_Reference"}});
}
