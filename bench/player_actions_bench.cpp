// The player's action steps of one frame on the test level, headless.
//
// "combat": one frame of the melee step and the combat step with the pistol held and aimed, 30
// hunters within a few metres, beside the runtime's lock-on search alone on the same hunters (the
// search the firearm step makes when nothing is locked on). The budget is 20 us a frame.
//
// "execution": one charging frame of the execution update with 30 hunters about, beside the
// execution-target search alone (the ratio shows what the rest of the frame costs; the frame should
// stay below 5 µs); and starting an execution when the camera file holds 2,000 blocks.
#include "Game/AI/hunter.h"
#include "Game/Characters/character.h"
#include "Game/Session/game_session.h"
#include "bench/side_by_side.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/test_level_session.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// A fake body whose character has meshes, so the hunter can be locked on to.
class LoadedBody : public TestSupport::FakeBody {
public:
    LoadedBody() { full.hasMeshes = true; }
    Game::Character* character() override { return &full; }
    Game::Character full;
};

struct CombatScene {
    TestSupport::TestLevelSession t;
    Game::GameSession* s = nullptr;
    std::ostringstream sink;

    CombatScene() {
        t.clips.push_back({"Glock_Fire_T", 0.2f});
        t.clips.push_back({"1Handed_Aim_T", 1.0f});
        t.load();
        s = t.session.get();
        Game::LevelRuntime& level = *s->runtime;
        s->motion.place({0.0f, s->collision.bodyCentreHeight, 0.0f}, 0.0f, 0.0f);
        level.giveItem("Pistol_(CT)");
        for (int i = 0; i < 30; ++i) {
            const float angle = 0.2f * static_cast<float>(i);
            const float distance = 3.0f + 0.1f * static_cast<float>(i);
            TestSupport::addFakeHunter(level, "h" + std::to_string(i),
                                       {distance * std::sin(angle), 0.0f, -distance * std::cos(angle)}, 0.0f,
                                       std::make_unique<LoadedBody>());
        }
        s->actions.aimHeld = true;
    }
};

CombatScene& scene() {
    static CombatScene combat;
    return combat;
}

void combatFrame(benchmark::State& state) {
    CombatScene& c = scene();
    std::streambuf* err = std::cerr.rdbuf(c.sink.rdbuf());
    for (auto _ : state) {
        c.s->combat.lockOnHunter = nullptr; // search again each frame
        c.s->actionTimer = 0.0f;
        Game::PlayerInput input;
        const bool taken = c.s->updateMelee(1.0f / 30.0f);
        if (!taken)
            c.s->updateCombat(1.0f / 30.0f, input);
        benchmark::DoNotOptimize(input);
        c.sink.str({});
    }
    std::cerr.rdbuf(err);
}

void lockOnSearchAlone(benchmark::State& state) {
    CombatScene& c = scene();
    const Math::Vector3 eye = c.s->aimSource();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.s->runtime->lockOnTarget(eye, c.s->motion.yaw, c.s->motion.pitch));
}

BENCHMARK(combatFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(lockOnSearchAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The test level with a knife of code 18 held, the player at the origin facing -z and 30 hunters
// around him; `blocks` camera blocks in the timed-vector-pairs file, the knife's the last.
struct ActionLevel {
    TestSupport::TestLevelSession t;
    std::ostringstream quiet;
    std::streambuf* oldCerr = nullptr;
    std::vector<Game::Hunter*> hunters;

    explicit ActionLevel(int blocks) {
        t.clips.push_back({"Knife_Sneak_Attack2", 2.0f});
        t.level.files.constants += "ct_bench_knife 18\n";
        t.level.files.entityTypes.push_back({"Knife_(CT)",
                                             {{"CLASS", "EC_WEAPON"},
                                              {"COLLECTABLE_TYPE", "CT_BENCH_KNIFE"},
                                              {"NEXT_EXECUTION"},
                                              {"EXECUTE_TVP", "TVP_KNIFE"}}});
        std::string cameras;
        for (int i = 0; i + 1 < blocks; ++i)
            cameras += "RECORD TVP_" + std::to_string(i) + "\nVECPAIR 1 0 -2 1.5 0 0 1 0\nEND\n";
        cameras += "RECORD TVP_KNIFE\nVECPAIR@ 1 0 -2 1.5 0 0 1 0\nVECPAIR 2 1 -2 1.5 0 0 1 0\nEND\n";
        t.level.files.extraPackFiles->push_back({"levels/global/tvp/TimedVectorPairs.ini", cameras});
        t.load();
        oldCerr = std::cerr.rdbuf(quiet.rdbuf());
        Game::LevelRuntime& runtime = *t.session->runtime;
        runtime.heldItem = runtime.entityTypes.find("Knife_(CT)");
        Game::GameSession& s = *t.session;
        s.motion.place({0.0f, s.collision.bodyCentreHeight, 0.0f}, 0.0f, 0.0f);
        for (int i = 0; i < 30; ++i) {
            auto body = std::make_unique<TestSupport::FakeBody>();
            body->clips = TestSupport::FakeBody::locomotionClips();
            const float angle = 0.2094f * float(i);
            auto hunter = std::make_unique<Game::Hunter>(
                "h" + std::to_string(i), std::move(body),
                Math::Vector3{1.2f * std::sin(angle), 0.0f, -1.2f * std::cos(angle)}, 0.0f,
                Game::HunterType{}, 100.0f, 'M', Game::HunterBodySize{});
            hunters.push_back(hunter.get());
            runtime.hunters.push_back(std::move(hunter));
        }
    }
    ~ActionLevel() { std::cerr.rdbuf(oldCerr); }
};

void ExecutionChargingFrame(benchmark::State& state) {
    ActionLevel level(1);
    Game::GameSession& s = *level.t.session;
    s.eventPresses.executionHold.charging = true;
    for (auto _ : state) {
        s.eventPresses.executionHold.charging = true;
        s.updateExecution(1.0f / 60.0f);
        benchmark::DoNotOptimize(s.executionCandidate);
    }
}

void ExecutionTargetAlone(benchmark::State& state) {
    ActionLevel level(1);
    Game::LevelRuntime& runtime = *level.t.session->runtime;
    for (auto _ : state)
        benchmark::DoNotOptimize(runtime.executionTarget({0.0f, 0.0f, 0.0f}, 0.0f));
}

void ExecutionStartAmong2000Blocks(benchmark::State& state) {
    ActionLevel level(2000);
    Game::GameSession& s = *level.t.session;
    Game::Hunter& victim = *level.hunters.front();
    for (auto _ : state) {
        victim.state = Game::HunterState::Active;
        s.execution = Game::ExecutionRun{};
        s.executionCandidate = &victim;
        s.startExecution(2);
        benchmark::DoNotOptimize(s.execution.track.segments.data());
    }
}

BENCHMARK(ExecutionChargingFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(ExecutionTargetAlone)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(ExecutionStartAmong2000Blocks)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(
        argc, argv,
        {{"combatFrame", "lockOnSearchAlone"}, {"ExecutionChargingFrame", "ExecutionTargetAlone"}});
}
