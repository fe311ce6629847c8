// The hunters' view of the level: building the view beside a record of its data alone; the
// territory answer for twenty hunters of one subpack on a 32 x 32 graph, computed afresh (cold) beside
// the same question answered from the per-hunter cache (warm); and the nearest enemy in sight among
// twenty hunters beside the brute-force search that casts the sight line to every enemy, with the
// sight lines each needs. Prints the ratio of each pair.

#include "Game/AI/ai_director.h"
#include "Game/AI/boundary_node.h"
#include "Game/AI/hunter.h"
#include "Game/AI/node_graph.h"
#include "Game/Runtime/hunter_view_queries.h"
#include "Game/Runtime/level_runtime.h"
#include "bench/side_by_side.h"
#include "bench/timed_box_world.h"
#include "tests/support/hunter_harness.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 32;
constexpr int kHunters = 20;
constexpr float kSpacing = 3.0f;

// A 32 x 32 grid 3 m apart, linked to its four neighbours; the eastern quarter is the territory.
Game::NodeGraph grid() {
    Game::NodeGraph graph;
    graph.areas = {"open", "territory"};
    for (int n = 0; n < kSide * kSide; ++n) {
        Game::NodeGraph::Node node;
        node.position = {kSpacing * float(n % kSide), 0.0f, -kSpacing * float(n / kSide)};
        node.area = n % kSide >= kSide * 3 / 4 ? 1 : 0;
        graph.nodes.push_back(node);
    }
    auto link = [&](int a, int b) {
        graph.nodes[size_t(a)].links.push_back(b);
        graph.nodes[size_t(a)].linkOpen.push_back(1);
        graph.nodes[size_t(b)].links.push_back(a);
        graph.nodes[size_t(b)].linkOpen.push_back(1);
    };
    for (int n = 0; n < kSide * kSide; ++n) {
        if (n % kSide < kSide - 1)
            link(n, n + 1);
        if (n / kSide < kSide - 1)
            link(n, n + kSide);
    }
    return graph;
}

std::string hunterName(int i) {
    std::string name = "h";
    name += std::to_string(i);
    return name;
}

struct Level {
    TestSupport::HunterHarness harness;
    Bench::TimedBoxWorld walls;
    Game::NodeGraph graph = grid();
    Game::HunterList hunters;
    Game::BoundaryNodeCaches caches;
    Math::Vector3 player{10.0f, 0.0f, -40.0f}; // west of the territory

    Level() {
        Game::AiDirector& director = harness.director;
        director.addSubpack("boss", "guards");
        director.setStayInTerritory("boss", "guards", true);
        director.addSubpackArea("guards", "territory");
        // Two walls across the middle hide some hunters from each other.
        walls.walls = {{{40.0f, 0.0f, -60.0f}, {41.0f, 3.0f, -30.0f}},
                       {{60.0f, 0.0f, -20.0f}, {61.0f, 3.0f, 0.0f}}};
        for (int i = 0; i < kHunters; ++i) {
            const std::string name = hunterName(i);
            // Spread over the territory and beside it.
            const Math::Vector3 feet{70.0f + 2.0f * float(i % 5), 0.0f, -4.0f - 4.5f * float(i)};
            hunters.push_back(harness.makeHunter(name, feet, 0.0f));
            director.addHunterToSubpack("boss", "guards", name);
            Game::AiEntity& record = director.entityRecord(name);
            record.added = true;
            // Even hunters fight the odd ones.
            for (int j = (i + 1) % 2; j < kHunters; j += 2)
                director.addLeaderEnemy(name, hunterName(j));
        }
        // The leader's side is each hunter's own here.
        for (int i = 0; i < kHunters; ++i)
            director.entityRecord(hunterName(i)).leader.clear();
    }
};

// Microseconds per hunter's question, from the measured time of all the rounds.
void perHunter(benchmark::State& state, double seconds, long rounds) {
    state.counters["us_per_hunter"] = rounds ? seconds * 1e6 / double(rounds * kHunters) : 0.0;
}

void askAll(benchmark::State& state, bool warm) {
    Level level;
    for (const auto& hunter : level.hunters)
        Game::boundaryNode(*hunter, level.harness.director, level.graph, level.player, 0.0f, level.caches);
    float clock = 0.0f;
    double seconds = 0.0;
    long rounds = 0;
    for (auto _ : state) {
        if (!warm)
            clock += 2.0f; // every kept answer has expired
        const auto start = std::chrono::steady_clock::now();
        for (const auto& hunter : level.hunters)
            benchmark::DoNotOptimize(Game::boundaryNode(*hunter, level.harness.director, level.graph,
                                                        level.player, clock, level.caches));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
    }
    perHunter(state, seconds, rounds);
}

void BM_BoundaryNodeCold(benchmark::State& state) {
    askAll(state, false);
}
BENCHMARK(BM_BoundaryNodeCold)->Unit(benchmark::kMicrosecond);

void BM_BoundaryNodeWarm(benchmark::State& state) {
    askAll(state, true);
}
BENCHMARK(BM_BoundaryNodeWarm)->Unit(benchmark::kMicrosecond);

void nearestEnemies(benchmark::State& state, bool reference) {
    Level level;
    const float range = level.harness.types.frustumRange;
    long asked = 0;
    level.walls.lineOfSightCalls = 0;
    for (auto _ : state) {
        for (const auto& hunter : level.hunters) {
            ++asked;
            if (!reference) {
                benchmark::DoNotOptimize(Game::nearestEnemy(level.hunters, level.harness.director,
                                                            &level.walls, range, *hunter, true));
                continue;
            }
            // Brute force: a sight line to every living enemy, then the nearest one in range that is seen.
            Game::Hunter* best = nullptr;
            float bestDistance = range;
            const Math::Vector3 eyes = hunter->feet() + Math::Vector3{0.0f, 1.65f, 0.0f};
            for (const auto& other : level.hunters) {
                if (other == hunter || !level.harness.director.isEnemy(hunter->name, other->name))
                    continue;
                const bool seen =
                    level.walls.lineOfSight(eyes, other->feet() + Math::Vector3{0.0f, 1.2f, 0.0f});
                const float distance = Math::length(other->feet() - hunter->feet());
                if (seen && distance < bestDistance) {
                    bestDistance = distance;
                    best = other.get();
                }
            }
            benchmark::DoNotOptimize(best);
        }
    }
    state.counters["los_per_ask"] = asked ? double(level.walls.lineOfSightCalls) / double(asked) : 0.0;
}

void BM_NearestEnemyInSight(benchmark::State& state) {
    nearestEnemies(state, false);
}
BENCHMARK(BM_NearestEnemyInSight)->Unit(benchmark::kMicrosecond);

void BM_NearestEnemyInSight_Reference(benchmark::State& state) {
    nearestEnemies(state, true);
}
BENCHMARK(BM_NearestEnemyInSight_Reference)->Unit(benchmark::kMicrosecond);

// Building the view: the runtime's, with its callbacks, beside the same record holding only the
// data members (the pointers and the copy of the player's snapshot).
void BM_BuildView(benchmark::State& state) {
    Game::LevelRuntime runtime;
    runtime.playerSnapshot.lockOnTarget = "a_hunter_with_a_long_name";
    for (auto _ : state) {
        Game::HunterWorld view = runtime.world();
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_BuildView);

void BM_BuildView_DataOnly(benchmark::State& state) {
    Game::LevelRuntime runtime;
    runtime.playerSnapshot.lockOnTarget = "a_hunter_with_a_long_name";
    for (auto _ : state) {
        Game::HunterWorld view;
        view.graph = &runtime.graph;
        view.director = &runtime.director;
        view.types = &runtime.typeData;
        view.player = runtime.playerSnapshot;
        view.rng = &runtime.random;
        view.nodeLight = &runtime.nodeLight;
        view.nodeSearchTimes = &runtime.nodeSearchTimes;
        view.time = runtime.clock;
        view.difficulty = runtime.difficulty;
        view.meleeHabits = &runtime.meleeHabits;
        view.aiLog = runtime.aiLog;
        view.aiSounds = &runtime.aiSounds;
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_BuildView_DataOnly);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv,
                                {{"BM_BuildView", "BM_BuildView_DataOnly"},
                                 {"BM_BoundaryNodeCold", "BM_BoundaryNodeWarm"},
                                 {"BM_NearestEnemyInSight", "BM_NearestEnemyInSight_Reference"}});
}
