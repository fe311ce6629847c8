/*
 * Drives the session's grapple and knock-down sequences in fixed steps and checks the states,
 * clips, health and log lines that each stage leaves. GrappleLevel loads a test level with the
 * fists' grapple clips and puts the player at the origin with hunter h1 straight ahead. Its run()
 * repeats updateGrapple while capturing standard error. Each grapple test starts one side of the
 * hold, with beginGrabAttempt or beginHeldByHunter, then advances time and reads
 * actions.grappleState, which goes 1 (reaching), 2 (holding), 3 (breaking free) and back to 0. The
 * knock-down tests instead set runtime().knockDown and call updateKnockDown directly.
 */
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/log_text.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using TestSupport::FakeBody;
using TestSupport::TestLevelSession;

namespace {

// Every update in this file uses this step, so the tests' times are whole counts of it: 0.55 s is
// 11 steps and 0.6 s is 12.
constexpr float kGrappleDt = 0.05f;

using TestSupport::cerrOf;

// The test level with the player at the origin facing -z and a hunter "h1" in front of him; the rig
// holds the grapple and knock-down clips of the fists (none of the blade's own).
struct GrappleLevel {
    TestLevelSession t;
    Game::Hunter* hunter = nullptr;

    explicit GrappleLevel(float distance = 1.5f) {
        const auto grapple = TestSupport::grappleAndKnockDownClips();
        t.clips.insert(t.clips.end(), grapple.begin(), grapple.end());
        t.load();
        Game::GameSession& s = *t.session;
        s.motion.place({0.0f, s.collision.bodyCentreHeight, 0.0f}, 0.0f, 0.0f);
        auto body = std::make_unique<FakeBody>();
        body->clips = FakeBody::locomotionClips();
        body->clips["Fist_Grab"] = {1.0f, 0.0f};
        Game::HunterType type;
        // The hunter stands `distance` metres down -z with 100 health, which the wriggle test
        // compares against; the type and body size are defaults.
        auto made =
            std::make_unique<Game::Hunter>("h1", std::move(body), Math::Vector3{0.0f, 0.0f, -distance}, 0.0f,
                                           type, 100.0f, 'M', Game::HunterBodySize{});
        // The raw pointer is taken before the unique_ptr moves into runtime().hunters, which then
        // owns the hunter.
        hunter = made.get();
        runtime().hunters.push_back(std::move(made));
    }
    Game::GameSession& session() { return *t.session; }
    Game::LevelRuntime& runtime() { return *t.session->runtime; }

    // Runs the grapple for `seconds`; ACTION1 is pressed on the frames `press` says.
    std::string run(float seconds, bool press = false, int32_t struggles = 0) {
        return cerrOf([&] {
            // The 1e-4 slack absorbs float drift in the sum: for 0.55 s, t is about 0.55 after 11
            // steps, which is not below 0.5499, so exactly 11 updates run and not a 12th.
            for (float t = 0.0f; t < seconds - 1e-4f; t += kGrappleDt)
                session().updateGrapple(kGrappleDt, press, struggles);
        });
    }
};

// At 1.5 m the grab connects on its 12th step: nothing is logged through 0.55 s, then one more
// step logs the grapple and moves the state from 1 to 2.
TEST(SessionGrapple, AGrabHoldsAtItsTimeWithinReach) {
    GrappleLevel g(1.5f);
    Game::GameSession& s = g.session();
    EXPECT_TRUE(s.beginGrabAttempt(*g.hunter));
    EXPECT_EQ(s.actions.grappleState, 1);
    EXPECT_EQ(s.player.currentClipName(), "Fist_Grab");
    EXPECT_EQ(g.run(0.55f), "");
    EXPECT_EQ(s.actions.grappleState, 1);
    EXPECT_EQ(g.run(0.05f), "session: grapple h1\n");
    EXPECT_EQ(s.actions.grappleState, 2);
    EXPECT_TRUE(s.grapple.carryOn);
}

// At 1.8 m the grab misses at 0.6 s: the fail clip plays and stage becomes -1, and the state stays
// 1 until between 0.95 s and 1.05 s, when it drops to 0 and the grapple hunter is cleared.
TEST(SessionGrapple, AGrabOutOfReachFailsAndEndsWithTheGrabClip) {
    GrappleLevel g(1.8f);
    Game::GameSession& s = g.session();
    s.beginGrabAttempt(*g.hunter);
    g.run(0.6f);
    EXPECT_EQ(s.player.currentClipName(), "Fist_Grab_Fail");
    EXPECT_EQ(s.grapple.stage, -1);
    EXPECT_EQ(s.actions.grappleState, 1);
    g.run(0.35f);
    EXPECT_EQ(s.actions.grappleState, 1);
    g.run(0.1f);
    EXPECT_EQ(s.actions.grappleState, 0);
    EXPECT_EQ(s.combat.grappleHunter, nullptr);
}

// After the hold at 0.6 s, stage 1 begins at 1.6 s and its first hit of 10.5 lands by 0.75 s into
// the stage; with no press the hunter breaks free into state 3, and 0.65 s later the state is 0.
TEST(SessionGrapple, HoldingWithoutPressingLetsTheHunterBreakFree) {
    GrappleLevel g;
    Game::GameSession& s = g.session();
    s.beginGrabAttempt(*g.hunter);
    g.run(0.6f);
    ASSERT_EQ(s.actions.grappleState, 2);
    g.run(1.0f); // the grab clip's length: stage 1 begins
    EXPECT_EQ(s.grapple.stage, 1);
    EXPECT_EQ(s.player.currentClipName(), "Fist_Grapple_Attack1");
    const float health = g.hunter->health;
    g.run(0.7f);
    EXPECT_EQ(g.hunter->health, health);
    g.run(0.05f); // the fists' first hit lands at 0.733 s
    EXPECT_FLOAT_EQ(g.hunter->health, health - 10.5f);
    const float playerHealth = g.runtime().playerHealth;
    g.run(0.25f); // stage 1 ends with no press: the hunter breaks free, the player takes a quick blow
    EXPECT_EQ(s.actions.grappleState, 3);
    EXPECT_EQ(s.player.currentClipName(), "Fist_Grapple_Break_Attack1");
    EXPECT_LT(g.runtime().playerHealth, playerHealth);
    g.run(0.65f);
    EXPECT_EQ(s.actions.grappleState, 0);
}

TEST(SessionGrapple, PressingInEachWindowRunsAllThreeStages) {
    GrappleLevel g;
    Game::GameSession& s = g.session();
    s.beginGrabAttempt(*g.hunter);
    g.run(0.6f);
    g.run(1.0f);
    ASSERT_EQ(s.grapple.stage, 1);
    // Before the window (0.533 s) a press does not count.
    g.run(0.5f, true);
    EXPECT_FALSE(s.grapple.carryOn);
    g.run(0.5f, true);
    EXPECT_EQ(s.grapple.stage, 2);
    g.run(0.6f);
    g.run(0.4f, true);
    EXPECT_EQ(s.grapple.stage, 3);
    g.run(1.0f, true);
    EXPECT_EQ(s.actions.grappleState, 0);
}

// Held by the hunter, the player starts in state 2 with playerHeld set; ten struggles per step
// over 1.1 s free him into state 3, his health unchanged while the hunter's drops.
TEST(SessionGrapple, AHeldPlayerWhoWrigglesOutEarlyEscapesWithoutTheHit) {
    GrappleLevel g;
    Game::GameSession& s = g.session();
    std::string log = cerrOf([&] { s.beginHeldByHunter(*g.hunter); });
    EXPECT_EQ(log, "session: h1 grabs him\n");
    EXPECT_EQ(s.actions.grappleState, 2);
    EXPECT_TRUE(s.grapple.playerHeld);
    const float playerHealth = g.runtime().playerHealth;
    log = g.run(1.1f, false, 10);
    EXPECT_NE(log.find("session: broke free of h1"), std::string::npos) << log;
    EXPECT_EQ(s.actions.grappleState, 3);
    EXPECT_EQ(g.runtime().playerHealth, playerHealth);
    EXPECT_LT(g.hunter->health, 100.0f);
}

// A hunter killed during the grab ends it on the very next step, which also zeroes actionTimer.
TEST(SessionGrapple, ADeadHunterEndsIt) {
    GrappleLevel g;
    Game::GameSession& s = g.session();
    s.beginGrabAttempt(*g.hunter);
    g.hunter->state = Game::HunterState::Dead;
    g.run(0.05f);
    EXPECT_EQ(s.actions.grappleState, 0);
    EXPECT_EQ(s.actionTimer, 0.0f);
}

// Both rows carry the weapon Blade. The blow from -z, in front, expects the backward clips with
// the _Fist suffix, and the one from +z expects the forward clips.
TEST(SessionKnockDown, LaunchLandLieAndGetUp) {
    const struct {
        Math::Vector3 source;
        const char* launch;
        const char* land;
        const char* getUp;
    } cases[] = {
        {{0.0f, 0.0f, -2.0f}, "Fall_Launch_Melee_Bkw_Fist", "Fall_Land_Melee_Bkw_Fist", "Getup_Bkw"}, // front
        {{0.0f, 0.0f, 2.0f}, "Fall_Launch_Melee_Fwd", "Fall_Land_Melee_Fwd", "Getup_Fwd"}, // behind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launch);
        GrappleLevel g;
        Game::GameSession& s = g.session();
        g.runtime().knockDown.set({c.source, "Blade"});
        std::string log = cerrOf([&] { EXPECT_TRUE(s.updateKnockDown(kGrappleDt, false)); });
        EXPECT_EQ(log, "session: knocked down\n");
        EXPECT_EQ(s.player.currentClipName(), c.launch);
        EXPECT_EQ(s.actions.knockDownState, 1);
        const float launch = s.player.clipDuration(c.launch);
        // t counts the time already stepped, starting with that first step; runUntil adds whole
        // steps until t reaches `end` within 1e-4.
        float t = kGrappleDt;
        const auto runUntil = [&](float end) {
            while (t < end - 1e-4f) {
                s.updateKnockDown(kGrappleDt, false);
                t += kGrappleDt;
            }
        };
        runUntil(launch + kGrappleDt);
        EXPECT_EQ(s.actions.knockDownState, 2);
        EXPECT_EQ(s.player.currentClipName(), c.land);
        runUntil(launch + s.player.clipDuration(c.land) + kGrappleDt);
        EXPECT_EQ(s.actions.knockDownState, 3);
        // This is read once the land clip is over, and the lying timer may already have run for up
        // to one step, hence that tolerance.
        EXPECT_NEAR(s.combat.lyingTimer, g.runtime().typeData.koTime, kGrappleDt + 1e-4f);
        runUntil(t + g.runtime().typeData.koTime + kGrappleDt);
        EXPECT_EQ(s.actions.knockDownState, 4);
        EXPECT_EQ(s.player.currentClipName(), c.getUp);
        runUntil(t + 1.25f);
        EXPECT_EQ(s.actions.knockDownState, 0);
        EXPECT_EQ(s.combat.knockDownWeapon, "");
        EXPECT_EQ(s.actionTimer, 0.0f);
    }
}

TEST(SessionKnockDown, AShotWhileLyingKeepsTheTimer) {
    GrappleLevel g;
    Game::GameSession& s = g.session();
    g.runtime().knockDown.set({{0.0f, 0.0f, -2.0f}, "Fist"});
    cerrOf([&] { s.updateKnockDown(kGrappleDt, false); });
    for (int i = 0; i < 40 && s.actions.knockDownState != 3; ++i)
        s.updateKnockDown(kGrappleDt, false);
    ASSERT_EQ(s.actions.knockDownState, 3);
    const float before = s.combat.lyingTimer;
    // A hit while lying (the true argument) plays the lying damage clip but does not restart the
    // timer, which still falls by one step.
    s.updateKnockDown(kGrappleDt, true);
    EXPECT_EQ(s.player.currentClipName(), "Damage_Lying_Bkw");
    EXPECT_FLOAT_EQ(s.combat.lyingTimer, before - kGrappleDt);
    EXPECT_EQ(s.actions.knockDownState, 3);
}

// A blow that arrives while grappling or executing is discarded: updateKnockDown returns false, no
// knock-down starts and the pending flag is cleared.
TEST(SessionKnockDown, ABlowDuringAGrappleOrAnExecutionIsLost) {
    for (const bool executing : {false, true}) {
        GrappleLevel g;
        Game::GameSession& s = g.session();
        if (executing)
            s.actions.executing = true;
        else
            s.beginGrabAttempt(*g.hunter);
        g.runtime().knockDown.set({{0.0f, 0.0f, -2.0f}, "Fist"});
        EXPECT_FALSE(s.updateKnockDown(kGrappleDt, false));
        EXPECT_EQ(s.actions.knockDownState, 0);
        EXPECT_FALSE(g.runtime().knockDown.pending);
    }
}

} // namespace
