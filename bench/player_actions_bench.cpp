// The player's action steps of one frame, headless.
//
// "combat": one frame of the melee step and the combat step with the pistol held and aimed, 30
// hunters within a few metres, beside the runtime's lock-on search alone on the same hunters (the
// search the firearm step makes when nothing is locked on). The budget is 20 us a frame.
//
// "context": the use context with 30 hunters and 100 useables about (none of them in reach, so every
// row is tried and every useable is looked at) beside the eight wall rays of its wall row alone
// (budget 20 us).
//
// "execution": one charging frame of the execution update with 30 hunters about, beside the
// execution-target search alone (the ratio shows what the rest of the frame costs; the frame should
// stay below 5 µs); and starting an execution when the camera file holds 2,000 blocks.
//
// "Traversal", on the sample level: the ladder search of a frame with forward input over 200 ladders
// none of which qualifies (every ladder tested; budget 5 us a frame) beside a bare loop over the same
// ladders' distances; the jump and fall step's two ground probes (in the air, and sprinting on the
// floor) beside the two bare collision raycasts they make.
#include "Audio/audio_engine.h"
#include "Game/AI/hunter.h"
#include "Game/Characters/character.h"
#include "Game/Objects/ladders.h"
#include "Game/Session/game_session.h"
#include "Game/Tables/exe_tables.h"
#include "Game/World/asset_store.h"
#include "Renderer/vulkan_renderer.h"
#include "bench/quiet_streams.h"
#include "bench/sample_level_session.h"
#include "bench/side_by_side.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_level_session.h"

#include <chrono>
#include <cmath>
#include <filesystem>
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
        addUseables(level);
        s->actions.aimHeld = true;
    }
    // 100 useables: half close behind the player (he faces -z), most of them within reach so that their
    // facing test runs, half in a ring 3 to 13 m away.
    static void addUseables(Game::LevelRuntime& level) {
        for (int i = 0; i < 100; ++i) {
            Game::Useable u;
            u.instanceId = 100000 + i;
            u.name = "bench_useable" + std::to_string(i);
            const float angle = 0.0628f * static_cast<float>(i);
            if (i % 2 == 0) {
                const float distance = 0.6f + 0.01f * static_cast<float>(i);
                u.position = {0.6f * distance * std::sin(angle), 0.0f,
                              distance * (0.8f + 0.2f * std::cos(angle))};
            } else {
                const float distance = 3.0f + 0.1f * static_cast<float>(i);
                u.position = {distance * std::sin(angle), 0.0f, -distance * std::cos(angle)};
            }
            level.useables.push_back(std::move(u));
        }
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

BENCHMARK(combatFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(lockOnSearchAlone)->Unit(benchmark::kMicrosecond);

// The use context among the 30 hunters and 100 useables (nothing in reach, so every row is tried),
// beside the eight wall rays of its wall row alone.
void useContextFrame(benchmark::State& state) {
    CombatScene& c = scene();
    if (c.s->useContext() != 9)
        state.SkipWithError("something is in reach: not every row is tried");
    for (auto _ : state)
        benchmark::DoNotOptimize(c.s->useContext());
}

void eightWallRays(benchmark::State& state) {
    CombatScene& c = scene();
    const Math::Vector3 origin = c.s->playerFeet() + Math::Vector3{0.0f, 1.0f, 0.0f};
    const Math::Vector3 side{0.15f, 0.0f, 0.0f};
    for (auto _ : state)
        for (const Math::Vector3& d : {Math::Vector3{0.0f, 0.0f, -0.9f}, Math::Vector3{0.9f, 0.0f, 0.0f},
                                       Math::Vector3{-0.9f, 0.0f, 0.0f}, Math::Vector3{0.0f, 0.0f, 0.9f}})
            for (const float s : {1.0f, -1.0f})
                benchmark::DoNotOptimize(c.s->collision.raycast(origin + side * s, origin + side * s + d));
}

BENCHMARK(useContextFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(eightWallRays)->Unit(benchmark::kMicrosecond);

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

// Dates the level's folders an hour back, as the installed game's folders are: the letter-case
// resolution trusts a folder's listing (misses included) only once the folder has settled.
void settleFolders(const TestSupport::TempDir& root) {
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root.path(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory())
            std::filesystem::last_write_time(it->path(), anHourAgo, ec);
    std::filesystem::last_write_time(root.path(), anHourAgo, ec);
}

void ExecutionChargingFrame(benchmark::State& state) {
    ActionLevel level(1);
    settleFolders(level.t.level.root);
    Game::GameSession& s = *level.t.session;
    s.eventPresses.executionHold.charging = true;
    for (auto _ : state) {
        // Each iteration is a frame of its own; the missing model pack was looked for in the first.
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

BENCHMARK(ExecutionChargingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExecutionTargetAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExecutionStartAmong2000Blocks)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

using Bench::QuietStreams;

// One session on the sample level, loaded once.
Game::GameSession& loadedSession() {
    return Bench::sampleLevelSession();
}

// 200 ladders in a row 2 m apart, all facing away from a player who stands in the middle of the row:
// close enough to some, never inside their cones, and far below their tops.
std::vector<Game::Ladder> ladderRow() {
    std::vector<Game::Ladder> ladders(200);
    for (size_t i = 0; i < ladders.size(); ++i) {
        Game::Ladder& l = ladders[i];
        l.face = {-200.0f + 2.0f * static_cast<float>(i), -1.5f, 0.0f};
        l.direction = {0.0f, 0.0f, 1.0f};
        l.bottomY = -1.5f;
        l.topY = 20.0f;
    }
    return ladders;
}

void ladderSearch(benchmark::State& state) {
    Game::GameSession& s = loadedSession();
    s.runtime->ladders = ladderRow();
    s.endClimb();
    s.setBodyAndCollisionPosition({1.0f, -1.5f + s.collision.bodyCentreHeight, -0.3f}, 0.0f);
    s.grounded = true;
    s.actionTimer = 0.0f;
    for (auto _ : state) {
        Game::PlayerInput input;
        input.moveForward = 1.0f;
        benchmark::DoNotOptimize(s.updateLadder(0.016f, input));
    }
    if (s.actions.ladderState != 0)
        state.SkipWithError("a ladder was mounted");
}

// The reference: the horizontal distance to each ladder's mount point in a bare loop.
void ladderDistances(benchmark::State& state) {
    const std::vector<Game::Ladder> ladders = ladderRow();
    const Math::Vector3 feet{1.0f, -1.5f, -0.3f};
    for (auto _ : state) {
        float nearest = 1e9f;
        for (const Game::Ladder& l : ladders)
            nearest = std::min(nearest, std::hypot(l.face.x - 0.4f * l.direction.x - feet.x,
                                                   l.face.z - 0.4f * l.direction.z - feet.z));
        benchmark::DoNotOptimize(nearest);
    }
}

// The player falling half a metre above the sample's floor (the in-air probe finds it: no fall) and
// then sprinting on it toward its east wall (the ledge probe 0.7 m ahead finds the floor: no jump).
const Math::Vector3 kAirFeet{0.0f, -1.0f, 0.0f};
const Math::Vector3 kRunFeet{0.0f, -1.5f, 0.0f};

void jumpFallProbes(benchmark::State& state) {
    Game::GameSession& s = loadedSession();
    s.runtime->playerHealth = 100.0f;
    for (auto _ : state) {
        s.actions.jumpState = 0;
        s.setBodyAndCollisionPosition(kAirFeet + Math::Vector3{0.0f, s.collision.bodyCentreHeight, 0.0f},
                                      0.0f);
        s.grounded = false;
        s.motion.velocity = {0.0f, -1.0f, 0.0f};
        Game::PlayerInput none;
        s.updateJumpFall(0.016f, none);
        s.actions.jumpState = 0;
        s.setBodyAndCollisionPosition(kRunFeet + Math::Vector3{0.0f, s.collision.bodyCentreHeight, 0.0f},
                                      -1.5707964f);
        s.grounded = true;
        s.motion.velocity = {9.0f, 0.0f, 0.0f};
        Game::PlayerInput sprint;
        sprint.moveForward = 1.0f;
        sprint.sprint = 1;
        s.updateJumpFall(0.016f, sprint);
        benchmark::DoNotOptimize(sprint.jump);
    }
    if (s.actions.jumpState != 0)
        state.SkipWithError("a fall or a jump began");
}

void twoRaycasts(benchmark::State& state) {
    Game::GameSession& s = loadedSession();
    const Math::Vector3 ahead = kRunFeet + Math::Vector3{0.7f, 0.0f, 0.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.collision.raycast(kAirFeet + Math::Vector3{0.0f, 0.1f, 0.0f},
                                                     kAirFeet - Math::Vector3{0.0f, 1.0f, 0.0f}));
        benchmark::DoNotOptimize(s.collision.raycast(ahead + Math::Vector3{0.0f, 0.5f, 0.0f},
                                                     ahead - Math::Vector3{0.0f, 1.0f, 0.0f}));
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("Traversal_LadderSearch200", ladderSearch)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Traversal_LadderDistancesLoop", ladderDistances)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Traversal_JumpFallProbes", jumpFallProbes)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Traversal_TwoRaycasts", twoRaycasts)->Unit(benchmark::kMicrosecond);
    return Bench::runSideBySide(argc, argv,
                                {{"combatFrame", "lockOnSearchAlone"},
                                 {"useContextFrame", "eightWallRays"},
                                 {"ExecutionChargingFrame", "ExecutionTargetAlone"},
                                 {"Traversal_LadderSearch200", "Traversal_LadderDistancesLoop"},
                                 {"Traversal_JumpFallProbes", "Traversal_TwoRaycasts"}});
}
