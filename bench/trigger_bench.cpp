// The level's triggers and the player's melee questions per frame.
//
// "triggers": LevelRuntime::updateTriggers over 200 sphere triggers (every second one noticing living
// hunters and items, mask 0x10 | 0x1000) with 30 hunters walking through them, beside a bare loop of
// the same shape tests (player and hunters against every trigger) that keeps no lists and starts no
// handlers: the ratio is the cost of the bookkeeping. Budget 0.2 ms a frame. Items lying in the level
// are noticed once the world items exist; until then none are tested.
//
// "targets": lockOnTarget and executionTarget over the same 30 hunters beside a bare nearest-hunter
// loop. Budget 20 us.

#include "Game/AI/hunter.h"
#include "Game/Characters/character.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/trigger.h"
#include "bench/side_by_side.h"
#include "tests/support/hunter_harness.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kTriggers = 200;
constexpr int kHunters = 30;

class LoadedBody : public TestSupport::FakeBody {
public:
    LoadedBody() { full.hasMeshes = true; }
    Game::Character* character() override { return &full; }
    Game::Character full;
};

struct TriggerLevel {
    Game::LevelRuntime runtime;
    Game::PlayerSnapshot player;
    float time = 0.0f;

    TriggerLevel() {
        for (int i = 0; i < kTriggers; ++i) {
            const Math::Vector3 centre{float(i % 20) * 5.0f, 0.0f, float(i / 20) * 5.0f};
            Game::LevelRuntime::Trigger trigger =
                Game::makeSphereTrigger("t" + std::to_string(i), centre, 2.0f);
            if (i % 2 == 1)
                trigger.classMask = Game::kTriggerLivingHunters | Game::kTriggerItems;
            runtime.triggers.push_back(std::move(trigger));
        }
        for (int i = 0; i < kHunters; ++i) {
            const Math::Vector3 feet{float(i) * 3.0f, 0.0f, float(i % 10) * 4.0f};
            runtime.hunters.push_back(std::make_unique<Game::Hunter>(
                "h" + std::to_string(i), std::make_unique<LoadedBody>(), feet, float(i), Game::HunterType{},
                100.0f, 'M', Game::HunterBodySize{}));
        }
    }

    // Hunters and the player walk a little each frame, so that lists change.
    void step() {
        time += 1.0f / 60.0f;
        for (size_t i = 0; i < runtime.hunters.size(); ++i)
            runtime.hunters[i]->position.x += 0.05f * std::sin(time + float(i));
        player.position = {50.0f + 40.0f * std::sin(time * 0.3f), 0.0f, 25.0f};
    }
};

void BM_Triggers(benchmark::State& state) {
    TriggerLevel level;
    for (auto _ : state) {
        level.step();
        level.runtime.updateTriggers(level.player);
        level.runtime.scripts.tasks.clear();
    }
}
BENCHMARK(BM_Triggers)->Unit(benchmark::kMicrosecond);

void BM_Triggers_BareShapeTests(benchmark::State& state) {
    TriggerLevel level;
    for (auto _ : state) {
        level.step();
        int inside = 0;
        for (const Game::LevelRuntime::Trigger& trigger : level.runtime.triggers) {
            inside += Game::triggerContains(trigger, level.player.position);
            if (trigger.classMask != 0)
                for (const auto& hunter : level.runtime.hunters)
                    inside += Game::triggerContains(trigger, hunter->feet());
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_Triggers_BareShapeTests)->Unit(benchmark::kMicrosecond);

void BM_Targets(benchmark::State& state) {
    TriggerLevel level;
    level.runtime.typeData.aimLockonDist = 200.0f;
    const Math::Vector3 eye{40.0f, 1.6f, 20.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(level.runtime.lockOnTarget(eye, 0.5f, 0.0f));
        benchmark::DoNotOptimize(level.runtime.executionTarget({40.0f, 0.0f, 20.0f}, 0.5f));
    }
}
BENCHMARK(BM_Targets)->Unit(benchmark::kMicrosecond);

void BM_Targets_BareNearest(benchmark::State& state) {
    TriggerLevel level;
    const Math::Vector3 eye{40.0f, 1.6f, 20.0f};
    for (auto _ : state) {
        const Game::Hunter* best = nullptr;
        float bestDistance = 1e30f;
        for (const auto& hunter : level.runtime.hunters) {
            const float d = Math::length(hunter->feet() - eye);
            if (d < bestDistance) {
                bestDistance = d;
                best = hunter.get();
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_Targets_BareNearest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(
        argc, argv,
        {{"BM_Triggers", "BM_Triggers_BareShapeTests"}, {"BM_Targets", "BM_Targets_BareNearest"}});
}
