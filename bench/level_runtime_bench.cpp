// The level runtime's frame: the test level's update with twenty hunters at 1/60 s beside the same
// hunters' own updates alone (the runtime's overhead is the difference; budget: the whole frame within
// 2 ms, the overhead within 0.2 ms), the share of the frame each main step takes, and entity lookups
// by name among 1,000 names beside a bare hash lookup of the already lower-cased names.

#include "Game/Script/value.h"
#include "bench/side_by_side.h"
#include "tests/support/test_level.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One frame at 60 Hz.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kHunters = 20;

using Clock = std::chrono::steady_clock;

struct Level {
    TestSupport::TestLevel level;
    // Set up before the constructor body runs, and passed to every update the benchmarks make.
    Game::PlayerSnapshot player = TestSupport::TestLevel::playerAt({-10, 0, 0}, 0.05f);

    Level() {
        level.load();
        level.start();
        for (int i = 0; i < kHunters; ++i) {
            std::string name = "h";
            name += std::to_string(i);
            // Places the hunters on a grid of five columns, at x = 2, 5, 8, 11, 14 and z = -6, -3,
            // 0, 3.
            level.addHunter(name, {float(i % 5) * 3.0f + 2.0f, 0.0f, float(i / 5) * 3.0f - 6.0f}, float(i));
        }
    }
};

void BM_LevelUpdate(benchmark::State& state) {
    Level scene;
    Game::LevelRuntime& runtime = *scene.level.runtime;
    for (auto _ : state) {
        runtime.update(kDt, scene.player);
        // Clearing the queue each frame keeps it from growing across iterations.
        runtime.soundQueue.clear();
    }
}
BENCHMARK(BM_LevelUpdate)->Unit(benchmark::kMicrosecond);

void BM_LevelUpdate_HuntersAlone(benchmark::State& state) {
    Level scene;
    Game::LevelRuntime& runtime = *scene.level.runtime;
    // Runs one full update before timing, so the timed hunter updates start from a frame the
    // runtime has already run.
    runtime.update(kDt, scene.player);
    for (auto _ : state) {
        runtime.clock += kDt;
        // Built again every frame, just as the full update does.
        const Game::HunterWorld view = runtime.world();
        for (const auto& hunter : runtime.hunters)
            hunter->update(kDt, view);
    }
}
BENCHMARK(BM_LevelUpdate_HuntersAlone)->Unit(benchmark::kMicrosecond);

// The update's main steps one by one, each timed: their shares of the sum.
void BM_LevelUpdateSteps(benchmark::State& state) {
    Level scene;
    Game::LevelRuntime& runtime = *scene.level.runtime;
    // Seconds accumulated per step over all iterations; the cost of the timer calls themselves is
    // included.
    double scripts = 0, safeZone = 0, view = 0, hunters = 0, rest = 0;
    const auto timed = [](double& total, auto&& step) {
        const auto start = Clock::now();
        step();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        // The steps around the main ones share the rest bucket, which is filled twice per frame.
        timed(rest, [&] {
            runtime.clock += kDt;
            runtime.screenMessages.tick(kDt);
            runtime.closeQuietSoundSources();
            runtime.playerSnapshot = scene.player;
        });
        timed(safeZone, [&] { runtime.updateSafeZone(); });
        timed(scripts, [&] { runtime.scripts.update(kDt); });
        // Declared outside the timed lambda, so constructing it is not counted in the view time.
        Game::HunterWorld world;
        timed(view, [&] { world = runtime.world(); });
        timed(hunters, [&] { runtime.updateHunters(kDt, world); });
        timed(rest, [&] {
            runtime.aiSounds.clear();
            runtime.doors.update(kDt, runtime.doorPushers(kDt));
            runtime.playDoorSounds();
        });
    }
    // The total > 0 guard keeps the shares from dividing by zero.
    const double total = scripts + safeZone + view + hunters + rest;
    state.counters["scripts_share"] = total > 0 ? scripts / total : 0;
    state.counters["safe_zone_share"] = total > 0 ? safeZone / total : 0;
    state.counters["view_share"] = total > 0 ? view / total : 0;
    state.counters["hunters_share"] = total > 0 ? hunters / total : 0;
    state.counters["rest_share"] = total > 0 ? rest / total : 0;
}
BENCHMARK(BM_LevelUpdateSteps)->Unit(benchmark::kMicrosecond);

std::vector<std::string> lookupNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        std::string name = "Entity_Name_";
        name += std::to_string(i);
        names.push_back(name);
    }
    return names;
}

void BM_FindEntity(benchmark::State& state) {
    Game::LevelRuntime runtime;
    const std::vector<std::string> names = lookupNames();
    for (const std::string& name : names)
        runtime.addEntity(name, Game::LevelRuntime::EntityKind::Object, {});
    size_t i = 0;
    // Cycles through all 1,000 names in order, so each lookup uses a different key than the
    // previous one.
    for (auto _ : state) {
        benchmark::DoNotOptimize(runtime.findEntity(names[i]));
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_FindEntity);

void BM_FindEntity_Reference(benchmark::State& state) {
    std::unordered_map<std::string, uint32_t> index;
    std::vector<std::string> names = lookupNames();
    for (std::string& name : names) {
        name = Game::Script::toLower(name);
        // Because the right side is evaluated before the insertion, the names are numbered 1 to
        // 1,000.
        index[name] = uint32_t(index.size() + 1);
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto found = index.find(names[i]);
        // Yields 0 for a missing name.
        benchmark::DoNotOptimize(found == index.end() ? 0u : found->second);
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_FindEntity_Reference);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(
        argc, argv,
        {{"BM_LevelUpdate", "BM_LevelUpdate_HuntersAlone"}, {"BM_FindEntity", "BM_FindEntity_Reference"}});
}
