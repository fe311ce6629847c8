/*
 * Exercises the session's jump, fall and landing handling and its environment-driven test hooks in
 * the traversal fixture's room. LedgeSession adds floors far east of the room and walks the player
 * off a ledge frame by frame. The landing tests instead set a fall in progress by hand and call
 * updateJumpFall directly, once to land and once more after zeroing the action timer. The hooks
 * test sets TAVOMIRE_FALL and TAVOMIRE_USE and resets SessionTestHooks so they are read again,
 * then resets once more after unsetting them.
 */
#include "Game/Runtime/test_switches.h"
#include "Game/Session/test_hooks.h"
#include "tests/Game/Session/traversal_fixture.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

using SessionTests::forwardInput;
using SessionTests::TraversalSession;

namespace {

// This is minus a quarter turn, the yaw that LedgeSession pairs with forward input to walk toward
// larger x, off the ledge that ends at x 30.
constexpr float kFacingPlusX = -std::numbers::pi_v<float> / 2.0f;
constexpr float kFallDt = 1.0f / 30.0f;

// Far east of the room: ground at 0 from x 20 to 60 and a ledge of the given height from x 20 to 30.
struct LedgeSession : TraversalSession {
    explicit LedgeSession(float height) {
        addFloor(20.0f, 60.0f, -10.0f, 10.0f, 0.0f);
        if (height > 0.0f)
            addFloor(20.0f, 30.0f, -10.0f, 10.0f, height);
        // He starts 3 m short of the ledge's east edge, on top of it.
        standAt({27.0f, height, 0.0f}, kFacingPlusX);
    }
    // Runs frames of the input until the player has left the ledge and stands again, at most 3 s.
    std::string runOff(const Game::PlayerInput& input) {
        return logOf([&] {
            for (int i = 0; i < 90; ++i) {
                frame(input, kFallDt);
                // The action timer is counted down here each frame and never goes below 0.
                s.actionTimer = std::max(0.0f, s.actionTimer - kFallDt);
                // Stops once his feet are a metre past the ledge, on the ground and not in jump
                // state 1; 90 frames of 1/30 s cap the run at 3 s.
                if (s.playerFeet().x > 31.0f && s.grounded && s.actions.jumpState != 1)
                    break;
            }
        });
    }
};

TEST(SessionJumpFall, WalkingRunningAndSprintingOffLedges) {
    const struct {
        const char* name;
        float height;
        bool sprint;
        const char* expected; // lines of the run that begin with "session: "
    } cases[] = {
        {"a 1 m step down", 1.0f, false, ""},
        {"walking off 3 m", 3.0f, false, "session: falling\nsession: landed after"},
        {"sprinting at a drop", 3.0f, true, "session: jump\nsession: landed after"},
    };
    for (const auto& c : cases) {
        LedgeSession f(c.height);
        Game::PlayerInput input = forwardInput();
        input.sprint = c.sprint ? 1 : 0;
        const std::string log = TestSupport::TestLevelSession::linesOf(f.runOff(input), "session: ");
        // An expected text is compared only as a prefix, since the landing line goes on with times
        // and positions; an empty one requires no session lines at all.
        if (*c.expected)
            EXPECT_EQ(log.substr(0, std::string(c.expected).size()), c.expected) << c.name << "\n" << log;
        else
            EXPECT_EQ(log, "") << c.name;
        EXPECT_EQ(f.s.actions.jumpState != 1, true) << c.name;
        EXPECT_NEAR(f.s.playerFeet().y, 0.0f, 0.05f) << c.name;
    }
}

// Each case starts airborne at y 0 with 0.2 s of air time and a start height equal to the drop, so
// one 0.05 s step lands him, and the 0.8 m case logs 0.25 s. Every landing emits footstep kind 19
// once and a JUMP_LAND AI sound at his feet. 8 m is deadly even when invulnerable, which only
// keeps health above 0.
TEST(SessionJumpFall, LandingsByTheirDrop) {
    const struct {
        const char* name;
        float drop;
        bool invulnerable;
        const char* clip;
        float actionTimer;
        int phase;      // after the landing
        bool alive;     // health above 0
        int phaseLater; // once the action timer has run out
        const char* later;
    } cases[] = {
        {"0.8 m: a jump's landing", 0.8f, false, "Jump_Land", 0.2f, 2, true, 0, "Jump_Land"},
        {"1.2 m: upright", 1.2f, false, "Fall_Land_Upright", 0.6f, 2, true, 3, "Getup_Upright"},
        {"8 m: deadly", 8.0f, false, "Fall_Flail_Die_Upright", 0.0f, 2, false, 2, "Fall_Flail_Die_Upright"},
        {"8 m, invulnerable", 8.0f, true, "Fall_Flail_Die_Upright", 0.0f, 2, true, 2,
         "Fall_Flail_Die_Upright"},
    };
    for (const auto& c : cases) {
        TraversalSession f;
        Game::GameSession& s = f.s;
        std::vector<uint16_t> steps;
        s.footstepSink = [&steps](uint16_t kind, const Math::Vector3&) { steps.push_back(kind); };
        s.runtime->playerInvulnerable = c.invulnerable;
        s.runtime->aiSounds.clear();
        f.standAt({40.0f, 0.0f, 2.0f}, 0.0f);
        s.actionTimer = 0.0f;
        s.actions.jumpState = 1;
        s.fall = {};
        s.fall.airTime = 0.2f;
        s.fall.startHeight = c.drop;
        Game::PlayerInput none;
        const std::string log = f.logOf([&] { s.updateJumpFall(0.05f, none); });
        if (c.drop == 0.8f) {
            EXPECT_EQ(log, "session: landed after 0.25 s, 0.8 m down, at 40, 0, 2\n");
        }
        EXPECT_EQ(log.find("session: a deadly fall\n") != std::string::npos, c.drop >= 8.0f) << c.name;
        EXPECT_EQ(s.player.currentClipName(), c.clip) << c.name;
        EXPECT_NEAR(s.actionTimer, c.actionTimer, 1e-6f) << c.name;
        EXPECT_EQ(s.actions.jumpState, c.phase) << c.name;
        EXPECT_EQ(s.runtime->playerHealth > 0.0f, c.alive) << c.name;
        EXPECT_EQ(steps, std::vector<uint16_t>{19}) << c.name;
        ASSERT_FALSE(s.runtime->aiSounds.empty()) << c.name;
        EXPECT_EQ(s.runtime->aiSounds.back().name, "JUMP_LAND") << c.name;
        EXPECT_EQ(s.runtime->aiSounds.back().position, (Math::Vector3{40.0f, 0.0f, 2.0f})) << c.name;
        // With the timer zeroed, the second step shows what follows the landing: 1.2 m goes on to
        // the get-up, 0.8 m goes back to 0 and 8 m stays at 2.
        s.actionTimer = 0.0f;
        s.updateJumpFall(0.05f, none);
        EXPECT_EQ(s.actions.jumpState, c.phaseLater) << c.name;
        EXPECT_EQ(s.player.currentClipName(), c.later) << c.name;
        EXPECT_EQ(s.fall.deadly, c.drop >= 8.0f) << c.name;
    }
}

// A 0.1 s step lands nothing; a further 0.01 s does, moving the state from 1 to 2.
TEST(SessionJumpFall, NoLandingWithinATenthOfASecond) {
    TraversalSession f;
    Game::GameSession& s = f.s;
    f.standAt({40.0f, 0.0f, 2.0f}, 0.0f);
    s.actions.jumpState = 1;
    s.fall.startHeight = 0.5f;
    Game::PlayerInput none;
    EXPECT_EQ(f.logOf([&] { s.updateJumpFall(0.1f, none); }), "");
    EXPECT_EQ(s.actions.jumpState, 1);
    EXPECT_NE(f.logOf([&] { s.updateJumpFall(0.01f, none); }), "");
    EXPECT_EQ(s.actions.jumpState, 2);
}

// The hooks read the environment once per process; each case starts from a reset.
TEST(SessionJumpFall, FallAndUseHooks) {
    const struct {
        const char* fall;
        const char* use;
        int lifts;
        int uses;
    } cases[] = {
        {"3@0.5", "1,2", 1, 2},
        {"x@0.5", "1,x,2.5,1e99", 0, 2},
        {"2@y", "", 0, 0},
    };
    for (const auto& c : cases) {
        TraversalSession f;
        Game::GameSession& s = f.s;
        setenv("TAVOMIRE_FALL", c.fall, 1);
        setenv("TAVOMIRE_USE", c.use, 1);
        Game::SessionTestHooks::reset();
        f.standAt({40.0f, 0.0f, 2.0f}, 0.0f);
        const float y = s.motion.position.y;
        std::string log;
        int presses = 0;
        // These are twelve quarter-second steps. The fall update runs only in the first three, and
        // at i == 1, 0.5 s in, the lift must already show in his height.
        for (int i = 0; i < 12; ++i) { // 3 s
            Game::PlayerInput none;
            log += f.logOf([&] {
                s.runUseHook(0.25f);
                if (s.actions.usePressed)
                    ++presses;
                s.actions.usePressed = false;
                if (i < 3)
                    s.updateJumpFall(0.25f, none);
            });
            if (i == 1) { // 0.5 s in
                EXPECT_EQ(s.motion.position.y, y + (c.lifts ? 3.0f : 0.0f)) << c.fall;
            }
        }
        EXPECT_EQ(presses, c.uses) << c.use;
        size_t lifted = 0, used = 0;
        // The first search matches the full lift line and later ones only its prefix, so any
        // further lift line is counted too.
        for (size_t at = log.find("session: test: lifted 3 m\n"); at != std::string::npos;
             at = log.find("session: test: lifted", at + 1))
            ++lifted;
        // No carriable lies within a metre of his height there (he stays up after the lift: no moves).
        const std::string useLine = std::string("session: test: use; he is at (40, ") +
                                    (c.lifts ? "3" : "0") + ", 2), the gas can 0 at (0, 0, 0)\n";
        for (size_t at = log.find(useLine); at != std::string::npos; at = log.find(useLine, at + 1))
            ++used;
        EXPECT_EQ(log.find("session: test: use;") == std::string::npos, c.uses == 0) << log;
        EXPECT_EQ(lifted, static_cast<size_t>(c.lifts)) << log;
        EXPECT_EQ(used, static_cast<size_t>(c.uses)) << log;
        unsetenv("TAVOMIRE_FALL");
        unsetenv("TAVOMIRE_USE");
        Game::SessionTestHooks::reset();
    }
}

// Frames of a tenth of a second (a loaded machine's): walking into the sample room's north wall
// (runtime z = -10) at 5 m/s keeps the player in the room, standing on its floor.
TEST(SessionJumpFall, LongFramesDoNotPassAWall) {
    TraversalSession f;
    Game::GameSession& s = f.s;
    // He starts 0.5 m south of the wall on the floor at -1.5, so a single 0.1 s frame at 5 m/s,
    // which is 0.5 m, could reach the wall.
    f.standAt({-4.0f, -1.5f, -9.5f}, 0.0f);
    const std::string log = f.logOf([&] {
        for (int i = 0; i < 20; ++i)
            f.frame(forwardInput(), 0.1f);
    });
    EXPECT_EQ(TestSupport::TestLevelSession::linesOf(log, "session: "), "");
    // His feet stay inside the wall's plane by at least his body radius, less 1 cm.
    EXPECT_GT(s.playerFeet().z, -10.0f + s.collision.bodyRadius - 0.01f);
    EXPECT_NEAR(s.playerFeet().y, -1.5f, 0.01f);
    EXPECT_TRUE(s.grounded);
}

} // namespace
