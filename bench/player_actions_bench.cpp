// The player's action steps of one frame on the test level, headless.
//
// "combat": one frame of the melee step and the combat step with the pistol held and aimed, 30
// hunters within a few metres, beside the runtime's lock-on search alone on the same hunters (the
// search the firearm step makes when nothing is locked on). The budget is 20 us a frame.
#include "Game/AI/hunter.h"
#include "Game/Characters/character.h"
#include "Game/Session/game_session.h"
#include "bench/side_by_side.h"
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

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"combatFrame", "lockOnSearchAlone"}});
}
