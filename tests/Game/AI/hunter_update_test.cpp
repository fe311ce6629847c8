/*
 * Checks Hunter::update and move frame by frame against a HunterHarness. Each test builds hunters
 * with an optional clip set and sets flags or timers such as removed, locked, state or blockTimer.
 * It then runs one or more kDt updates and reads back the hunter's fields, the harness's script
 * events, the fake body's recorded calls and the captured stderr. Body calls are recorded as
 * strings such as "crossfade <clip> <fade> loop|once 1" or "layer <clip> loop", so tests can
 * assert on exact calls. The foe test also checks that hunters held in unique_ptrs keep their
 * addresses while the vector grows.
 */
#include "Game/AI/hunter.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Game::AlertMode;
using Game::Hunter;
using Game::HunterState;
using TestSupport::FakeBody;
using TestSupport::HunterHarness;

using TestSupport::kDt;

// Compares whole call strings, so the fade time and the loop flag must match as well as the clip.
bool calledExactly(const FakeBody& body, const std::string& call) {
    return std::find(body.calls.begin(), body.calls.end(), call) != body.calls.end();
}

TEST(HunterUpdate, RemovedHunterIsFrozen) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", {}, 0.0f);
    hunter->removed = true;
    hunter->velocity = {1.0f, 0.0f, 0.0f};
    // Cleared first so that only calls made by this update remain.
    HunterHarness::body(*hunter).calls.clear();
    hunter->update(kDt, h.world());
    EXPECT_TRUE(HunterHarness::body(*hunter).calls.empty());
    EXPECT_EQ(hunter->position.x, 0.0f);
}

TEST(HunterUpdate, HostageLoopsItsIdle) {
    const struct {
        const char* what;
        std::map<std::string, FakeBody::Clip> clips;
        std::string scriptAnim;
        std::string idle;
    } cases[] = {
        {"slump",
         {{"Idle_Hostage_Slump", {3, 0}}, {"IdleLoop_HandsTied_Stand", {3, 0}}},
         "",
         "Idle_Hostage_Slump"},
        {"hands tied", {{"IdleLoop_HandsTied_Stand", {3, 0}}}, "", "IdleLoop_HandsTied_Stand"},
        {"script clip", {{"Idle_Hostage_Slump", {3, 0}}, {"Sit", {3, 0}}}, "Sit", "Sit"},
        {"missing script clip", {{"Idle_Hostage_Slump", {3, 0}}}, "Sit", "Idle_Hostage_Slump"},
        {"none", {}, "", ""},
    };
    // One update per case. The idle is the script clip if the body has it, otherwise
    // Idle_Hostage_Slump, otherwise IdleLoop_HandsTied_Stand. With none of these available,
    // idleClip is empty and Stand_Idle is pending.
    for (const auto& c : cases) {
        HunterHarness h;
        h.director.setHostage("h1", true);
        auto hunter = h.makeHunter("h1", {}, 0.0f, c.clips);
        hunter->scriptAnim = c.scriptAnim;
        hunter->alertMode = AlertMode::Chase;
        hunter->sightingLevel = 3;
        // Chase mode, sighting level, velocity and a route are set so that their being cleared
        // shows the hostage rule ran.
        hunter->velocity = {1.0f, 0.0f, 1.0f};
        hunter->route = {{5, 0, 5}};
        hunter->update(kDt, h.world());
        EXPECT_EQ(hunter->idleClip, c.idle) << c.what;
        EXPECT_EQ(hunter->alertMode, AlertMode::NotOnAlert) << c.what;
        EXPECT_EQ(hunter->sightingLevel, -1) << c.what;
        EXPECT_TRUE(hunter->route.empty()) << c.what;
        EXPECT_EQ(hunter->speed, 0.0f) << c.what;
        EXPECT_TRUE(h.scriptEvents.empty()) << c.what; // a hostage perceives nothing
        EXPECT_EQ(hunter->pendingClip, c.idle.empty() ? "Stand_Idle" : c.idle) << c.what;
        if (!c.idle.empty()) {
            EXPECT_TRUE(calledExactly(HunterHarness::body(*hunter), "crossfade " + c.idle + " 0.2 loop 1"))
                << c.what;
        }
    }

    // Freed, the hostage idle goes.
    HunterHarness h;
    h.director.setHostage("h1", true);
    auto hunter = h.makeHunter("h1", {}, 0.0f, {{"Idle_Hostage_Slump", {3, 0}}});
    hunter->update(kDt, h.world());
    // Freed after one update; on the next update idleClip is cleared and Stand_Idle returns.
    h.director.setHostage("h1", false);
    hunter->update(kDt, h.world());
    EXPECT_EQ(hunter->idleClip, "");
    EXPECT_EQ(hunter->pendingClip, "Stand_Idle");
}

TEST(HunterUpdate, LockedHunterStands) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", {}, 0.0f);
    hunter->locked = true;
    hunter->velocity = {1.0f, 0.0f, 0.0f};
    hunter->speed = 1.0f;
    hunter->route = {{5, 0, 5}};
    // Ten frames with speed, velocity and a route set: the hunter never moves, and speed and route
    // are cleared.
    for (int i = 0; i < 10; ++i)
        hunter->update(kDt, h.world());
    EXPECT_EQ(hunter->position.x, 0.0f);
    EXPECT_EQ(hunter->speed, 0.0f);
    EXPECT_TRUE(hunter->route.empty());
    EXPECT_EQ(hunter->pendingClip, "Stand_Idle");
}

TEST(HunterUpdate, SightingEventsFireOnceUntilCalm) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", {}, 0.0f); // no reaction clips: the stance stays visible
    h.director.addEntity("h1");
    // Straight ahead in full light: 10 m is a high sighting, 25 m in dim light a medium one.
    auto seeAt = [&](float distance, float light, bool withScripts = true) {
        h.player.position = {0.0f, 0.0f, -distance};
        h.player.light = light;
        Game::HunterWorld world = h.world();
        if (!withScripts)
            world.runScript = nullptr;
        hunter->update(kDt, world);
    };
    // A first high sighting fires the medium event and then the high event.
    seeAt(10.0f, 1.0f);
    EXPECT_EQ(hunter->sightingLevel, 3);
    EXPECT_EQ(h.scriptEvents,
              (std::vector<std::string>{"h1 OnMediumSightingOrAbove", "h1 OnHighSightingOrAbove"}));
    // Later sightings, medium or high, fire nothing more while both events are marked fired.
    for (float distance : {25.0f, 10.0f, 10.0f})
        seeAt(distance, 1.0f);
    EXPECT_EQ(h.scriptEvents.size(), 2u);
    EXPECT_EQ(hunter->pendingClip, "Run_Fwd"); // chasing the player it sees, no reaction clip in between

    // Forced calm followed by a frame with the player behind resets the flags, so a later medium
    // sighting fires OnMediumSightingOrAbove again.
    hunter->alertMode = AlertMode::NotOnAlert;
    hunter->alertLevel = -1;
    seeAt(-10.0f, 1.0f); // behind: calm again
    seeAt(25.0f, 0.3f);
    EXPECT_EQ(hunter->sightingLevel, 2);
    EXPECT_EQ(h.scriptEvents.back(), "h1 OnMediumSightingOrAbove");
    EXPECT_EQ(h.scriptEvents.size(), 3u);

    // Without a script callback nothing is run, and nothing breaks.
    seeAt(10.0f, 1.0f, false);
    // With runScript null the high flag is still set, but no event is recorded.
    EXPECT_TRUE(hunter->highSightingFired);
    EXPECT_EQ(h.scriptEvents.size(), 3u);
}

TEST(HunterUpdate, StateHandling) {
    HunterHarness h;
    // A stun running out: "OnStopStunned", and the hunter acts in the same frame.
    auto stunned = h.makeHunter("h1", {}, 0.0f);
    stunned->state = HunterState::Stunned;
    // Half a frame of stun remains, so it runs out within this update.
    stunned->stunTimer = 0.5f * kDt;
    stunned->actionTimer = 5.0f;
    h.director.addEntity("h1");
    h.player.position = {0.0f, 0.0f, -25.0f}; // a medium sighting for h1 alone
    h.player.light = 0.3f;
    stunned->update(kDt, h.world());
    EXPECT_EQ(stunned->state, HunterState::Active);
    // OnStopStunned comes before the sighting event: the hunter perceives in the same frame its
    // stun ends.
    EXPECT_EQ(h.scriptEvents, (std::vector<std::string>{"h1 OnStopStunned", "h1 OnMediumSightingOrAbove"}));

    // A hurt hunter whose clip ran out becomes active in that frame; while it runs, it stands.
    auto hurt = h.makeHunter("h2", {}, 0.0f);
    hurt->state = HunterState::Hurt;
    hurt->actionTimer = 2.0f;
    hurt->velocity = {1.0f, 0.0f, 0.0f};
    hurt->update(kDt, h.world());
    EXPECT_EQ(hurt->state, HunterState::Hurt);
    EXPECT_EQ(hurt->velocity.x, 0.0f);
    // Less than one frame remains, so the hurt state ends in this update.
    hurt->actionTimer = 0.5f * kDt;
    hurt->update(kDt, h.world());
    EXPECT_EQ(hurt->state, HunterState::Active);

    // A held hunter with its own transform follows the matrix: no thinking, no moving.
    auto held = h.makeHunter("h3", {}, 0.0f);
    held->state = HunterState::Held;
    held->posedOwnTransform = true;
    held->posedTransform = Math::Matrix4::translation({3.0f, 1.0f, 2.0f});
    held->velocity = {1.0f, 0.0f, 0.0f};
    FakeBody& body = HunterHarness::body(*held);
    body.calls.clear();
    held->update(kDt, h.world());
    // Only the matrix is set and the body updated, in that order.
    EXPECT_EQ(body.calls, (std::vector<std::string>{"matrix", "update"}));
    EXPECT_EQ(body.worldMatrix->m, held->posedTransform.m);
    EXPECT_EQ(held->position.x, 0.0f);

    // A dead hunter stops but still falls and is animated; a fall in progress runs nothing else.
    auto dead = h.makeHunter("h4", {0.0f, 2.0f, 0.0f}, 0.0f);
    dead->state = HunterState::Dead;
    dead->velocity = {1.0f, 0.0f, 0.0f};
    dead->update(kDt, h.world());
    EXPECT_EQ(dead->speed, 0.0f);
    // Position y starts at the feet height of 2 plus 1.15; a lower value shows the dead hunter
    // fell.
    EXPECT_LT(dead->position.y, 2.0f + 1.15f);
    auto falling = h.makeHunter("h5", {}, 0.0f);
    falling->fallPhase = 1;
    falling->state = HunterState::Stunned;
    falling->stunTimer = 0.01f;
    falling->blockTimer = 0.01f;
    HunterHarness::body(*falling).calls.clear();
    falling->update(kDt, h.world());
    // Both timers are unchanged: while a fall is in progress, the stun and block countdowns do not
    // run.
    EXPECT_EQ(falling->stunTimer, 0.01f);
    EXPECT_EQ(falling->blockTimer, 0.01f);
    EXPECT_EQ(falling->fallPhase, 2); // landed where it stood
    EXPECT_EQ(falling->state, HunterState::Stunned);
}

TEST(HunterUpdate, BlockStanceAfterABlockHit) {
    const struct {
        bool hasStance;
        const char* expected;
    } cases[] = {{true, "layer Fist_Block_T loop"}, {false, "layer Fist_Block_T loop"}};
    for (const auto& c : cases) {
        HunterHarness h;
        std::map<std::string, FakeBody::Clip> clips;
        if (c.hasStance)
            clips["Fist_Block_T"] = {1, 0};
        auto hunter = h.makeHunter("h1", {}, 0.0f, clips);
        hunter->blockTimer = 0.5f * kDt;
        hunter->blocking = true;
        hunter->update(kDt, h.world());
        const auto& calls = HunterHarness::body(*hunter).calls;
        // After a block ends, the layer is stopped and the next call starts Fist_Block_T looped,
        // in both cases.
        auto stop = std::find(calls.begin(), calls.end(), "layer stop");
        ASSERT_NE(stop, calls.end());
        EXPECT_EQ(*(stop + 1), c.expected);
    }
    Game::MeleeWeapon bat;
    // With a melee weapon, the stance clip is named from its clipPrefix: Bat_Block_T.
    bat.clipPrefix = "Bat";
    HunterHarness h;
    auto hunter = h.makeHunter("h1", {}, 0.0f, {{"Bat_Block_T", {1, 0}}});
    hunter->meleeWeapon = &bat;
    hunter->blockTimer = 0.01f;
    hunter->blocking = true;
    hunter->update(kDt, h.world());
    EXPECT_TRUE(calledExactly(HunterHarness::body(*hunter), "layer Bat_Block_T loop"));
}

TEST(HunterUpdate, IdleAndOverrideClips) {
    const struct {
        const char* what;
        std::string idle;
        std::string override;
        float speed;
        const char* call;
    } cases[] = {
        {"peek plays once", "Peek_Left", "", 0.0f, "crossfade Peek_Left 0.2 once 1"},
        {"sneak stand loops", "Sneak_Stand", "", 0.0f, "crossfade Sneak_Stand 0.2 loop 1"},
        {"idle clip ignored while walking", "Sneak_Stand", "", 1.0f, "crossfade Walk_Fwd_Idle_M 0.2 loop 1"},
        {"walk override", "", "Crouch_Walk", 1.0f, "crossfade Crouch_Walk 0.2 loop 1"},
        {"missing walk override", "", "Nope", 1.0f, "crossfade Walk_Fwd_Idle_M 0.2 loop 1"},
        {"run", "", "", 3.0f, "crossfade Run_Fwd 0.2 loop 1"},
    };
    // move alone picks the clip. An idle clip is used only when standing, and a Peek clip plays
    // once. A move override is used only if the body has it; otherwise speed 1 walks with
    // Walk_Fwd_Idle_M and speed 3 runs with Run_Fwd.
    for (const auto& c : cases) {
        HunterHarness h;
        // Only Crouch_Walk is in the body's clip set, so the "Nope" override falls back to the
        // walk clip.
        auto hunter = h.makeHunter("h1", {}, 0.0f, {{"Crouch_Walk", {1, 1}}});
        hunter->idleClip = c.idle;
        hunter->moveClipOverride = c.override;
        hunter->speed = c.speed;
        hunter->move(kDt, h.world());
        EXPECT_TRUE(calledExactly(HunterHarness::body(*hunter), c.call)) << c.what;
    }
}

// Walking off the ledge at x = 12: a drop with nothing within 1 m below the feet starts a fall, a 0.9 m
// step is walked down.
TEST(HunterUpdate, LedgeFallOrStep) {
    const struct {
        float drop;
        bool falls;
    } cases[] = {{5.0f, true}, {0.9f, false}};
    for (const auto& c : cases) {
        HunterHarness h;
        h.collision.ledgeDrop = c.drop;
        auto hunter = h.makeHunter("h1", {11.0f, 0.0f, 0.0f}, -std::numbers::pi_v<float> / 2);
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 120; ++frame) {
            // Walked by hand (a hunter the scripts never added stands still), the fall by the update.
            if (hunter->fallPhase == 0) {
                hunter->moveToward({20.0f, 0.0f, 0.0f}, hunter->walkSpeed(), 0.35f, kDt);
                hunter->move(kDt, h.world());
            } else {
                hunter->update(kDt, h.world());
            }
        }
        const std::string log = testing::internal::GetCapturedStderr();
        const FakeBody& body = HunterHarness::body(*hunter);
        if (c.falls) {
            // The log must begin with the fall, then a landing line starting 4.97, just under the
            // 5 m drop.
            EXPECT_EQ(log.rfind("[ai] h1 falls\n[ai] h1 lands 4.97", 0), 0u) << log;
            EXPECT_EQ(hunter->fallPhase, 0); // landed and got up
            EXPECT_TRUE(calledExactly(body, "crossfade Fall_Flail_Upright 0.15 loop 1"));
            EXPECT_NEAR(hunter->fallStartHeight, 0.0f, 0.1f);
        } else {
            EXPECT_EQ(log, "");
            EXPECT_EQ(hunter->fallPhase, 0);
            EXPECT_FALSE(calledExactly(body, "crossfade Fall_Flail_Upright 0.15 loop 1"));
            EXPECT_GT(hunter->position.x, 14.0f);
            // The feet end 0.9 m down, on the lower step.
            EXPECT_NEAR(hunter->feet().y, -0.9f, 1e-4f);
        }
    }
}

// Foes are other hunters, held by pointer: hunters live in unique_ptrs, so adding more hunters
// mid-level cannot move them.
TEST(HunterUpdate, FoeChoiceAndStablePointers) {
    HunterHarness h;
    h.aiLog = true;
    std::vector<std::unique_ptr<Hunter>> hunters;
    hunters.push_back(h.makeHunter("h1", {}, 0.0f));
    hunters.push_back(h.makeHunter("h2", {3.0f, 0.0f, 4.0f}, 0.0f));
    int choices = 0;
    Hunter* offered = hunters[1].get();
    auto worldWithFoes = [&] {
        Game::HunterWorld world = h.world();
        // Counts each choice and offers a foe only to h1; every call must ask for a foe in sight.
        world.nearestEnemy = [&](const Hunter& asker, bool inSight) -> Hunter* {
            EXPECT_TRUE(inSight);
            ++choices;
            return &asker == hunters[0].get() ? offered : nullptr;
        };
        return world;
    };
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 60; ++frame) {
        if (frame == 10)
            for (int i = 0; i < 40; ++i)
                hunters.push_back(h.makeHunter("x" + std::to_string(i), {-30.0f, 0.0f, float(i)}, 0.0f));
        const Game::HunterWorld world = worldWithFoes();
        for (auto& hunter : hunters)
            hunter->update(kDt, world);
        h.time += kDt;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hunters[0]->foe, hunters[1].get());
    EXPECT_EQ(hunters[0]->foe->name, "h2");
    // h2 at (3, 0, 4) is 5 m from h1, the distance in the log.
    EXPECT_EQ(log, "[foe] h1 goes for h2 (5 m)\n");
    // h1 asks once (a near foe stays without a call); every other hunter asks every 0.5 s.
    EXPECT_EQ(choices, 1 + 4 + 40 * 4);

    // A dead foe is dropped, and a foe beyond 40 m is replaced at the next choice.
    hunters[1]->state = HunterState::Dead;
    // The foe is dead, so it is dropped on the next update.
    hunters[0]->update(kDt, worldWithFoes());
    EXPECT_EQ(hunters[0]->foe, nullptr);
    hunters[1]->state = HunterState::Active;
    hunters[0]->foe = hunters[1].get();
    // h2 is now 50 m away, beyond the 40 m limit.
    hunters[1]->position = {50.0f, 1.15f, 0.0f};
    hunters[0]->position = {0.0f, 1.15f, 0.0f}; // back where it started before it went for h2
    offered = hunters[2].get();
    // One second later a new choice runs; x0 at x = -30 is 30 m away.
    h.time += 1.0f;
    testing::internal::CaptureStderr();
    hunters[0]->update(kDt, worldWithFoes());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[foe] h1 goes for x0 (30 m)\n");
    EXPECT_EQ(hunters[0]->foe, hunters[2].get());
}

} // namespace
