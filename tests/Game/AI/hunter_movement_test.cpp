/*
 * Checks the hunter's steering and animation choices one case at a time, each case building a
 * fresh hunter through the harness and reading back its public fields or the fake body's recorded
 * calls. Turning is capped per frame, and forward speed scales with how squarely the hunter faces
 * its point. Loop playback rate follows the walked speed, one-shot clips set the action timer, and
 * walk clips and speeds depend on the size letter and the alert mode. Node queries use the harness
 * grid and its collision walls.
 */
#include "Game/AI/hunter.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/math_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using Game::AlertMode;
using Game::Hunter;
using TestSupport::FakeBody;
using TestSupport::HunterHarness;

using TestSupport::kDt;
using TestSupport::kPi;

TEST(HunterMovement, HalfTurnTakesNineteenFrames) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", {}, 0.0f);
    int frames = 0;
    // The loop stops once the heading is within 1e-5 rad of pi, which faces +z, the point behind a
    // hunter that faces -z at heading 0. The 100-frame cap makes a turn that never settles fail
    // instead of hanging.
    while (std::fabs(Game::wrapAngle(hunter->heading - kPi)) > 1e-5f && frames < 100) {
        const float before = hunter->heading;
        hunter->turnToward({0.0f, 0.0f, 1.0f}, kDt);
        // Each frame may turn at most 5 rad/s times kDt, with 1e-6 of slack for rounding.
        EXPECT_LE(std::fabs(Game::wrapAngle(hunter->heading - before)), 5.0f * kDt + 1e-6f);
        ++frames;
    }
    EXPECT_EQ(frames, 19);

    // Shorter than 1 mm: the heading stays.
    EXPECT_EQ(hunter->turnToward({0.0005f, 0.0f, 0.0005f}, kDt), hunter->heading);
    const float heading = hunter->heading;
    // This point is 0.0009 m from the hunter, also under the 1 mm limit, so stopping to face it
    // leaves the heading alone.
    hunter->stopAndFace(hunter->position + Math::Vector3{0.0009f, 0.0f, 0.0f}, kDt);
    EXPECT_EQ(hunter->heading, heading);
}

// The expected speeds fit 2 × (0.25 + 0.75 × alignment). Facing the point gives alignment 1 and
// speed 2. Facing away gives the 0.25 floor, so speed 0.5. Starting side-on, the frame's 5·kDt
// turn leaves an alignment of sin(5·kDt).
TEST(HunterMovement, SpeedFollowsHowWellTheHunterFacesThePoint) {
    const struct {
        const char* what;
        float heading;
        Math::Vector3 point;
        float expectedSpeed;
    } cases[] = {
        {"facing it", 0.0f, {0, 0, -10}, 2.0f},
        {"facing away", kPi, {0, 0, -10}, 0.5f},
        {"across, after one frame's turn",
         -kPi / 2,
         {0, 0, -10},
         2.0f * (0.25f + 0.75f * std::sin(5.0f * kDt))},
    };
    for (const auto& c : cases) {
        HunterHarness h;
        auto hunter = h.makeHunter("h1", {}, c.heading);
        // The point is 10 m off, far outside the 0.35 m arrival radius, so the call reports not
        // arrived.
        EXPECT_FALSE(hunter->moveToward(c.point, 2.0f, 0.35f, kDt)) << c.what;
        EXPECT_NEAR(hunter->speed, c.expectedSpeed, 1e-4f) << c.what;
        // Velocity is horizontal, and its length equals the speed.
        EXPECT_NEAR(std::hypot(hunter->velocity.x, hunter->velocity.z), hunter->speed, 1e-5f) << c.what;
    }

    // Within the radius: true, and the old velocity stays.
    HunterHarness h;
    auto hunter = h.makeHunter("h1", {}, 0.0f);
    hunter->velocity = {1.0f, 0.0f, 2.0f};
    hunter->speed = 3.0f;
    // The point lies about 0.28 m away (hypot of 0.2 and 0.2), inside the 0.35 m radius.
    EXPECT_TRUE(hunter->moveToward({0.2f, 0.0f, 0.2f}, 2.0f, 0.35f, kDt));
    EXPECT_EQ(hunter->speed, 3.0f);
    EXPECT_EQ(hunter->velocity.z, 2.0f);

    // lookAround stops the hunter and turns it at 1.2 rad/s.
    hunter->lookAround(kDt);
    EXPECT_EQ(hunter->speed, 0.0f);
    EXPECT_NEAR(hunter->heading, 1.2f * kDt, 1e-6f);
}

TEST(HunterMovement, LoopRateFollowsTheRootSpeed) {
    const struct {
        const char* clip;
        float speed;
        float rate;
    } cases[] = {
        {"Walk_Fwd_Idle_M", 2.6f, 1.6f},  {"Walk_Fwd_Idle_M", 5.0f, 1.6f},  {"Walk_Fwd_Idle_M", 0.325f, 0.5f},
        {"Walk_Fwd_Idle_M", 0.1f, 0.5f},  {"Walk_Fwd_Idle_M", 0.05f, 1.0f}, {"Walk_Fwd_Idle_M", 0.65f, 0.5f},
        {"Walk_Fwd_Idle_M", 1.95f, 1.5f}, {"Stand_Idle", 1.0f, 1.0f},       {"No_Such_Clip", 1.0f, 1.0f},
    };
    HunterHarness h;
    auto hunter = h.makeHunter("h1", {}, 0.0f);
    FakeBody& body = HunterHarness::body(*hunter);
    for (const auto& c : cases) {
        // Reset to -1 before each call, so every case proves that playLoop wrote a rate.
        body.rate = -1.0f;
        hunter->playLoop(c.clip, c.speed, true);
        EXPECT_NEAR(body.rate, c.rate, 1e-5f) << c.clip << " at " << c.speed;
        // The requested name is recorded even when the body has no such clip.
        EXPECT_EQ(hunter->pendingClip, c.clip);
    }
}

TEST(HunterMovement, LoopsAndOneShotClips) {
    HunterHarness h;
    // Adds a one-shot clip "Wave" whose 2.5 shows up below as its action time.
    auto hunter = h.makeHunter("h1", {}, 0.0f, {{"Wave", {2.5f, 0.0f}}});
    FakeBody& body = HunterHarness::body(*hunter);
    EXPECT_EQ(body.calls.front(), "crossfade Stand_Idle 0.2 loop 1"); // the constructor's idle
    body.calls.clear();

    hunter->playLoop("Stand_Idle", 0.0f, true); // the same loop does not restart
    EXPECT_TRUE(body.calls.empty());

    hunter->actionTimer = 0.7f;
    // A clip the body does not have changes neither the timer nor the body.
    hunter->playClip("Missing");
    EXPECT_EQ(hunter->actionTimer, 0.7f);
    EXPECT_TRUE(body.calls.empty());

    hunter->playClip("Wave");
    EXPECT_EQ(hunter->actionTimer, 2.5f);
    // A one-shot clears the pending loop name, which is why the following playLoop of the same
    // idle is not skipped.
    EXPECT_EQ(hunter->pendingClip, "");
    hunter->playLoop("Stand_Idle", 0.0f, true); // after a one-shot the old loop crossfades in again
    EXPECT_EQ(body.calls,
              (std::vector<std::string>{"crossfade Wave 0.12 once 1", "crossfade Stand_Idle 0.2 loop 1"}));
}

// An unknown size letter falls back to the M clips, and Chase and Hunt pick the Aware clips.
TEST(HunterMovement, WalkClipsBySizeAndAlert) {
    const struct {
        char size;
        AlertMode mode;
        const char* clip;
    } cases[] = {
        {'S', AlertMode::NotOnAlert, "Walk_Fwd_Idle_S"}, {'B', AlertMode::NotOnAlert, "Walk_Fwd_Idle_B"},
        {'M', AlertMode::NotOnAlert, "Walk_Fwd_Idle_M"}, {'X', AlertMode::NotOnAlert, "Walk_Fwd_Idle_M"},
        {'S', AlertMode::Chase, "Walk_Fwd_Aware_S"},     {'X', AlertMode::Hunt, "Walk_Fwd_Aware_M"},
    };
    HunterHarness h;
    for (const auto& c : cases) {
        auto hunter = h.makeHunter("h1", {}, 0.0f, {}, c.size);
        hunter->alertMode = c.mode;
        EXPECT_EQ(hunter->walkClipName(), c.clip);
    }
    // Speeds come from the clips' root motion, with fallbacks when a clip does not travel.
    auto hunter = h.makeHunter("h1", {}, 0.0f);
    EXPECT_EQ(hunter->walkSpeed(), 1.3f);
    hunter->alertMode = AlertMode::Combat;
    EXPECT_EQ(hunter->walkSpeed(), 1.5f);
    EXPECT_EQ(hunter->runSpeed(), 5.0f);
    auto small = h.makeHunter("h2", {}, 0.0f, {}, 'S');
    EXPECT_EQ(small->walkSpeed(), 1.3f);
    // Without a Run_Fwd clip, the small hunter's run speed comes out as 6.0.
    HunterHarness::body(*small).clips.erase("Run_Fwd");
    EXPECT_EQ(small->runSpeed(), 6.0f);
}

TEST(HunterMovement, NodeQueries) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", HunterHarness::node(4), 0.0f);
    const Game::HunterWorld world = h.world();
    // The goal is node 8 shifted 1 m on x, and from node 4 the first step toward it is node 5.
    EXPECT_EQ(hunter->nextNodeToward(HunterHarness::node(8) + Math::Vector3{1, 0, 0}, world), 5);
    EXPECT_EQ(hunter->nextNodeToward(HunterHarness::node(0), world), 3); // 3 and 1 tie: the first link wins

    // A wall between the player and node 2.
    h.collision.walls.push_back({{7.0f, 0.0f, -1.0f}, {8.0f, 4.0f, 1.0f}});
    Game::HunterWorld seen = h.world();
    seen.player.position = {0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(hunter->nodeHiddenFromPlayer(2, seen));
    EXPECT_FALSE(hunter->nodeHiddenFromPlayer(1, seen));
    // An index with no node counts as not hidden.
    EXPECT_FALSE(hunter->nodeHiddenFromPlayer(42, seen));
}

} // namespace
