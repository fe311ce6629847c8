// Twenty gunmen of one subpack fighting the player on the sample level's graph: they take cover,
// peek, stand and shoot, close in and advance while he walks a slow circle among the walls. One frame
// of 1/60 s per iteration. The reference runs the same hunters with perception and movement only
// (each stands and faces the player), so the ratio is the cost of the gun fight on top of a plain
// frame. Prints microseconds per frame, the sight-line tests per frame and their share of the frame.

#include "Assets/node_graph.h"
#include "Game/AI/hunter.h"
#include "Game/AI/squad_board.h"
#include "Game/Tables/type_data.h"
#include "bench/side_by_side.h"
#include "bench/timed_box_world.h"
#include "bench/timed_frames.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/sample_root_readers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kHunters = 20;

using Bench::TimedBoxWorld;
using TestSupport::HunterHarness;

struct GunFight {
    HunterHarness harness;
    TimedBoxWorld collision;
    Game::Firearm gun;
    std::vector<std::unique_ptr<Game::Hunter>> hunters;
    long shots = 0;

    GunFight() {
        auto file = Assets::parseGrf(TestSupport::writeSampleGraph());
        harness.graph = Game::NodeGraph::build(file.value(), {}, 1.0f);
        collision.walls = {{{-5.0f, 0.0f, 1.0f}, {-3.0f, 3.0f, 3.0f}},
                           {{3.0f, 0.0f, 1.0f}, {5.0f, 3.0f, 3.0f}},
                           {{-1.0f, 0.0f, -7.0f}, {1.0f, 3.0f, -5.0f}}};
        harness.player.light = 1.0f;
        harness.director.addSubpack("boss", "guards");
        Game::resetSquadBoard();
        const auto& nodes = harness.graph.nodes;
        for (int i = 0; i < kHunters; ++i) {
            std::string name = "g";
            name += std::to_string(i);
            const Math::Vector3 feet = nodes[size_t(i * 7) % nodes.size()].position;
            auto hunter = harness.makeAwareHunter(name, feet, 0.0f);
            for (const char* clip : {"NailGun_Fire_T", "1Handed_Aim_T", "Peek_L_Sneak", "Peek_R_Sneak",
                                     "Sneak_Stand", "1Handed_Obstruct_Hit"})
                HunterHarness::body(*hunter).clips[clip] = {0.3f, 0.0f};
            hunter->firearm = &gun;
            hunter->roundsInClip = gun.clipAmmo;
            hunter->alertMode = Game::AlertMode::Combat;
            hunter->alertLevel = 4;
            harness.director.addHunterToSubpack("boss", "guards", name);
            harness.crowd.push_back(hunter.get());
            hunters.push_back(std::move(hunter));
        }
    }

    Game::HunterWorld world() {
        // A slow circle of 8 m around the middle of the level.
        const float angle = 0.1f * harness.time;
        harness.player.position = {8.0f * std::sin(angle), 0.0f, 8.0f * std::cos(angle)};
        Game::HunterWorld view = harness.world();
        view.collision = &collision;
        view.fireAtPlayer = [this](Game::Hunter&, float, const Game::Firearm&, bool) { ++shots; };
        return view;
    }

    void frame(bool gunFight) {
        const Game::HunterWorld view = world();
        for (auto& hunter : hunters) {
            if (gunFight) {
                hunter->update(kDt, view);
            } else {
                hunter->updatePerception(kDt, view);
                hunter->stopAndFace(view.player.position, kDt);
                hunter->move(kDt, view);
            }
            // Keep the fight going: the player stays an enemy in sight of the squad.
            hunter->alertMode = Game::AlertMode::Combat;
        }
        harness.time += kDt;
    }
};

void runFrames(benchmark::State& state, bool gunFight) {
    GunFight fight;
    const Bench::TimedFrames timed = Bench::runTimedFrames(state, [&] { fight.frame(gunFight); });
    state.counters["los_per_frame"] = double(fight.collision.lineOfSightCalls) / double(timed.frames);
    state.counters["los_share"] = timed.shareOf(fight.collision.lineOfSightSeconds);
    state.counters["shots_per_s"] = double(fight.shots) / (double(timed.frames) * kDt);
    int inCover = 0;
    for (const auto& hunter : fight.hunters)
        inCover += hunter->gunState >= 2 && hunter->gunState <= 4;
    state.counters["cover"] = inCover; // going to, in or peeking out of cover at the end of the run
    Game::resetSquadBoard();
}

void BM_GunmenFrame(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_GunmenFrame)->Unit(benchmark::kMicrosecond);

void BM_GunmenFrame_Reference(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_GunmenFrame_Reference)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_GunmenFrame", "BM_GunmenFrame_Reference"}});
}
