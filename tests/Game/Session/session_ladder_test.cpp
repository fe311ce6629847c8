#include "Game/Objects/ladders.h"
#include "tests/Game/Session/traversal_fixture.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using SessionTests::forwardInput;
using SessionTests::TraversalSession;

namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

// The sample's ladder by the north wall: its mount point, 0.4 m in front of the wall.
struct LadderSession : TraversalSession {
    const Game::Ladder& ladder = s.runtime->ladders.at(0);
    Math::Vector3 mountFeet() const {
        return {ladder.face.x - 0.4f * ladder.direction.x, ladder.bottomY,
                ladder.face.z - 0.4f * ladder.direction.z};
    }
    // Yaw that looks along the ladder's facing.
    float ladderYaw() const { return std::atan2(-ladder.direction.x, -ladder.direction.z); }
    // Gets on at the base and lets the getting-on clip run out.
    void climbOn() {
        standAt(mountFeet(), ladderYaw());
        Game::PlayerInput push = forwardInput();
        logOf([&] { s.updateLadder(0.25f, push); });
        Game::PlayerInput none;
        logOf([&] { s.updateLadder(1.0f, none); });
    }
};

TEST(SessionLadder, GettingOnAtTheBase) {
    LadderSession f;
    Game::GameSession& s = f.s;
    ASSERT_EQ(f.ladder.direction.z, -1.0f); // toward the north wall and the landing behind it
    ASSERT_EQ(f.ladder.topY, f.ladder.bottomY + 3.0f);
    const struct {
        const char* name;
        std::vector<float> pushes; // seconds of forward push per frame; 0 lets go for a frame
        float yawOff;              // degrees off the ladder's facing
        bool mounts;
    } cases[] = {
        {"0.24 s", {0.24f}, 0.0f, false},
        {"0.125 + 0.125 s", {0.125f, 0.125f}, 0.0f, true},
        {"a let-go resets", {0.2f, 0.0f, 0.1f}, 0.0f, false},
        {"beyond half the cone", {0.25f, 0.25f}, f.ladder.baseFocus * 0.5f + 1.0f, false},
        {"just inside half the cone", {0.25f}, f.ladder.baseFocus * 0.5f - 1.0f, true},
    };
    for (const auto& c : cases) {
        s.endClimb();
        s.actionTimer = 0.0f; // the last case's getting-on clip
        f.standAt(f.mountFeet(), f.ladderYaw() + c.yawOff * kDegrees);
        std::string log;
        for (float push : c.pushes) {
            Game::PlayerInput input = forwardInput(push > 0.0f ? 1.0f : 0.0f, push > 0.0f ? 0.0f : 0.3f);
            log += f.logOf([&] { s.updateLadder(push > 0.0f ? push : 0.1f, input); });
        }
        EXPECT_EQ(s.actions.ladderState != 0, c.mounts) << c.name;
        EXPECT_EQ(log.find("session: ladder up (Ladder_OnBase)\n") != std::string::npos, c.mounts)
            << c.name << log;
    }
    // Mounted: the character is drawn at the mount point facing the ladder; the getting-on clip plays.
    EXPECT_EQ(s.actions.ladderState, 1);
    EXPECT_EQ(s.player.currentClipName(), "Ladder_OnBase");
    EXPECT_NEAR(s.facingYaw(), f.ladderYaw(), 1e-6f);
    EXPECT_NEAR(s.actions.ladderAttach.z, f.mountFeet().z, 1e-5f);
}

TEST(SessionLadder, GettingOnAtTheTopTowardTheMountPoint) {
    LadderSession f;
    Game::GameSession& s = f.s;
    const Math::Vector3 mount = f.mountFeet();
    // On the landing, 1.6 m beyond the mount point, moving back toward it at an angle.
    const Math::Vector3 feet{mount.x, f.ladder.topY, mount.z + 1.6f * f.ladder.direction.z};
    for (const float degrees : {46.0f, 44.0f}) {
        s.endClimb();
        f.standAt(feet, std::numbers::pi_v<float>); // facing +z, toward the mount point
        Game::PlayerInput input = forwardInput(std::cos(degrees * kDegrees), std::sin(degrees * kDegrees));
        const std::string log = f.logOf([&] { s.updateLadder(0.01f, input); });
        const bool mounts = degrees < 45.0f;
        EXPECT_EQ(s.actions.ladderState == 2, mounts) << degrees;
        EXPECT_EQ(log == "session: ladder down (Ladder_OnTop)\n", mounts) << degrees << log;
    }
    // The getting-on clip holds the body below the top; then the climb starts 1.003 m under it.
    Game::PlayerInput none;
    s.updateLadder(0.1f, none);
    EXPECT_NEAR(s.motion.position.y, f.ladder.topY - 2.003f + s.collision.bodyCentreHeight, 1e-5f);
    f.logOf([&] { s.updateLadder(1.0f, none); });
    EXPECT_EQ(s.actions.ladderState, 3);
    EXPECT_NEAR(s.ladder.climbHeight, f.ladder.topY - 1.003f, 1e-5f);
}

TEST(SessionLadder, ClimbingUpAndOffAtTheTop) {
    LadderSession f;
    Game::GameSession& s = f.s;
    f.climbOn();
    ASSERT_EQ(s.actions.ladderState, 3);
    EXPECT_NEAR(s.ladder.climbHeight, f.ladder.bottomY + 1.523f, 1e-5f);
    EXPECT_EQ(s.player.currentClipName(), "Ladder_Cycle");

    // Without forward input the climber stands still and look input does nothing.
    Game::PlayerInput idle;
    idle.lookX = 50.0f;
    idle.moveRight = 1.0f;
    const float yaw = s.motion.yaw;
    const float height = s.ladder.climbHeight;
    EXPECT_TRUE(s.updateLadder(0.1f, idle));
    EXPECT_EQ(idle.lookX, 0.0f);
    EXPECT_EQ(idle.moveRight, 0.0f);
    EXPECT_EQ(s.ladder.climbHeight, height);
    EXPECT_EQ(s.player.main.speed, 0.0f);
    s.moveBody(0.1f, idle);
    EXPECT_EQ(s.motion.yaw, yaw);

    // "Ladder_Cycle" rises 1.5 m in 1 s.
    Game::PlayerInput up = forwardInput();
    s.updateLadder(0.1f, up);
    EXPECT_NEAR(s.ladder.climbHeight - height, 0.15f, 1e-5f);
    EXPECT_EQ(s.player.main.speed, 1.0f);
    EXPECT_NEAR(s.motion.position.y, s.ladder.climbHeight - 1.0f + s.collision.bodyCentreHeight, 1e-5f);

    // The climb stops 1.003 m under the top, where "Ladder_OffTop" plays and then puts the player on
    // the landing 1.124 m beyond the mount point, with the collision body there too.
    std::string log;
    for (int i = 0; i < 40 && s.actions.ladderState != 0; ++i) {
        Game::PlayerInput push = forwardInput();
        log += f.logOf([&] { s.updateLadder(0.05f, push); });
        if (s.actions.ladderState == 5) {
            EXPECT_EQ(s.ladder.climbHeight, f.ladder.topY - 1.003f);
        }
    }
    EXPECT_EQ(log, "session: off the ladder (top)\n");
    const Math::Vector3 mount = f.mountFeet();
    const Math::Vector3 expected{mount.x, f.ladder.topY + s.collision.bodyCentreHeight,
                                 mount.z + 1.124f * f.ladder.direction.z};
    EXPECT_NEAR(s.motion.position.x, expected.x, 1e-5f);
    EXPECT_NEAR(s.motion.position.y, expected.y, 1e-5f);
    EXPECT_NEAR(s.motion.position.z, expected.z, 1e-5f);
    ASSERT_NE(s.collision.playerBody, nullptr);
    EXPECT_EQ(s.collision.playerBody->position, s.motion.position);
    EXPECT_EQ(s.collision.playerBody->shape.centre, s.motion.position);
    EXPECT_EQ(s.actions.ladderState, 0);
    EXPECT_EQ(s.ladder.ladder, nullptr);

    // And the frame keeps him standing on the landing.
    for (int i = 0; i < 10; ++i)
        f.frame({}, 1.0f / 30.0f);
    EXPECT_TRUE(s.grounded);
    EXPECT_NEAR(s.playerFeet().y, f.ladder.topY, 0.05f);
}

TEST(SessionLadder, ClimbingDownGetsOffAtTheBase) {
    LadderSession f;
    Game::GameSession& s = f.s;
    f.climbOn();
    std::string log;
    for (int i = 0; i < 40 && s.actions.ladderState != 0; ++i) {
        Game::PlayerInput down = forwardInput(-1.0f);
        log += f.logOf([&] { s.updateLadder(0.05f, down); });
    }
    EXPECT_EQ(log, "session: off the ladder (base)\n");
    EXPECT_NEAR(s.playerFeet().y, f.ladder.bottomY, 1e-5f);
    EXPECT_NEAR(s.playerFeet().z, f.mountFeet().z, 1e-5f);
}

TEST(SessionLadder, AMeleeHitKnocksTheClimberOffAndDeathEndsTheClimb) {
    LadderSession f;
    Game::GameSession& s = f.s;
    f.climbOn();
    const float start = s.ladder.climbHeight - 1.523f;
    s.runtime->meleeHitSource.set({4.0f, 0.0f, -8.0f});
    Game::PlayerInput push = forwardInput();
    std::string log = f.logOf([&] { EXPECT_FALSE(s.updateLadder(0.01f, push)); });
    EXPECT_EQ(log, "session: knocked off the ladder\n");
    EXPECT_EQ(s.actions.ladderState, 0);
    EXPECT_EQ(s.actions.jumpState, 1);
    EXPECT_TRUE(s.fall.flailing);
    EXPECT_TRUE(s.fall.fromLadder);
    EXPECT_FALSE(s.fall.deadly);
    EXPECT_NEAR(s.fall.startHeight, start, 1e-5f);
    EXPECT_EQ(s.player.currentClipName(), "Fall_Launch_Ladder");
    EXPECT_NEAR(s.playerFeet().z, f.mountFeet().z - 0.3f * f.ladder.direction.z, 1e-5f);
    EXPECT_NEAR(s.playerFeet().y, start, 1e-5f);

    // Dying on the ladder clears the climb.
    f.climbOn();
    ASSERT_NE(s.actions.ladderState, 0);
    s.runtime->playerHealth = 0.0f;
    Game::PlayerInput none;
    EXPECT_FALSE(s.updateLadder(0.01f, none));
    EXPECT_EQ(s.actions.ladderState, 0);
    EXPECT_EQ(s.ladder.ladder, nullptr);
}

// A character without "Ladder_Cycle" still climbs, at 0.1 m/s.
TEST(SessionLadder, ClimbsSlowlyWithoutTheCycleClip) {
    TestSupport::TestLevelSession rig;
    rig.load();
    Game::GameSession& s = *rig.session;
    ASSERT_TRUE(s.runtime);
    Game::Ladder ladder;
    ladder.face = {0.0f, 0.0f, -5.0f};
    ladder.direction = {0.0f, 0.0f, -1.0f};
    ladder.bottomY = 0.0f;
    ladder.topY = 3.0f;
    s.runtime->ladders = {ladder};
    s.setBodyAndCollisionPosition({0.0f, s.collision.bodyCentreHeight, -4.6f}, 0.0f);
    s.grounded = true;
    Game::PlayerInput push = forwardInput();
    TraversalSession::logOf([&] { s.updateLadder(0.3f, push); });
    Game::PlayerInput none;
    TraversalSession::logOf([&] { s.updateLadder(0.2f, none); }); // the missing clip's 0.1 s
    ASSERT_EQ(s.actions.ladderState, 3);
    const float height = s.ladder.climbHeight;
    Game::PlayerInput up = forwardInput();
    s.updateLadder(1.0f, up);
    EXPECT_NEAR(s.ladder.climbHeight - height, 0.1f, 1e-5f);
}

} // namespace
