/*
 * Exercises the session's dead-body carrying and peeking. Each case builds a traversal session,
 * lays the first hunter dead at a chosen spot, places the player near it and calls pickUpBody,
 * then steps updateCarriedBody with chosen input to move through the carry states the tests
 * observe in actions.bodyState: 1 while the pick-up clip plays, 2 while carrying, 3 while putting
 * down, and 0 when no body is held. The checks read the log line, the player's clip, the player's
 * feet and heading, and the hunter's posed and putDown flags. The peek test drives updatePeek
 * directly with peek keys and the conditions that forbid it.
 */
#include "Game/AI/hunter.h"
#include "Game/Characters/hunter_body.h"
#include "Game/Script/value.h"
#include "tests/Game/Session/traversal_fixture.h"
#include "tests/support/math_constants.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using SessionTests::forwardInput;
using SessionTests::TraversalSession;

namespace {

using TestSupport::kPi;

// Lays the level's first hunter dead at the feet position, on its front ("_Fwd" clip) or its back.
Game::Hunter& deadHunter(Game::GameSession& s, const Math::Vector3& feet, bool front) {
    // at(0) throws if the level has no hunters, so each caller needs a level with at least one.
    Game::Hunter& h = *s.runtime->hunters.at(0);
    h.state = Game::HunterState::Dead;
    h.health = 0.0f;
    h.heading = 0.0f;
    // The hunter's position is its feet raised by its ground offset, so h.feet() later gives back
    // the spot passed in.
    h.position = feet + Math::Vector3{0.0f, h.groundOffset, 0.0f};
    // The clip name alone marks the pose: "Walk_Fwd_Idle_M" contains "_Fwd" and stands for lying
    // on the front, "Stand" for lying on the back.
    h.character->crossfadeTo(front ? "Walk_Fwd_Idle_M" : "Stand", 0.0f, true, 1.0f, false);
    return h;
}

TEST(SessionCarry, PickUpClipByHowTheBodyLiesAndWhereThePlayerFaces) {
    const struct {
        const char* name;
        bool front;
        bool putDown;
        float playerYaw; // the hunter's heading is 0
        const char* clip;
    } cases[] = {
        {"on its front, facing it", true, false, kPi, "DeadBody_Pickup_180_Fwd"},
        {"on its front, the same way", true, false, 0.0f, "DeadBody_Pickup_Fwd"},
        {"on its back, the same way", false, false, 0.0f, "DeadBody_Pickup_180_Bkw"},
        {"on its back, facing it", false, false, kPi, "DeadBody_Pickup_Bkw"},
        {"put down, its clip forward", true, true, 0.0f, "DeadBody_Pickup_180_Bkw"},
    };
    for (const auto& c : cases) {
        TraversalSession f;
        Game::GameSession& s = f.s;
        const Math::Vector3 bodyFeet{3.0f, -1.5f, 4.0f};
        Game::Hunter& h = deadHunter(s, bodyFeet, c.front);
        h.putDown = c.putDown;
        // The player stands 0.8 m along +X from the body, well inside the 1.3 m pick-up range.
        f.standAt(bodyFeet + Math::Vector3{0.8f, 0.0f, 0.0f}, c.playerYaw);
        const std::string log = f.logOf([&] { EXPECT_TRUE(s.pickUpBody(f.s.playerFeet(), c.playerYaw)); });
        EXPECT_EQ(log, "session: picking up " + h.name + " (" + c.clip + ")\n") << c.name;
        EXPECT_EQ(s.player.currentClipName(), c.clip) << c.name;
        EXPECT_EQ(s.actions.bodyState, 1) << c.name;
        EXPECT_TRUE(h.posed) << c.name;
        // Only the plain "DeadBody_Pickup_Fwd" case checks the exact snap: feet x = 3 - 0.15 =
        // 2.85 and z = 4 + 0.3 = 4.3.
        if (c.front && !c.putDown && c.playerYaw == 0.0f) {
            // Offset (0.15, 0, -0.3) from the player's feet to the body's; the player keeps its heading.
            EXPECT_NEAR(s.playerFeet().x, bodyFeet.x - 0.15f, 1e-5f);
            EXPECT_NEAR(s.playerFeet().z, bodyFeet.z + 0.3f, 1e-5f);
            EXPECT_NEAR(s.motion.yaw, 0.0f, 1e-6f);
        }
        // With yaw π the player is set to face π and its feet land at x = 3 - 0.263, z = 4 +
        // 0.283.
        if (c.front && c.playerYaw == kPi) { // the "180_" variant of a body on its front turns the player
            EXPECT_NEAR(s.motion.yaw, kPi, 1e-6f);
            EXPECT_NEAR(s.playerFeet().x, bodyFeet.x - 0.263f, 1e-5f);
            EXPECT_NEAR(s.playerFeet().z, bodyFeet.z + 0.283f, 1e-5f);
        }
    }
    // Nothing dead within 1.3 m: no pick-up.
    TraversalSession f;
    deadHunter(f.s, {3.0f, -1.5f, 4.0f}, true);
    // The player's feet are 1.4 m from the body's along z, just beyond the 1.3 m range.
    EXPECT_FALSE(f.s.pickUpBody({3.0f, -1.5f, 5.4f}, 0.0f));
}

TEST(SessionCarry, CarryingAndTheThreeWaysToPutItDown) {
    const struct {
        const char* name;
        bool use;
        bool dropRequest;
        bool action1;
        const char* clip;
        // Only the use-plus-request case keeps the script's flag set, since the use press is what
        // starts the drop.
        bool requestAfter; // the script's request is kept on a frame the player's own press is latched
    } cases[] = {
        {"use", true, false, false, "DeadBody_Drop", false},
        {"the script's drop request", false, true, false, "DeadBody_Drop", false},
        {"ACTION1", false, false, true, "DeadBody_Quick_Drop", false},
        {"use and the script's request", true, true, false, "DeadBody_Drop", true},
    };
    for (const auto& c : cases) {
        TraversalSession f;
        Game::GameSession& s = f.s;
        Game::Hunter& h = deadHunter(s, {3.0f, -1.5f, 4.0f}, true);
        f.standAt({3.0f, -1.5f, 4.8f}, 0.0f);
        f.logOf([&] { s.pickUpBody(s.playerFeet(), 0.0f); });
        Game::PlayerInput move = forwardInput();
        // The first 0.5 s of the pick-up clip still drives the player, so the forward input is
        // zeroed and the state stays 1.
        EXPECT_TRUE(s.updateCarriedBody(0.5f, move)); // picking up: the input is the clip's
        EXPECT_EQ(move.moveForward, 0.0f);
        EXPECT_EQ(s.actions.bodyState, 1);
        // A further 0.6 s, 1.1 s in all, ends the pick-up and moves to carrying.
        s.updateCarriedBody(0.6f, move);
        EXPECT_EQ(s.actions.bodyState, 2) << c.name;

        // Carrying: no sprint, no crouch, at most the carry clip's 1.6 m/s; the body goes where he goes.
        Game::PlayerInput run = forwardInput();
        run.sprint = 1;
        run.crouch = 1;
        EXPECT_TRUE(s.updateCarriedBody(0.03f, run));
        EXPECT_EQ(run.sprint, 0);
        EXPECT_EQ(run.crouch, 0);
        // The carry clip's speed caps walking at 1.6 m/s even with sprint requested, and sprint
        // and crouch are cleared.
        EXPECT_NEAR(run.speedCap, 1.6f, 1e-4f);
        EXPECT_NEAR(h.feet().x, s.playerFeet().x, 1e-5f);
        EXPECT_NEAR(h.feet().y, s.playerFeet().y, 1e-5f);
        EXPECT_NEAR(h.feet().z, s.playerFeet().z, 1e-5f);
        EXPECT_FALSE(h.posedOwnTransform); // the sample's figure has no carrying bone

        // Exactly one of the three drop triggers is set per case, except the last, which sets two.
        s.actions.usePressed = c.use;
        s.runtime->dropBodyRequest = c.dropRequest;
        s.actions.action1Pressed = c.action1;
        Game::PlayerInput none;
        s.updateCarriedBody(0.03f, none);
        EXPECT_EQ(s.actions.bodyState, 3) << c.name;
        EXPECT_EQ(s.player.currentClipName(), c.clip) << c.name;
        EXPECT_EQ(s.runtime->dropBodyRequest, c.requestAfter) << c.name;
        std::string log;
        // Up to 40 steps of 0.05 s, two seconds in all, give the put-down clip time to finish; the
        // log must hold exactly one "put down" line.
        for (int i = 0; i < 40 && s.actions.bodyState != 0; ++i)
            log += f.logOf([&] { s.updateCarriedBody(0.05f, none); });
        EXPECT_EQ(log, "session: put down " + h.name + "\n") << c.name;
        EXPECT_FALSE(h.posed);
        EXPECT_TRUE(h.putDown);
        // Put down as if carried forward, the body no longer counts as lying on its front, so the
        // next pick-up picks a "_Bkw" clip.
        EXPECT_FALSE(h.isAnimForward());
    }
}

TEST(SessionCarry, DeathOrTheBodysRemovalEndsTheCarry) {
    for (const bool removed : {false, true}) {
        TraversalSession f;
        Game::GameSession& s = f.s;
        Game::Hunter& h = deadHunter(s, {3.0f, -1.5f, 4.0f}, true);
        f.standAt({3.0f, -1.5f, 4.8f}, 0.0f);
        f.logOf([&] { s.pickUpBody(s.playerFeet(), 0.0f); });
        Game::PlayerInput none;
        // A single 2 s step passes the whole pick-up clip and leaves the player carrying.
        s.updateCarriedBody(2.0f, none);
        ASSERT_EQ(s.actions.bodyState, 2);
        if (removed) // as the script native "destroyentity" does
            s.runtime->removeEntity(Game::Script::Value::fromString(h.name), h.name);
        else
            s.runtime->playerHealth = 0.0f;
        // The carry ends on the first frame after the cause, returning false and clearing the
        // carried body pointer.
        EXPECT_FALSE(s.updateCarriedBody(0.03f, none));
        EXPECT_EQ(s.actions.bodyState, 0);
        EXPECT_EQ(s.carry.body, nullptr);
        EXPECT_FALSE(h.posed);
        // Only a death lays the body down and marks it putDown; a removed entity is just dropped
        // from the carry.
        EXPECT_EQ(h.putDown, !removed);
        // Later frames neither touch the hunter nor the state.
        EXPECT_FALSE(s.updateCarriedBody(0.03f, none));
    }
}

// The rig has the carrying bone 1095 but no "DeadBody_Move_Fwd": the body takes the bone's transform
// and the player walks at 2 m/s.
TEST(SessionCarry, TheBodyFollowsTheCarryingBone) {
    TestSupport::TestLevelSession rig;
    // Only the pick-up and stand clips are given, so no "DeadBody_Move_Fwd" exists and the carry
    // falls back to 2 m/s.
    rig.clips.push_back({"DeadBody_Pickup_Fwd", 1.0f});
    rig.clips.push_back({"DeadBody_Stand", 1.0f});
    rig.load();
    Game::GameSession& s = *rig.session;
    ASSERT_TRUE(s.runtime && !s.runtime->hunters.empty());
    Game::Hunter& h = *s.runtime->hunters.front();
    h.state = Game::HunterState::Dead;
    h.heading = 0.0f;
    const Math::Vector3 feet = h.feet();
    // The player's body centre is placed 0.8 m along +Z from the hunter's feet, at collision
    // centre height above them.
    s.setBodyAndCollisionPosition(feet + Math::Vector3{0.0f, s.collision.bodyCentreHeight, 0.8f}, 0.0f);
    ASSERT_TRUE(TraversalSession::logOf([&] {
                    s.pickUpBody(s.playerFeet(), 0.0f);
                }).find("session: picking up") == 0);
    Game::PlayerInput none;
    s.updateCarriedBody(1.5f, none);
    ASSERT_EQ(s.actions.bodyState, 2);
    // A zero-time update poses the player's skeleton so bone 1095 has a transform to read.
    s.player.update(0.0f);
    Game::PlayerInput walk = forwardInput();
    s.updateCarriedBody(0.03f, walk);
    EXPECT_EQ(walk.speedCap, 2.0f);
    Math::Matrix4 hand;
    ASSERT_TRUE(s.player.bonePosition(1095, hand));
    EXPECT_TRUE(h.posedOwnTransform);
    // The hunter's posed transform must match the bone's matrix element for element.
    EXPECT_EQ(h.posedTransform.m, hand.m);
}

// Each case sets the peek keys and the conditions, then calls updatePeek once; a side of 0 means
// peeking was refused and the clip is left as it was.
TEST(SessionPeek, WhenPeekingMayStartAndWhatEndsIt) {
    const struct {
        const char* name;
        std::array<bool, 3> keys; // peek left, peek right, first person
        bool crouched;
        // 0.05 m/s still lets peeking start, while 0.2 m/s refuses it.
        float speed;
        bool aiming;
        bool cutscene;
        bool controllable;
        int side;
        const char* clip;
    } cases[] = {
        {"left, standing", {true, false, false}, false, 0.0f, false, false, true, -1, "Peek_L_Stand"},
        {"right, crouched", {false, true, false}, true, 0.05f, false, false, true, 1, "Peek_R_Sneak"},
        {"moving at 0.2 m/s", {true, false, false}, false, 0.2f, false, false, true, 0, nullptr},
        {"aiming", {true, false, false}, false, 0.0f, true, false, true, 0, nullptr},
        {"in a cut-scene", {true, false, false}, false, 0.0f, false, true, true, 0, nullptr},
        {"not controllable", {true, false, false}, false, 0.0f, false, false, false, 0, nullptr},
        {"first person held", {true, false, true}, false, 0.0f, false, false, true, 0, nullptr},
    };
    for (const auto& c : cases) {
        TraversalSession f;
        Game::GameSession& s = f.s;
        f.standAt({3.0f, -1.5f, 4.0f}, 0.0f);
        s.motion.crouched = c.crouched;
        s.motion.velocity = {c.speed, 0.0f, 0.0f};
        s.actions.aimingPose = c.aiming;
        s.runtime->cutsceneActive = c.cutscene;
        s.runtime->playerControllable = c.controllable;
        s.peekKeys = c.keys;
        const std::string before = s.player.currentClipName();
        Game::PlayerInput input;
        // Sprint is requested so the test can see peeking clear it, and only when peeking starts.
        input.sprint = 1;
        s.updatePeek(input);
        EXPECT_EQ(s.peekSide, c.side) << c.name;
        EXPECT_EQ(s.actions.peeking, c.side != 0) << c.name;
        EXPECT_EQ(s.player.currentClipName(), c.clip ? c.clip : before) << c.name;
        EXPECT_EQ(input.sprint, c.side != 0 ? 0 : 1) << c.name;
        if (c.side == 0)
            continue;
        Game::PlayerInput held;
        s.updatePeek(held); // the same key held keeps it
        EXPECT_EQ(s.peekSide, c.side) << c.name;
        Game::PlayerInput move = forwardInput(0.0f, 0.5f);
        // Input with forward 0.5 ends the peek in the same call, even with the same keys still
        // held.
        s.updatePeek(move); // moving ends it at once
        EXPECT_EQ(s.peekSide, 0) << c.name;
        EXPECT_FALSE(s.actions.peeking);
    }
}

} // namespace
