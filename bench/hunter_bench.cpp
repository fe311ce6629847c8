// Twenty hunters walking between random nodes of the sample level's graph on the box world, one
// frame of 1/60 s per iteration: the route-following hunters beside a reference of the same hunters
// steering straight at their goals (no planning). Prints microseconds per frame, the sight-line tests
// per frame and per plan, their share of the frame, and the ratio to the reference.
//
// "Patrols": twenty unalerted hunters of the sample graph, half patrolling its corner path with stops,
// half wandering around home between timed stands, each through its whole update; beside a reference
// of the same hunters steering straight at the same kind of destinations (the next corner, a random
// node within the wander radius) with perception and movement only.

#include "Assets/node_graph.h"
#include "Game/AI/ai_director.h"
#include "Game/AI/hunter.h"
#include "bench/side_by_side.h"
#include "bench/timed_box_world.h"
#include "bench/timed_frames.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/sample_root_readers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kHunters = 20;

using Bench::TimedBoxWorld;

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
            // Walked by hand: the hunters are no AI entities of the director (which would stand still).
            hunter.updatePerception(kDt, view);
            hunter.move(kDt, view);
        }
        harness.time += kDt;
    }
};

void runFrames(benchmark::State& state, bool planned) {
    Scene scene;
    const Bench::TimedFrames timed = Bench::runTimedFrames(state, [&] { scene.frame(planned); });
    const double calls = double(scene.collision.lineOfSightCalls);
    state.counters["los_per_frame"] = calls / double(timed.frames);
    state.counters["los_per_plan"] = scene.plans > 0 ? calls / double(scene.plans) : 0.0;
    state.counters["los_share"] = timed.shareOf(scene.collision.lineOfSightSeconds);
}

void BM_HunterFrame(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_HunterFrame)->Unit(benchmark::kMicrosecond);

void BM_HunterFrame_Reference(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_HunterFrame_Reference)->Unit(benchmark::kMicrosecond);

// Patrolling and wandering hunters.
struct Patrols {
    TestSupport::HunterHarness harness;
    TimedBoxWorld collision;
    std::vector<std::unique_ptr<Game::Hunter>> hunters;
    std::vector<Math::Vector3> targets; // the reference's destinations
    std::vector<size_t> corners;
    std::vector<float> pauses;

    Patrols() {
        auto file = Assets::parseGrf(TestSupport::writeSampleGraph());
        harness.graph = Game::NodeGraph::build(file.value(), {}, 1.0f);
        collision.walls = {{{-5.0f, 0.0f, 1.0f}, {-3.0f, 3.0f, 3.0f}},
                           {{3.0f, 0.0f, 1.0f}, {5.0f, 3.0f, 3.0f}}};
        harness.player.position = {0.0f, 0.0f, 40.0f};
        const auto& nodes = harness.graph.nodes;
        for (int i = 0; i < kHunters; ++i) {
            std::string name = "p";
            name += std::to_string(i);
            const Math::Vector3 home =
                nodes[size_t(Game::uniformDraw(harness.rng) * float(nodes.size()))].position;
            hunters.push_back(harness.makeHunter(name, home, 0.0f));
            harness.director.addEntity(name);
            if (i % 2 == 0) {
                harness.director.setIdleAction(name, {1, 1, 2.0f, 4.0f, 0.0f, "patrol1"});
                harness.director.addIdlePatrolStop(name, {"n24", 5.0f, false});
            } else {
                harness.director.setIdleAction(name, {0, 1, 6.0f, 10.0f, 8.0f, ""});
                harness.director.setIdleAction(name, {2, 2, 2.0f, 3.0f, 0.0f, ""});
            }
            targets.push_back(home);
            corners.push_back(0);
            pauses.push_back(0.0f);
        }
    }

    Game::HunterWorld world() {
        Game::HunterWorld view = harness.world();
        view.collision = &collision;
        return view;
    }

    void frame(bool real) {
        const Game::HunterWorld view = world();
        for (size_t i = 0; i < hunters.size(); ++i) {
            Game::Hunter& hunter = *hunters[i];
            if (real) {
                hunter.update(kDt, view);
                continue;
            }
            if (pauses[i] > 0.0f) {
                pauses[i] -= kDt;
                hunter.stopMoving();
            } else if (hunter.moveToward(targets[i], hunter.walkSpeed(), 0.35f, kDt)) {
                pauses[i] = 2.0f + 2.0f * Game::uniformDraw(harness.rng);
                targets[i] = nextTarget(i);
            }
            hunter.updatePerception(kDt, view);
            hunter.move(kDt, view);
        }
        harness.time += kDt;
    }

    Math::Vector3 nextTarget(size_t i) {
        const auto& nodes = harness.graph.nodes;
        if (i % 2 == 0) {
            const std::vector<int32_t> path = harness.graph.pathNodes("patrol1");
            corners[i] = (corners[i] + 1) % path.size();
            return nodes[size_t(path[corners[i]])].position;
        }
        for (;;) { // a random node within 8 m of home, found by trying
            const Math::Vector3& p =
                nodes[size_t(Game::uniformDraw(harness.rng) * float(nodes.size()))].position;
            const Math::Vector3& home = hunters[i]->homePosition;
            if (std::hypot(p.x - home.x, p.z - home.z) <= 8.0f)
                return p;
        }
    }
};

void runPatrols(benchmark::State& state, bool real) {
    Patrols scene;
    for (auto _ : state)
        scene.frame(real);
    state.counters["los_per_frame"] =
        double(scene.collision.lineOfSightCalls) / double(std::max<int64_t>(1, int64_t(state.iterations())));
}

void BM_HunterPatrols(benchmark::State& state) {
    runPatrols(state, true);
}
BENCHMARK(BM_HunterPatrols)->Unit(benchmark::kMicrosecond);

void BM_HunterPatrols_Reference(benchmark::State& state) {
    runPatrols(state, false);
}
BENCHMARK(BM_HunterPatrols_Reference)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(
        argc, argv,
        {{"BM_HunterFrame", "BM_HunterFrame_Reference"}, {"BM_HunterPatrols", "BM_HunterPatrols_Reference"}});
}
