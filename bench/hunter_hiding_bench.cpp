// The hunters' quiet-time choices, each beside a plain reference on the same input:
// - a hiding-spot search over 2,000 dark nodes (ours keeps the 151 nearest with a partial sort; the
//   reference sorts every dark node);
// - the choice of search nodes on the sample level's graph, whose south-west corner is dark (the
//   reference takes every node within the radius, without the graph walk, and shuffles them);
// - one adaptive melee answer (the reference is the plain weighted choice over the table row).
// Prints microseconds per call and the ratio to the reference.

#include "Assets/node_graph.h"
#include "Game/AI/hunter.h"
#include "Game/AI/melee_profile.h"
#include "bench/side_by_side.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/sample_root_readers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A 50 x 40 grid 1 m apart, every node dark, the player far off behind a wall.
struct HidingScene {
    TestSupport::HunterHarness harness;
    std::unique_ptr<Game::Hunter> hunter;

    HidingScene() {
        harness.graph = Game::NodeGraph{};
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 50; ++c) {
                Game::NodeGraph::Node node;
                node.position = {float(c) - 25.0f, 0.0f, float(r) - 20.0f};
                harness.graph.nodes.push_back(node);
            }
        harness.nodeLight.assign(harness.graph.nodes.size(), 0.0f);
        harness.player.position = {0.0f, 0.0f, 60.0f};
        harness.collision.walls = {{{-100.0f, 0.0f, 40.0f}, {100.0f, 10.0f, 41.0f}}};
        hunter = harness.makeHunter("h1", {0.3f, 0.0f, -0.2f}, 0.0f);
    }
};

void BM_FindHidingSpot(benchmark::State& state) {
    HidingScene scene;
    const Game::HunterWorld world = scene.harness.world();
    for (auto _ : state) {
        scene.hunter->hideSearchTime = -1e9f;
        benchmark::DoNotOptimize(scene.hunter->findHidingSpot(world));
    }
}
BENCHMARK(BM_FindHidingSpot)->Unit(benchmark::kMicrosecond);

void BM_FindHidingSpot_Reference(benchmark::State& state) {
    HidingScene scene;
    const Game::HunterWorld world = scene.harness.world();
    const Game::Hunter& hunter = *scene.hunter;
    for (auto _ : state) {
        std::vector<std::pair<float, int32_t>> dark;
        for (size_t i = 0; i < world.graph->nodes.size(); ++i) {
            if (!((*world.nodeLight)[i] < 0.06f))
                continue;
            const Math::Vector3 d = world.graph->nodes[i].position - hunter.feet();
            dark.emplace_back(d.x * d.x + d.y * d.y + d.z * d.z, int32_t(i));
        }
        std::sort(dark.begin(), dark.end());
        const size_t n = std::min<size_t>(dark.size(), 151);
        const size_t start = size_t(Game::uniformDraw(*world.rng) * float(n / 4 + 1));
        int32_t spot = -1;
        for (size_t j = start; j < n && spot < 0; ++j)
            if (dark[j].first < 400.0f)
                spot = dark[j].second;
        benchmark::DoNotOptimize(hunter.nodeHiddenFromPlayer(spot, world) ? spot : -1);
    }
}
BENCHMARK(BM_FindHidingSpot_Reference)->Unit(benchmark::kMicrosecond);

// The sample level's graph (5 x 5, 4 m apart) with its dark corner, searched around its centre.
struct SearchScene {
    Game::NodeGraph graph;
    std::vector<float> light;
    Game::NodeGraph::SearchTimes searched;
    std::mt19937 random{20822};
    Math::Vector3 centre{0.5f, 0.0f, 0.3f};

    SearchScene() {
        auto file = Assets::parseGrf(TestSupport::writeSampleGraph());
        graph = Game::NodeGraph::build(file.value(), {}, 1.0f);
        light.assign(graph.nodes.size(), 200.0f / 255.0f);
        for (size_t i = 0; i < graph.nodes.size(); ++i)
            if (graph.nodes[i].position.x < -2.0f && graph.nodes[i].position.z < -2.0f)
                light[i] = 5.0f / 255.0f;
        searched[15] = -20.0f;
    }
};

void BM_PickSearchNodes(benchmark::State& state) {
    SearchScene scene;
    const Game::NodeGraph::SearchTuning tuning;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.graph.pickSearchNodes(scene.centre, tuning, &scene.light,
                                                             &scene.searched, 0.0f, scene.random));
}
BENCHMARK(BM_PickSearchNodes)->Unit(benchmark::kMicrosecond);

void BM_PickSearchNodes_Reference(benchmark::State& state) {
    SearchScene scene;
    const Game::NodeGraph::SearchTuning tuning;
    for (auto _ : state) {
        std::vector<int32_t> kept;
        for (size_t i = 0; i < scene.graph.nodes.size(); ++i) {
            const Math::Vector3 d = scene.graph.nodes[i].position - scene.centre;
            if (d.x * d.x + d.y * d.y + d.z * d.z > tuning.radius * tuning.radius ||
                scene.light[i] > tuning.darkNode)
                continue;
            auto found = scene.searched.find(int32_t(i));
            if (found != scene.searched.end() && !(tuning.doubleSearch > Game::uniformDraw(scene.random)))
                continue;
            kept.push_back(int32_t(i));
        }
        std::shuffle(kept.begin(), kept.end(), scene.random);
        kept.resize(size_t(std::ceil(float(kept.size()) * tuning.density)));
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_PickSearchNodes_Reference)->Unit(benchmark::kMicrosecond);

void BM_AdaptiveChoice(benchmark::State& state) {
    const Game::MeleeProfile& profile = Game::meleeProfile(1, false);
    Game::MeleeCounters counters;
    std::mt19937 random(7);
    int32_t situation = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            profile.pickAdaptiveResponse(counters, situation, false, false, false, random));
        situation = situation == 11 ? 0 : situation + 1;
    }
}
BENCHMARK(BM_AdaptiveChoice)->Unit(benchmark::kMicrosecond);

void BM_AdaptiveChoice_Reference(benchmark::State& state) {
    const Game::MeleeProfile& profile = Game::meleeProfile(1, false);
    std::mt19937 random(7);
    int32_t situation = 0;
    for (auto _ : state) {
        const auto& row = profile.responses[size_t(situation)];
        benchmark::DoNotOptimize(
            Game::weightedChoiceAtLeast(row.data(), row.size(), Game::elevenBitDraw(random)));
        situation = situation == 11 ? 0 : situation + 1;
    }
}
BENCHMARK(BM_AdaptiveChoice_Reference)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv,
                                {{"BM_FindHidingSpot", "BM_FindHidingSpot_Reference"},
                                 {"BM_PickSearchNodes", "BM_PickSearchNodes_Reference"},
                                 {"BM_AdaptiveChoice", "BM_AdaptiveChoice_Reference"}});
}
