/*
 * Tests the hunter script natives on EntityNativesLevel with three guards added. GuardLevel adds
 * the guards, starts the "Squads" script, runs one frame, and then puts each guard back at a fixed
 * position with no alert and no sighting, so every test starts from the same state. Natives are
 * called through call, entities are found through handle and record, and truth reads a returned
 * value as a boolean. The tests cover speech, idle and guard queries, subpacks, sight, distances,
 * nearest graph nodes, clips, aim targets, traits, squads, aim orders and AI noises.
 */
#include "Game/Tables/type_data.h"
#include "tests/support/entity_natives_level.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/native_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace TestSupport::NativeValues;
using Game::Script::Value;
using Game::Script::ValueKind;
using TestSupport::EntityNativesLevel;

// The natives' level with guard1, guard2 (dead) and guard3 in their subpacks.
struct GuardLevel : EntityNativesLevel {
    GuardLevel() {
        TestSupport::addGuards(level);
        EXPECT_TRUE(runtime.scripts.startScript("testlvl", "Squads"));
        level.update(0.05f);
        // Back where the harness put them, at rest, whatever the frame made of them.
        for (const auto& [name, feet] :
             {std::pair{"guard1", Math::Vector3{2, 0, 2}}, std::pair{"guard2", Math::Vector3{-2, 0, 2}},
              std::pair{"guard3", Math::Vector3{0, 0, -3}}}) {
            Game::Hunter& guard = hunter(name);
            // position is the feet plus groundOffset, so the stored position sits above the feet.
            guard.position = feet + Math::Vector3{0, guard.groundOffset, 0};
            guard.alertMode = Game::AlertMode::NotOnAlert;
            // A sighting level of −1 is one under which aiisenemyinsight reports false, as tested
            // below.
            guard.sightingLevel = -1;
        }
    }
    // Only valid for a name whose record holds a hunter; the pointer is dereferenced without a
    // check.
    Game::Hunter& hunter(const std::string& name) { return *record(name).hunter; }
};

TEST(HunterScriptNatives, SpeechByNameOnlyAndTheThirdArgument) {
    GuardLevel s;
    Game::Hunter& guard = s.hunter("guard1");
    ASSERT_TRUE(guard.speechEnabled);
    // A handle in place of a name leaves speech as it was.
    s.call("aisetspeechtypes", {H(s.handle("guard1")), I(0), B(false)});
    EXPECT_TRUE(guard.speechEnabled) << "a handle designates nothing";
    // The name matches regardless of case. The third argument's truth sets speech: false turns it
    // off, and 0.5 turns it back on.
    s.call("aisetspeechtypes", {S("GUARD1"), B(true), B(false)});
    EXPECT_FALSE(guard.speechEnabled);
    s.call("aisetspeechtypes", {S("guard1"), B(false), R(0.5)});
    EXPECT_TRUE(guard.speechEnabled);
}

TEST(HunterScriptNatives, IdleGuardSightAndSubpacks) {
    GuardLevel s;
    struct Case {
        const char* name;
        bool idle, guard;
    };
    // The dead guard2 is not idle but is still a guard. guard3 is idle but not a guard. A crate
    // and an unknown name answer false to every query.
    for (const Case c : {Case{"guard1", true, true}, Case{"guard2", false, true}, Case{"guard3", true, false},
                         Case{"crate01", false, false}, Case{"nobody", false, false}}) {
        EXPECT_EQ(truth(s.call("aiisidle", {S(c.name)})), c.idle) << c.name;
        EXPECT_EQ(truth(s.call("aiisguardidle", {S(c.name)})), c.idle) << c.name;
        EXPECT_EQ(truth(s.call("aiisentityguard", {S(c.name)})), c.guard) << c.name;
    }
    // Any alert mode other than NotOnAlert ends idleness.
    s.hunter("guard1").alertMode = static_cast<Game::AlertMode>(1);
    EXPECT_FALSE(truth(s.call("aiisidle", {S("guard1")})));

    // With no leader named, the subpack name matches regardless of case, and the dead guard2 is
    // left out of the count.
    for (const Value& name : {S("alpha"), S("ALPHA")})
        EXPECT_EQ(s.call("ainumberinsubpack", {NIL, name}).integer, 1) << "guard2 is dead";
    EXPECT_EQ(s.call("ainumberinsubpack", {S("alpha"), S("beta")}).integer, 1);
    EXPECT_EQ(s.call("ainumberinsubpack", {NIL, S("gamma")}).integer, 0);
    EXPECT_TRUE(truth(s.call("aidoesleaderhavesubpack", {S("Boss1"), S("beta")})));
    EXPECT_FALSE(truth(s.call("aidoesleaderhavesubpack", {S("guard1"), S("beta")})));
    // After alpha's areas are copied into Beta, guard3's subpack holds area_dark.
    s.call("aicopysubpacksareastoanothersubpack", {S("alpha"), S("Beta")});
    const Game::AiSubpack* beta = s.runtime.director.subpackOf("guard3");
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->areas, std::vector<std::string>{"area_dark"});
    s.call("aimodifygoalaim", {S("G_WATCH"), B(true)});
    EXPECT_TRUE(s.runtime.director.currentGoal("guard1", false)->aim);

    Game::Hunter& guard = s.hunter("guard1");
    guard.sightingLevel = 2;
    // Only the player counts as an enemy; another hunter is never reported in sight.
    s.level.addHunter("seen", {5, 0, 5});
    EXPECT_TRUE(truth(s.call("aiisenemyinsight", {S("guard1"), S("player")})));
    EXPECT_FALSE(truth(s.call("aiisenemyinsight", {S("guard1"), S("seen")}))) << "only the player";
    guard.sightingLevel = -1;
    EXPECT_FALSE(truth(s.call("aiisenemyinsight", {S("guard1"), S("player")})));
    s.hunter("guard2").sightingLevel = 2;
    // A dead guard sees nothing, even with a sighting level set.
    EXPECT_FALSE(truth(s.call("aiisenemyinsight", {S("guard2"), S("player")}))) << "dead";
}

TEST(HunterScriptNatives, DistancesAndNearestNodes) {
    GuardLevel s;
    // Two objects by their record positions: only coincident ones are within 0 m.
    s.record("lodbox01").position = s.record("crate01").position;
    EXPECT_TRUE(truth(s.call("aiisenemyinradius", {S("crate01"), S("lodbox01"), I(0)})));
    s.record("lodbox01").position.x += 0.001f;
    EXPECT_FALSE(truth(s.call("aiisenemyinradius", {S("crate01"), S("lodbox01"), I(0)})));
    EXPECT_TRUE(truth(s.call("aiisenemyinradius", {S("crate01"), S("lodbox01"), R(0.01)})));
    // A hunter by its feet and the player by this frame's position.
    s.runtime.playerSnapshot.position = {2, 0, 5};
    EXPECT_TRUE(truth(s.call("aiisenemyinradius", {S("guard1"), S("player"), R(3.0)})));
    EXPECT_FALSE(truth(s.call("aiisenemyinradius", {S("guard1"), S("player"), R(2.9)})));
    EXPECT_FALSE(truth(s.call("aiisenemyinradius", {S("guard1"), S("nobody"), R(100)})));

    struct Case {
        Math::Vector3 feet;
        const char* node;
    };
    Game::Hunter& guard = s.hunter("guard1");
    // The nearest node follows the guard's feet as he is moved.
    for (const Case& c : {Case{{-9, 0, 1}, "d0"}, Case{{9, 3, 1}, "l0"}, Case{{29, 0, 1}, "4"}}) {
        guard.position = c.feet + Math::Vector3{0, guard.groundOffset, 0};
        EXPECT_EQ(s.call("aigethunterlastnodename", {S("guard1")}).text, c.node);
    }
    // A non-hunter gets an empty name, and so does any hunter once the graph has no nodes.
    EXPECT_EQ(s.call("aigethunterlastnodename", {S("crate01")}).text, "");
    s.runtime.graph.nodes.clear();
    EXPECT_EQ(s.call("aigethunterlastnodename", {S("guard1")}).text, "");
}

TEST(HunterScriptNatives, ClipsAimTraitsAndSquads) {
    GuardLevel s;
    s.level.world.centre = {1, 2, 3};
    s.level.world.scale = 2;
    Game::Hunter& guard = s.hunter("guard1");
    Game::Hunter& dead = s.hunter("guard2");
    Game::Hunter& other = s.hunter("guard3");

    // A looped clip sets both the script clip and the idle clip, but only on a living hunter.
    s.call("aientityplayanimlooped", {S("guard1"), S("Idle_Smoke")});
    EXPECT_EQ(guard.scriptAnim, "Idle_Smoke");
    EXPECT_EQ(guard.idleClip, "Idle_Smoke");
    s.call("aientityplayanimlooped", {S("guard2"), S("Idle_Smoke")});
    EXPECT_EQ(dead.scriptAnim, "") << "not for the dead";
    // The dead guard is given clips so the cancel below can be seen to clear them too.
    dead.scriptAnim = dead.idleClip = "Lying";
    for (const char* name : {"guard1", "guard2"}) {
        s.call("aientitycancelanim", {S(name)});
        EXPECT_EQ(s.hunter(name).scriptAnim, "") << name;
        EXPECT_EQ(s.hunter(name).idleClip, "") << name;
    }

    // The stored target is (v − centre) × scale: (2,2,4) − (1,2,3) = (1,0,1), and × 2 gives
    // (2,0,2).
    s.call("sethunteraimtarget", {S("guard2"), V(2, 2, 4)});
    EXPECT_TRUE(dead.aimTargetSet) << "setters accept the dead";
    EXPECT_EQ(dead.aimTarget, (Math::Vector3{2, 0, 2}));
    s.call("clearhunteraimtarget", {S("guard2")});
    EXPECT_FALSE(dead.aimTargetSet);
    EXPECT_EQ(dead.aimTarget, (Math::Vector3{}));

    s.call("sethunterhitaccuracy", {S("guard1"), R(62.5)});
    s.call("sethunterblockaccuracy", {S("guard1"), I(12)});
    // The hide-health value is cut toward zero, so 45.9 becomes 45; the accuracies keep their real
    // values.
    s.call("sethunterhidehealth", {S("guard1"), R(45.9)});
    s.call("sethuntermeleetraits", {S("guard1"), I(5)});
    s.call("sethunterexecutable", {S("guard1"), B(false)});
    EXPECT_EQ(guard.hitAccuracy, 62.5f);
    EXPECT_EQ(guard.blockAccuracy, 12.0f);
    EXPECT_EQ(guard.hideHealthPercent, 45);
    EXPECT_EQ(guard.meleeTraits, 5);
    EXPECT_FALSE(guard.executable);

    // The first name is the leader and the second the member. A hunter cannot lead himself, and a
    // non-hunter leader is ignored.
    s.call("joinmysquad", {S("guard1"), S("guard3")});
    EXPECT_EQ(other.squadLeader, &guard);
    s.call("joinmysquad", {S("guard3"), S("guard3")});
    EXPECT_EQ(other.squadLeader, &guard) << "not its own leader";
    s.call("joinmysquad", {S("crate01"), S("guard3")});
    EXPECT_EQ(other.squadLeader, &guard);
    // Abandoning clears guard3's leader even though the named leader does not exist.
    s.call("abandonmysquad", {S("nobody"), S("guard3")});
    EXPECT_EQ(other.squadLeader, nullptr);
}

// A clip the script plays once starts on a living hunter's body and holds him for its length.
TEST(HunterScriptNatives, PlayAnimStartsTheClipOnTheLiving) {
    GuardLevel s;
    for (const char* name : {"guard1", "guard2"}) {
        Game::Hunter& guard = s.hunter(name);
        s.call("aientityplayanim", {S(name), S("Fall_Flail_Upright")});
        const bool living = guard.state != Game::HunterState::Dead;
        EXPECT_EQ(TestSupport::HunterHarness::body(guard).current == "Fall_Flail_Upright", living) << name;
        // The living guard's action timer is set to 1.0, while the dead guard's stays 0.
        EXPECT_EQ(guard.actionTimer, living ? 1.0f : 0.0f) << name;
    }
}

// An armed hunter told to aim raises his gun within a few updates and lowers it when told to stop.
TEST(HunterScriptNatives, AimOrderRaisesAndLowersTheGun) {
    // The gun is declared before the level so that it outlives the hunter holding a pointer to it.
    Game::Firearm gun;
    EntityNativesLevel s;
    Game::Hunter& lookout = s.level.addHunter("lookout", {2, 0, 2});
    lookout.firearm = &gun;
    // The lookout is handed to the AI before any frames run.
    s.call("aiaddentity", {S("lookout")});
    // The player far off in the dark: nothing draws the lookout from his post.
    const auto updates = [&s] {
        for (int frame = 0; frame < 5; ++frame)
            s.level.update(0.05f, TestSupport::TestLevel::playerAt({18, 0, 18}, 0.0f));
    };
    updates();
    ASSERT_FALSE(lookout.aiming);
    s.call("aisetentityaim", {S("lookout"), B(true)});
    updates();
    EXPECT_TRUE(lookout.aiming) << "alert " << int(lookout.alertMode) << " state " << int(lookout.state);
    // An integer 0 reads as false and lowers the gun.
    s.call("aisetentityaim", {S("lookout"), I(0)});
    updates();
    EXPECT_FALSE(lookout.aiming);
}

TEST(HunterScriptNatives, NoisesWithAndWithoutTheRadar) {
    GuardLevel s;
    // The no-radar variant records only the AI sound, while aitriggersound adds both an AI sound
    // and a radar noise.
    s.call("aitriggersoundnoradar", {S("Bang"), S("crate01")});
    ASSERT_EQ(s.runtime.aiSounds.size(), 1u);
    EXPECT_TRUE(s.runtime.radarNoises.empty());
    s.call("aitriggersound", {S("Bang"), S("crate01")});
    EXPECT_EQ(s.runtime.aiSounds.size(), 2u);
    EXPECT_EQ(s.runtime.radarNoises.size(), 1u);
}

} // namespace
