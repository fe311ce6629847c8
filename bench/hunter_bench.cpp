// Twenty hunters walking between random nodes of the sample level's graph on the box world, one
// frame of 1/60 s per iteration: the route-following hunters beside a reference of the same hunters
// steering straight at their goals (no planning). Prints microseconds per frame, the sight-line tests
// per frame and per plan, their share of the frame, and the ratio to the reference.

#include "Assets/node_graph.h"
#include "Game/AI/hunter.h"
#include "bench/side_by_side.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/sample_root_readers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kHunters = 20;

// The box world, timing its sight-line tests.
class TimedBoxWorld : public TestSupport::BoxWorld {
public:
    mutable double lineOfSightSeconds = 0.0;
    bool lineOfSight(const Math::Vector3& from, const Math::Vector3& to) const override {
        const auto start = std::chrono::steady_clock::now();
        const bool clear = BoxWorld::lineOfSight(from, to);
        lineOfSightSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return clear;
    }
};

struct Scene {
    TestSupport::HunterHarness harness;
    TimedBoxWorld collision;
    std::vector<std::unique_ptr<Game::Hunter>> hunters;
    std::vector<Math::Vector3> goals;
    long plans = 0;

    Scene() {
        auto file = Assets::parseGrf(TestSupport::writeSampleGraph());
        harness.graph = Game::NodeGraph::build(file.value(), {}, 1.0f);
        // Two pillars in the yard and a wall stub in the hall.
        collision.walls = {{{-5.0f, 0.0f, 1.0f}, {-3.0f, 3.0f, 3.0f}},
                           {{3.0f, 0.0f, 1.0f}, {5.0f, 3.0f, 3.0f}},
                           {{-1.0f, 0.0f, -7.0f}, {1.0f, 3.0f, -5.0f}}};
        for (int i = 0; i < kHunters; ++i) {
            std::string name = "h";
            name += std::to_string(i); // appending keeps g++ 12 from a false -Wrestrict warning
            hunters.push_back(harness.makeHunter(name, randomNode(), 0.0f));
            goals.push_back(randomNode());
        }
    }

    Math::Vector3 randomNode() {
        const auto& nodes = harness.graph.nodes;
        return nodes[size_t(Game::uniformDraw(harness.rng) * float(nodes.size()))].position;
    }

    Game::HunterWorld world() {
        Game::HunterWorld view = harness.world();
        view.collision = &collision;
        return view;
    }

    void frame(bool planned) {
        const Game::HunterWorld view = world();
        for (size_t i = 0; i < hunters.size(); ++i) {
            Game::Hunter& hunter = *hunters[i];
            const bool arrived = planned ? hunter.travelTo(goals[i], 0.35f, hunter.walkSpeed(), kDt, view)
                                         : hunter.moveToward(goals[i], hunter.walkSpeed(), 0.35f, kDt);
            plans += planned && hunter.repathTimer == 0.8f;
            if (arrived)
                goals[i] = randomNode();
            hunter.update(kDt, view);
        }
        harness.time += kDt;
    }
};

void runFrames(benchmark::State& state, bool planned) {
    Scene scene;
    long frames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.frame(planned);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    const double calls = double(scene.collision.lineOfSightCalls);
    state.counters["los_per_frame"] = calls / double(frames);
    state.counters["los_per_plan"] = scene.plans > 0 ? calls / double(scene.plans) : 0.0;
    state.counters["los_share"] = seconds > 0.0 ? scene.collision.lineOfSightSeconds / seconds : 0.0;
}

void BM_HunterFrame(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_HunterFrame)->Unit(benchmark::kMicrosecond);

void BM_HunterFrame_Reference(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_HunterFrame_Reference)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_HunterFrame", "BM_HunterFrame_Reference"}});
}
