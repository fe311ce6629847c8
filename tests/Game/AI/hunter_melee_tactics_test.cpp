/*
 * Drives hunters in Combat around a lit player to check melee tactics: turn-taking, a waiting
 * hunter's distance band, backing off, standing off, circling and taking cover from an aimed gun.
 * Ring owns the hunters, points each one at the player and registers it in the harness crowd. Each
 * frame() updates all of them against one world snapshot before advancing harness time. Tests
 * either count AI log lines in captured stderr or call meleeTactics or updateMeleeCombat directly
 * with a hand-built world to isolate one choice.
 */
#include "Game/AI/hunter.h"
#include "Game/AI/melee_stance.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/math_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Game::AlertMode;
using Game::Hunter;
using Game::HunterState;
using TestSupport::HunterHarness;

using TestSupport::kDt;
using TestSupport::kPi;

// Hunters in Combat around a lit player at the origin.
struct Ring {
    HunterHarness h;
    // The crowd holds raw pointers to these hunters; they stay valid as the vector grows because
    // only the unique_ptr moves, not the Hunter.
    std::vector<std::unique_ptr<Hunter>> hunters;

    Ring() { h.player.light = 1.0f; }

    Hunter& add(const std::string& name, const Math::Vector3& feet, int32_t profile) {
        auto hunter = h.makeAwareHunter(name, feet, 0.0f);
        for (const auto& [clip, data] : HunterHarness::meleeClips())
            HunterHarness::body(*hunter).clips[clip] = data;
        const Math::Vector3 toPlayer = h.player.position - feet;
        // Heading 0 faces -z; for feet (0, 0, -1) the offset is (0, 0, 1) and atan2(-0, -1) gives
        // pi, which faces +z toward the player.
        hunter->heading = std::atan2(-toPlayer.x, -toPlayer.z);
        hunter->meleeTraits = profile;
        hunter->alertMode = AlertMode::Combat;
        hunter->alertLevel = 4;
        hunters.push_back(std::move(hunter));
        h.crowd.push_back(hunters.back().get());
        return *hunters.back();
    }

    void frame() {
        // Every hunter sees the same snapshot and the same clock within a frame; time advances
        // only after all of them have updated.
        const Game::HunterWorld world = h.world();
        for (auto& hunter : hunters)
            hunter->update(kDt, world);
        h.time += kDt;
    }

    float distance(const Hunter& hunter) const {
        return std::hypot(hunter.position.x - h.player.position.x, hunter.position.z - h.player.position.z);
    }
};

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Restarting the search at at + 1 also counts overlapping matches.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(MeleeStance, LookupAndChoice) {
    // Profiles below and above the table resolve to profile 26's entry, as the identical addresses
    // show.
    EXPECT_EQ(&Game::meleeStance(-1, false), &Game::meleeStance(26, false));
    EXPECT_EQ(&Game::meleeStance(40, true), &Game::meleeStance(26, true));
    EXPECT_EQ(Game::meleeStance(2, false).weights, (std::array<float, 4>{80, 0, 0, 20}));
    EXPECT_EQ(Game::meleeStance(2, true).weights, (std::array<float, 4>{60, 0, 20, 20}));
    EXPECT_EQ(Game::meleeStance(10, true).weights, (std::array<float, 4>{40, 10, 30, 20}));
    EXPECT_EQ(Game::meleeStance(26, true).weights, Game::meleeStance(26, false).weights);
    EXPECT_EQ(Game::meleeStance(15, false).percentage, 0.0f);

    // A fixed seed keeps the counts reproducible from run to run.
    std::mt19937 rng(5);
    Game::MeleeStance none;
    int counts[4] = {};
    for (int i = 0; i < 4000; ++i) {
        // A default MeleeStance and profile 29's entry must each give the same answer on every
        // draw.
        EXPECT_EQ(none.pick(rng), Game::MeleeStance::NoChange);
        EXPECT_EQ(Game::meleeStance(29, false).pick(rng), Game::MeleeStance::StandOff);
        ++counts[Game::meleeStance(26, false).pick(rng)];
    }
    // 45, 45, 0, 40 of 130.
    EXPECT_NEAR(counts[0] / 4000.0, 45.0 / 130.0, 0.03);
    EXPECT_NEAR(counts[1] / 4000.0, 45.0 / 130.0, 0.03);
    EXPECT_EQ(counts[2], 0);
    EXPECT_NEAR(counts[3] / 4000.0, 40.0 / 130.0, 0.03);
}

// h1 and h2 start 1 m from the player and take the places. h3 starts at 5 m and must hold
// tacticState 5 all along and log its wait once. After it first comes within 3.5 m it must stay
// between 2.2 and 3.5 m, with 0.05 m slack.
TEST(MeleeTactics, ThirdHunterWaitsItsTurnUntilOneLeaves) {
    Ring ring;
    ring.add("h1", {0.0f, 0.0f, -1.0f}, 29);
    Hunter& h2 = ring.add("h2", {1.0f, 0.0f, 0.0f}, 29);
    Hunter& h3 = ring.add("h3", {0.0f, 0.0f, 5.0f}, 29);
    ring.h.aiLog = true;
    testing::internal::CaptureStderr();
    bool settled = false;
    while (ring.h.time < 6.0f) {
        ring.frame();
        EXPECT_EQ(h3.tacticState, 5) << ring.h.time;
        const float d = ring.distance(h3);
        if (d <= 3.5f + 0.05f)
            settled = true;
        if (settled) {
            EXPECT_GE(d, 2.2f - 0.05f) << ring.h.time;
            EXPECT_LE(d, 3.5f + 0.05f) << ring.h.time;
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(settled);
    EXPECT_EQ(occurrences(log, "[melee] h3 waits its turn (5 m)\n"), 1u) << log;
    EXPECT_EQ(HunterHarness::body(h3).current, "Stand_Aware");

    // Killing h2 must free a place within one frame.
    h2.state = HunterState::Dead;
    ring.frame();
    EXPECT_EQ(h3.tacticState, 0) << "free the frame one of the two leaves";
}

// Calls meleeTactics once on a hunter forced into tacticState 5, with the world reporting two
// hunters at the player and a chosen nearest neighbour looked up within 2.4 m.
TEST(MeleeTactics, WaitingHunterKeepsItsBandAndStepsAside) {
    // Too near: it backs away; between 2.2 and 3.5 m with another hunter close by, it steps aside.
    const struct {
        const char* what;
        Math::Vector3 feet;
        Math::Vector3 neighbour; // the nearest other hunter within 2.4 m, if any
        bool hasNeighbour;
        const char* clip;
        float sideways; // velocity along +x
    } cases[] = {
        {"too near", {0.0f, 0.0f, 2.0f}, {}, false, "Walk_Bkw_Aware", 0.0f},
        {"neighbour on the right", {0.0f, 0.0f, 3.0f}, {1.0f, 1.15f, 3.0f}, true, "Walk_Left_Aware", -0.75f},
        {"neighbour on the left", {0.0f, 0.0f, 3.0f}, {-1.0f, 1.15f, 3.0f}, true, "Walk_Right_Aware", 0.75f},
        {"nobody near", {0.0f, 0.0f, 3.0f}, {}, false, "", 0.0f},
    };
    // A neighbour at +x sends it toward -x at 0.75 m/s with Walk_Left_Aware, and the mirror case
    // sends it the other way. At 2 m it backs out along +z at 1.5 m/s. Alone in the band it stops
    // with no clip override.
    for (const auto& c : cases) {
        Ring ring;
        Hunter& hunter = ring.add("h3", c.feet, 29);
        hunter.tacticState = 5;
        Game::HunterWorld world = ring.h.world();
        world.huntersAtPlayer = [](const Hunter&) { return 2; };
        world.nearestHunter = [&](const Hunter&, float radius) -> std::optional<Math::Vector3> {
            EXPECT_EQ(radius, 2.4f);
            return c.hasNeighbour ? std::optional(c.neighbour) : std::nullopt;
        };
        const float d = ring.distance(hunter);
        EXPECT_TRUE(hunter.meleeTactics(kDt, world, d, ring.h.player.position - hunter.feet())) << c.what;
        EXPECT_EQ(hunter.moveClipOverride, c.clip) << c.what;
        EXPECT_NEAR(hunter.velocity.x, c.sideways, 1e-4f) << c.what;
        if (std::string(c.what) == "too near") {
            EXPECT_NEAR(hunter.velocity.z, 1.5f, 1e-4f) << "straight away at walk speed";
        }
        if (std::string(c.what) == "nobody near") {
            EXPECT_EQ(hunter.speed, 0.0f);
        }
    }
}

// Before each of five swings the player is put 2 m from the hunter along +z, facing it, and
// attacks for the first 0.8 s of a 3 s window. Each window's log is captured apart, so profile 28
// must log a reposition in every window and profile 29 in none. Neither profile may stand off,
// circle or hold.
TEST(MeleeTactics, BlockOnlyProfileRepositionsAtEverySwingTauntOnlyNever) {
    for (int32_t profile : {28, 29}) {
        Ring ring;
        Hunter& hunter = ring.add("h1", {0.0f, 0.0f, -2.0f}, profile);
        ring.h.player.facing = kPi; // toward the hunter
        ring.h.player.currentHitTime = 0.4f;
        ring.h.player.hardHitTime = 0.8f;
        ring.h.aiLog = true;
        std::vector<size_t> perSwing;
        std::string log;
        for (int swing = 0; swing < 5; ++swing) {
            // The player steps up to 2 m and swings for 0.8 s, then rests.
            const Math::Vector3 feet = hunter.feet();
            ring.h.player.position = feet + Math::Vector3{0.0f, 0.0f, 2.0f};
            ring.h.player.facing = kPi;
            testing::internal::CaptureStderr();
            const float start = ring.h.time;
            while (ring.h.time < start + 3.0f) {
                const float t = ring.h.time - start;
                ring.h.player.attackActive = t < 0.8f;
                ring.h.player.attackTime = t;
                ring.frame();
            }
            const std::string part = testing::internal::GetCapturedStderr();
            perSwing.push_back(occurrences(part, "[melee] h1 repositions: "));
            log += part;
        }
        for (size_t count : perSwing)
            EXPECT_EQ(count > 0, profile == 28) << profile << "\n" << log;
        EXPECT_EQ(occurrences(log, " stands off ("), 0u) << log;
        EXPECT_EQ(occurrences(log, " circles ("), 0u) << log;
        EXPECT_EQ(occurrences(log, " holds ("), 0u) << log;
    }
}

TEST(MeleeTactics, BackingOffAndTheStanceAfterIt) {
    // Profile 29's stance entry always stands off, so the stand-off follows every back-off beyond 1.8 m.
    Ring ring;
    Hunter& hunter = ring.add("h1", {0.0f, 0.0f, -1.0f}, 29);
    // Starts the hunter backing off from 1 m toward 2.5 m at half the speed factor.
    hunter.tacticState = 2;
    hunter.playerDistanceTime = 0.0f; // in melee a moment ago, so the tactic is kept
    hunter.backOffDistance = 2.5f;
    hunter.backOffSpeedFactor = 0.5f;
    ring.h.aiLog = true;
    testing::internal::CaptureStderr();
    ring.frame();
    EXPECT_EQ(HunterHarness::body(hunter).current, "Walk_Bkw_Aware");
    EXPECT_NEAR(hunter.speed, 1.5f, 1e-4f) << "walk speed x factor x 2";
    // Runs at most 3 s. The hunter should pass to tacticState 3, the stand-off, at 2.5 m within
    // 0.06 m, with the stance lasting 1.5 to 3.5 s less the one frame already run.
    while (hunter.tacticState == 2 && ring.h.time < 3.0f)
        ring.frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hunter.tacticState, 3);
    EXPECT_NEAR(ring.distance(hunter), 2.5f, 0.06f);
    EXPECT_EQ(log.rfind("[melee] h1 stands off (2.5", 0), 0u) << log;
    EXPECT_GE(hunter.stanceEndTime - ring.h.time, 1.5f - kDt);
    EXPECT_LE(hunter.stanceEndTime - ring.h.time, 3.5f);
    while (hunter.tacticState == 3 && ring.h.time < 10.0f)
        ring.frame();
    EXPECT_EQ(hunter.tacticState, 0) << "the stand-off ends";
}

// The stance is set to end at 100 s and the first reversal at 2 s, so over 12 s only reversals
// change. The clip must follow the direction: right while it is positive, left while it is
// negative.
TEST(MeleeTactics, CirclingReversesEveryOneAndAHalfToTwoAndAHalfSecondsUntilThePlayerCharges) {
    Ring ring;
    Hunter& hunter = ring.add("h1", {0.0f, 0.0f, -3.0f}, 29);
    hunter.tacticState = 4;
    hunter.playerDistanceTime = 0.0f;
    hunter.stanceEndTime = 100.0f;
    hunter.nextCircleFlip = 2.0f;
    hunter.circleDirection = 1.0f;
    std::vector<float> flips;
    float direction = hunter.circleDirection;
    while (ring.h.time < 12.0f) {
        ring.frame();
        ASSERT_EQ(hunter.tacticState, 4) << ring.h.time;
        EXPECT_EQ(HunterHarness::body(hunter).current,
                  hunter.circleDirection > 0.0f ? "Walk_Right_Aware" : "Walk_Left_Aware");
        if (hunter.circleDirection != direction) {
            flips.push_back(ring.h.time);
            direction = hunter.circleDirection;
        }
    }
    // Needs at least four reversals: the first near 2 s, then gaps of 1.5 to 2.5 s with frame
    // slack, while the circle stays between 1.8 and 4.5 m.
    ASSERT_GE(flips.size(), 4u);
    EXPECT_NEAR(flips[0], 2.0f, 2 * kDt);
    for (size_t i = 1; i < flips.size(); ++i) {
        EXPECT_GE(flips[i] - flips[i - 1], 1.5f - kDt);
        EXPECT_LE(flips[i] - flips[i - 1], 2.5f + 2 * kDt);
    }
    EXPECT_GT(ring.distance(hunter), 1.8f);
    EXPECT_LT(ring.distance(hunter), 4.5f);

    ring.h.player.movementClass = 2;
    ring.frame();
    EXPECT_EQ(hunter.tacticState, 0) << "the player charges";
}

// The hunter stands 5 m along -z, where bodyYaw 0 points. Aiming counts within about 8 degrees
// (7.9 aims, 8.1 does not). A lock-on on this hunter counts even when the player is turned away,
// and a lock-on on another hunter cancels a direct aim.
TEST(MeleeTactics, PlayerAimsAtMe) {
    const struct {
        float yawDegrees;
        const char* lockOn;
        bool aims;
    } cases[] = {
        {0.0f, "", true},  {7.9f, "", true},     {-7.9f, "", true},
        {8.1f, "", false}, {180.0f, "h1", true}, {0.0f, "h2", false},
    };
    for (const auto& c : cases) {
        Ring ring;
        Hunter& hunter = ring.add("h1", {0.0f, 0.0f, -5.0f}, 26);
        ring.h.player.bodyYaw = c.yawDegrees * kPi / 180.0f;
        ring.h.player.lockOnTarget = c.lockOn;
        EXPECT_EQ(hunter.playerAimsAtMe(ring.h.world()), c.aims) << c.yawDegrees << " " << c.lockOn;
    }
    Ring ring;
    // A hunter on the player's own spot counts as aimed at, whatever the yaw.
    Hunter& onTop = ring.add("h1", {0.0f, 0.0f, 0.0f}, 26);
    ring.h.player.bodyYaw = kPi;
    EXPECT_TRUE(onTop.playerAimsAtMe(ring.h.world()));
}

// The graph fixture's node 4 at (5, 0, -5); the player 7 m south of it with a gun, a pillar hiding
// node 3 at (0, 0, -5) from him.
struct GunScene : Ring {
    Hunter* hunter = nullptr;
    explicit GunScene(bool pillar) {
        h.player.position = {5.0f, 0.0f, 2.0f};
        h.player.holdsFirearm = 1;
        h.player.bodyYaw = 0.0f; // aiming along -z, at the hunter
        // The box from (1, 0, -3.5) to (2, 3, -2.5) crosses the line from the player to node 3
        // near (1.5, -2.9), but not the line along x = 5 to the hunter.
        if (pillar)
            h.collision.walls.push_back({{1.0f, 0.0f, -3.5f}, {2.0f, 3.0f, -2.5f}});
        hunter = &add("h1", {5.0f, 0.0f, -5.0f}, 29);
    }

    // The melee branch and the movement alone: in cover the hunter loses sight of the player, and
    // perception would soon take it out of Combat.
    void fight() {
        const Game::HunterWorld world = h.world();
        hunter->updateMeleeCombat(kDt, world);
        hunter->move(kDt, world);
        h.time += kDt;
    }
};

// With either a plain aim or a lock-on while turned away, the hunter must log cover at node 3 on
// the first frame and enter tacticState 6. It must then reach 7 within 5 s, inside 0.75 m of node
// 3, and hold 7 for 30 more frames while tacticFacing is set.
TEST(MeleeTactics, TakesCoverFromAGunAimedAtIt) {
    for (bool lockedOn : {false, true}) {
        GunScene scene(true);
        if (lockedOn) {
            scene.h.player.bodyYaw = kPi; // aiming away, but locked on
            scene.h.player.lockOnTarget = "h1";
        }
        scene.h.aiLog = true;
        testing::internal::CaptureStderr();
        scene.frame();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, "[melee] h1 takes cover from his gun at node 3\n") << lockedOn;
        EXPECT_EQ(scene.hunter->tacticState, 6);
        while (scene.hunter->tacticState == 6 && scene.h.time < 5.0f)
            scene.fight();
        EXPECT_EQ(scene.hunter->tacticState, 7) << lockedOn;
        EXPECT_LE(std::hypot(scene.hunter->position.x, scene.hunter->position.z + 5.0f), 0.75f);
        for (int i = 0; i < 30; ++i)
            scene.fight();
        EXPECT_TRUE(scene.hunter->tacticFacing);
        EXPECT_EQ(scene.hunter->tacticState, 7) << "it stays while it faces him";
    }
}

// Without the pillar no node hides the hunter, so it stays in tacticState 0. Having looked at time
// 0, it waits 5 to 15 s before looking again.
TEST(MeleeTactics, NoCoverFromTheGun) {
    GunScene scene(false);
    scene.h.aiLog = true;
    testing::internal::CaptureStderr();
    scene.frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[melee] h1 finds no cover from his gun\n");
    EXPECT_EQ(scene.hunter->tacticState, 0);
    EXPECT_GE(scene.hunter->nextGunCheckTime, 5.0f);
    EXPECT_LE(scene.hunter->nextGunCheckTime, 15.0f);
}

// Turned away, the hunter must decline on each direct call and leave tacticState 0. The first look
// sets the next one 2 to 5 s ahead, and calls before that change nothing. A call at or after the
// due time sets the next exactly 3 s later: 10 gives 13, 13 gives 16.
TEST(MeleeTactics, FacingAwayPostponesTheLookAtTheGun) {
    GunScene scene(true);
    Hunter& hunter = *scene.hunter;
    hunter.heading = 0.0f; // facing -z, the player behind it
    auto look = [&](float time) {
        scene.h.time = time;
        const Math::Vector3 offset = scene.h.player.position - hunter.feet();
        EXPECT_FALSE(hunter.meleeTactics(kDt, scene.h.world(), std::hypot(offset.x, offset.z), offset));
        EXPECT_EQ(hunter.tacticState, 0);
        return hunter.nextGunCheckTime;
    };
    const float first = look(0.0f);
    EXPECT_GE(first, 2.0f);
    EXPECT_LE(first, 5.0f);
    EXPECT_EQ(look(1.0f), first);
    EXPECT_EQ(look(10.0f), 13.0f);
    EXPECT_EQ(look(12.0f), 13.0f);
    EXPECT_EQ(look(13.0f), 16.0f);
}

} // namespace
