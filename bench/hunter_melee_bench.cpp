// Twenty hunters in a hand-to-hand fight around a player who swings every two seconds: two engaged
// at arm's length, the rest on a ring 3 to 6 m out, waiting their turn, backing off or circling. One
// frame of 1/60 s per iteration. The reference runs the same hunters with perception and movement
// only (each stands and faces the player), so the ratio is the cost of the melee decisions and
// spacing on top of a plain frame. Prints microseconds per frame, the sight-line tests per frame and
// their share of the frame.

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

constexpr float kDt = 1.0f / 60.0f;
constexpr int kHunters = 20;

using Bench::TimedBoxWorld;
using TestSupport::HunterHarness;

struct Fight {
    HunterHarness harness;
    TimedBoxWorld collision;
    std::vector<std::unique_ptr<Game::Hunter>> hunters;

    Fight() {
        collision.walls = {{{-8.0f, 0.0f, 6.0f}, {-6.0f, 3.0f, 8.0f}},
                           {{6.0f, 0.0f, -8.0f}, {8.0f, 3.0f, -6.0f}}};
        harness.player.light = 1.0f;
        harness.player.currentHitTime = 0.4f;
        harness.player.hardHitTime = 0.8f;
        harness.player.quickReach = 1.1f;
        for (int i = 0; i < kHunters; ++i) {
            const bool engaged = i < 2;
            const float angle = 2.0f * 3.14159265f * float(i) / float(kHunters);
            const float radius = engaged ? 1.0f : 3.0f + 3.0f * float(i % 4) / 3.0f;
            const Math::Vector3 feet{radius * std::sin(angle), 0.0f, radius * std::cos(angle)};
            std::string name = "h";
            name += std::to_string(i);
            auto hunter = harness.makeAwareHunter(name, feet, std::atan2(feet.x, feet.z));
            for (const auto& [clip, data] : HunterHarness::meleeClips())
                HunterHarness::body(*hunter).clips[clip] = data;
            hunter->meleeTraits = engaged ? 30 : 26;
            hunter->alertMode = Game::AlertMode::Combat;
            hunter->alertLevel = 4;
            harness.crowd.push_back(hunter.get());
            hunters.push_back(std::move(hunter));
        }
    }

    Game::HunterWorld world() {
        // The player swings for 0.8 s of every 2 s.
        const float t = std::fmod(harness.time, 2.0f);
        harness.player.attackActive = t < 0.8f;
        harness.player.attackTime = t;
        Game::HunterWorld view = harness.world();
        view.collision = &collision;
        return view;
    }

    void frame(bool melee) {
        const Game::HunterWorld view = world();
        for (auto& hunter : hunters) {
            if (melee) {
                hunter->update(kDt, view);
            } else {
                hunter->updatePerception(kDt, view);
                hunter->stopAndFace(view.player.position, kDt);
                hunter->move(kDt, view);
            }
        }
        harness.time += kDt;
    }
};

void runFrames(benchmark::State& state, bool melee) {
    Fight fight;
    const Bench::TimedFrames timed = Bench::runTimedFrames(state, [&] { fight.frame(melee); });
    state.counters["los_per_frame"] = double(fight.collision.lineOfSightCalls) / double(timed.frames);
    state.counters["los_share"] = timed.shareOf(fight.collision.lineOfSightSeconds);
    state.counters["swings"] = double(fight.harness.soundEvents.size());
    int waiting = 0, spacing = 0;
    for (const auto& hunter : fight.hunters) {
        waiting += hunter->tacticState == 5;
        spacing += hunter->tacticState >= 1 && hunter->tacticState <= 4;
    }
    state.counters["waiting"] = waiting; // at the end of the run
    state.counters["spacing"] = spacing; // pausing, backing off, standing off or circling
}

void BM_MeleeFrame(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_MeleeFrame)->Unit(benchmark::kMicrosecond);

void BM_MeleeFrame_Reference(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_MeleeFrame_Reference)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_MeleeFrame", "BM_MeleeFrame_Reference"}});
}
