/*
 * Tests of the armed hunter's gun fight: aim and fire timing, hit rules, dispatch into gun states
 * by distance and squad size, cover choice, peeking, the shared squad board with its callout
 * slots, and the hunt search. Squad builds aware, combat-mode gunmen on the harness graph, records
 * every shot and reload through the world callbacks, and steps them with fightFrame. Most cases
 * set fields such as gunState, gunNode, gunStateTime and sightingLevel by hand, then make one or a
 * few calls, so each checks a single transition. Board entries written straight into
 * hunterRegistry represent squad mates that have no Hunter object.
 */
#include "Game/AI/hunter.h"
#include "Game/AI/squad_board.h"
#include "Game/Tables/entity_types.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Game::AlertMode;
using Game::Hunter;
using Game::HunterGunSlots;
using Game::HunterState;
using TestSupport::HunterHarness;

using TestSupport::kDt;

// Clips every gunman's fake body gets. The first value of NailGun_Fire_T, 0.3, matches the 0.3 s
// spacing between shots that ShotTimingFromAimAndReload expects.
std::map<std::string, TestSupport::FakeBody::Clip> gunClips() {
    return {{"NailGun_Fire_T", {0.3f, 0.0f}}, {"1Handed_Aim_T", {1.0f, 0.0f}},
            {"Peek_L_Sneak", {1.0f, 0.0f}},   {"Peek_R_Sneak", {1.0f, 0.0f}},
            {"Sneak_Stand", {1.0f, 0.0f}},    {"1Handed_Obstruct_Hit", {0.8f, 0.0f}}};
}

// One fireAtPlayer call: the harness time when it was made, the damage passed and whether it hit.
struct Shot {
    float time;
    float damage;
    bool hit;
};

// Gunmen with the default nail gun on the 3 x 3 graph, the player at the origin's south. A wall
// between the graph's second and third rows hides nodes 6, 7 and 8 from him.
struct Squad {
    HunterHarness h;
    // Every hunter points at this one default firearm. Members are destroyed in reverse order, so
    // the hunters below go before the gun they point at.
    Game::Firearm gun;
    // Hunters are held by unique_ptr, so the references add returns stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<Hunter>> hunters;
    std::vector<Shot> shots;
    int reloads = 0;

    // Player at (5, 0, 0), which is node 1's point, since the wall and hit tests count distances
    // from there. add joins each hunter to the subpack "guards" of leader "boss", and the board
    // entries the tests write use that subpack.
    Squad() {
        h.player.position = {5.0f, 0.0f, 0.0f};
        h.player.light = 1.0f;
        h.director.addSubpack("boss", "guards");
    }

    // Spans x from -1 to 11, so it covers all three columns, unlike the wall in the goal tests. It
    // closes no graph links. Its 3 m height is also what blocks an upward peek.
    void addWall() { h.collision.walls.push_back({{-1.0f, 0.0f, -8.0f}, {11.0f, 3.0f, -7.0f}}); }

    // Full clip, combat mode, facing the player and registered in the subpack. The tests then
    // overwrite single fields for each case.
    Hunter& add(const std::string& name, const Math::Vector3& feet) {
        auto hunter = h.makeAwareHunter(name, feet, 0.0f);
        for (const auto& [clip, data] : gunClips())
            HunterHarness::body(*hunter).clips[clip] = data;
        hunter->firearm = &gun;
        hunter->roundsInClip = gun.clipAmmo;
        hunter->alertMode = AlertMode::Combat;
        face(*hunter, h.player.position);
        h.director.addHunterToSubpack("boss", "guards", name);
        hunters.push_back(std::move(hunter));
        return *hunters.back();
    }

    // Heading 0 looks along -z. For example, a point 10 m toward -z gives atan2(0, 10) = 0, and
    // one toward +x gives -pi/2.
    static void face(Hunter& hunter, const Math::Vector3& point) {
        const Math::Vector3 to = point - hunter.position;
        hunter.heading = std::atan2(-to.x, -to.z);
    }

    // The lambdas capture this, so a view must not outlive its Squad. Each shot is stamped with
    // h.time at the moment of the call.
    Game::HunterWorld world() {
        Game::HunterWorld view = h.world();
        view.fireAtPlayer = [this](Hunter&, float damage, const Game::Firearm&, bool hit) {
            shots.push_back({h.time, damage, hit});
        };
        view.reloadGun = [this](Hunter&) { ++reloads; };
        return view;
    }

    // One frame of the gun fight for every hunter (perception left to the test), then their moves.
    void fightFrame() {
        // One view serves every hunter in the frame, and time advances once after all of them, so
        // all hunters see the same clock.
        const Game::HunterWorld view = world();
        for (auto& hunter : hunters) {
            // A frame the gun fight declines leaves the hunter stopped, because the fixture runs
            // no other behaviour. move still runs, so that stop takes effect.
            if (!hunter->updateGunCombat(kDt, view))
                hunter->stopMoving();
            hunter->move(kDt, view);
        }
        h.time += kDt;
    }
};

// Captures standard error while alive.
struct ErrorCapture {
    std::stringstream text;
    // Members are initialised in declaration order, so text already exists when its buffer is
    // swapped into std::cerr.
    std::streambuf* old = std::cerr.rdbuf(text.rdbuf());
    ~ErrorCapture() { std::cerr.rdbuf(old); }
};

// With a full clip the first shot comes after 0.6 s of aiming. With an empty clip it waits a
// further 1.7 s and reloadGun is called once. Running 1 s past the first shot leaves room for at
// least three shots 0.3 s apart.
TEST(HunterGunFire, ShotTimingFromAimAndReload) {
    const struct {
        int rounds;
        float firstShot;
        int reloads;
    } cases[] = {{30, 0.6f, 0}, {0, 0.6f + 1.7f, 1}};
    for (const auto& c : cases) {
        Squad s;
        Hunter& h1 = s.add("h1", {5.0f, 0.0f, -10.0f});
        h1.roundsInClip = c.rounds;
        // Times are measured from here rather than from zero.
        const float start = s.h.time;
        while (s.h.time < c.firstShot + 1.0f) {
            h1.aimAndFire(kDt, s.world(), 10.0f);
            s.h.time += kDt;
        }
        ASSERT_GE(s.shots.size(), 3u) << c.rounds;
        EXPECT_NEAR(s.shots[0].time - start, c.firstShot, kDt * 1.01f) << c.rounds;
        for (size_t i = 1; i < s.shots.size(); ++i)
            EXPECT_NEAR(s.shots[i].time - s.shots[i - 1].time, 0.3f, kDt * 1.01f) << c.rounds << " " << i;
        EXPECT_EQ(s.reloads, c.reloads);
        EXPECT_TRUE(h1.aiming);
    }
}

// A turn of 13 degrees off the player still fires and 15 does not, so the firing cone's edge lies
// between them. Behind the wall the gun still fires, but every shot misses and passes 0 damage
// instead of 9.5.
TEST(HunterGunFire, FacingAndBlockedLine) {
    const struct {
        float turnDegrees;
        bool wall;
        bool shoots;
        bool hits;
    } cases[] = {{0.0f, false, true, true},
                 {13.0f, false, true, true},
                 {15.0f, false, false, false},
                 {0.0f, true, true, false}};
    for (const auto& c : cases) {
        Squad s;
        Hunter& h1 = s.add("h1", {5.0f, 0.0f, -10.0f});
        h1.heading += c.turnDegrees * std::numbers::pi_v<float> / 180.0f;
        if (c.wall)
            s.addWall();
        for (int frame = 0; frame < 60; ++frame) {
            h1.aimAndFire(kDt, s.world(), 10.0f);
            s.h.time += kDt;
        }
        EXPECT_EQ(!s.shots.empty(), c.shoots) << c.turnDegrees << " " << c.wall;
        for (const Shot& shot : s.shots) {
            EXPECT_EQ(shot.hit, c.hits) << c.turnDegrees << " " << c.wall;
            EXPECT_EQ(shot.damage, c.hits ? 9.5f : 0.0f);
        }
    }
}

// At accuracy 100 a shot always hits at 14 m and never at 16.01 m or beyond. At 15 m the rate over
// 2000 draws must come within 0.03 of 0.5625. Each pass clears the cooldown and refills the clip,
// and aiming is set beforehand, so every call fires at once.
TEST(HunterGunFire, HitRateFallsWithRange) {
    const struct {
        float distance;
        double rate;
        double tolerance;
    } cases[] = {{14.0f, 1.0, 0.0}, {15.0f, 0.5625, 0.03}, {16.01f, 0.0, 0.0}, {30.0f, 0.0, 0.0}};
    for (const auto& c : cases) {
        Squad s;
        Hunter& h1 = s.add("h1", {5.0f, 0.0f, -c.distance});
        h1.hitAccuracy = 100.0f;
        h1.aiming = true;
        const Game::HunterWorld view = s.world();
        for (int i = 0; i < 2000; ++i) {
            h1.fireCooldown = 0.0f;
            h1.roundsInClip = 30;
            ASSERT_TRUE(h1.aimAndFire(kDt, view, c.distance));
        }
        const double hits =
            double(std::count_if(s.shots.begin(), s.shots.end(), [](const Shot& shot) { return shot.hit; }));
        EXPECT_NEAR(hits / 2000.0, c.rate, c.tolerance) << c.distance;
    }
}

// h2 stands 10 m behind h1 and carries no gun. In sight, h1's shots go through fireAtPlayer but
// never hit; h2 loses health and takes h1 as its foe while its attacker stays null. With the wall
// between them h1 fires nothing and moves past z = -10.5 toward h2.
TEST(HunterGunFire, ShootsAFoeInSightAndRunsAtOneBehindAWall) {
    for (bool wall : {false, true}) {
        Squad s;
        Hunter& h1 = s.add("h1", {5.0f, 0.0f, -10.0f});
        Hunter& h2 = s.add("h2", {5.0f, 0.0f, -20.0f});
        h2.firearm = nullptr;
        if (wall)
            s.h.collision.walls.push_back({{3.0f, 0.0f, -16.0f}, {7.0f, 3.0f, -15.0f}});
        h1.foe = &h2;
        for (int frame = 0; frame < 60; ++frame) {
            h1.fightFoe(kDt, s.world());
            h1.move(kDt, s.world());
            s.h.time += kDt;
        }
        EXPECT_EQ(!s.shots.empty(), !wall);
        for (const Shot& shot : s.shots)
            EXPECT_FALSE(shot.hit); // a shot at a foe never hurts the player
        EXPECT_EQ(h2.health < 100.0f, !wall) << h2.health;
        EXPECT_EQ(h2.foe, wall ? nullptr : &h1);
        EXPECT_EQ(h2.attacker, nullptr);
        EXPECT_EQ(h1.position.z < -10.5f, wall);
    }
}

// Gunmen of the subpack already fighting, as the board shows them.
void publishOthers(Squad& s, int count) {
    // Entries named other0, other1 and so on in "guards", active, in state 6 and published now, so
    // they count as active squad mates of h1.
    for (int i = 0; i < count; ++i) {
        Game::GunmanEntry& entry = Game::hunterRegistry().gunmen["other" + std::to_string(i)];
        entry.subpack = "guards";
        entry.active = true;
        entry.gunState = 6;
        entry.publishTime = s.h.time;
    }
}

// By distance, the number of mates already fighting and the state before, one call either takes or
// declines the fight. For example, at 10 m, 5 mates let an idle hunter join in state 1 for 1.5 s,
// but 6 turn it away. At 30 m a lone hunter in state 6 leaves, while 6 mates pull an idle one into
// 11. The hunter has its own board entry exactly when the call was handled.
TEST(HunterGunDispatch, JoinHoldOrLeaveByDistanceAndSquad) {
    const struct {
        float distance;
        int others;
        int32_t stateBefore;
        bool handled;
        int32_t stateAfter;
    } cases[] = {
        {10.0f, 5, 0, true, 1},  {10.0f, 6, 0, false, 0}, {10.0f, 8, 6, true, 6},  {30.0f, 0, 0, false, 0},
        {30.0f, 0, 6, false, 0}, {30.0f, 0, 2, true, 2},  {30.0f, 5, 6, true, 11}, {30.0f, 5, 0, false, 0},
        {30.0f, 6, 0, true, 11}, {40.0f, 9, 6, false, 0}, {40.0f, 0, 5, true, 5},
    };
    for (const auto& c : cases) {
        Squad s;
        Hunter& h1 = s.add("h1", {5.0f, 0.0f, -c.distance});
        h1.sightingLevel = 3;
        h1.gunState = c.stateBefore;
        h1.gunStateTime = 100.0f;
        // States 2 and 5 get a node, as takeCover gives state 2 one in
        // NearestHiddenNodeAndNoSharing.
        h1.gunNode = c.stateBefore == 2 || c.stateBefore == 5 ? 4 : -1;
        publishOthers(s, c.others);
        const bool handled = h1.updateGunCombat(kDt, s.world());
        EXPECT_EQ(handled, c.handled) << c.distance << " " << c.others << " " << c.stateBefore;
        EXPECT_EQ(h1.gunState, c.stateAfter) << c.distance << " " << c.others << " " << c.stateBefore;
        if (c.stateAfter == 1) {
            EXPECT_NEAR(h1.gunStateTime, s.h.time + 1.5f, 1e-4f);
        }
        EXPECT_EQ(Game::hunterRegistry().gunmen.contains("h1"), c.handled);
    }
}

// With the subpack's combat type set to 0, the gun fight declines even a seen player. The hunter
// drops to state 0 and runs at him, which shows as a velocity of more than 4 toward +z, where the
// player stands.
TEST(HunterGunDispatch, CombatTypeZeroRunsAtASeenPlayer) {
    Squad s;
    Hunter& h1 = s.add("h1", {5.0f, 0.0f, -10.0f});
    s.h.director.setCombatType("boss", "guards", 0);
    h1.sightingLevel = 3;
    h1.gunState = 6;
    EXPECT_FALSE(h1.updateGunCombat(kDt, s.world()));
    EXPECT_EQ(h1.gunState, 0);
    EXPECT_GT(h1.velocity.z, 4.0f); // toward the player at run speed
}

// At 1.2 m the player is in the way: the hunter switches to Attacking with the obstruct clip, and
// a second of swing gives one soft Obstruct hit of value 1. At 1.45 m it stays Active, so the
// limit lies between the two distances.
TEST(HunterGunDispatch, ShovesAPlayerInTheWay) {
    Squad s;
    Hunter& h1 = s.add("h1", {5.0f, 0.0f, -1.2f});
    h1.sightingLevel = 3;
    ASSERT_TRUE(h1.updateGunCombat(kDt, s.world()));
    EXPECT_EQ(h1.state, HunterState::Attacking);
    EXPECT_EQ(HunterHarness::body(h1).current, "1Handed_Obstruct_Hit");
    for (int frame = 0; frame < 30; ++frame) {
        s.h.time += kDt;
        h1.updateSwing(kDt, s.world());
    }
    ASSERT_EQ(s.h.meleeHits.size(), 1u);
    EXPECT_EQ(s.h.meleeHits[0].weapon, "Obstruct");
    EXPECT_FALSE(s.h.meleeHits[0].hard);
    EXPECT_EQ(s.h.meleeHits[0].value, 1);

    // Just beyond 0.9 x (reach + 0.5) no shove starts.
    Squad far;
    Hunter& h2 = far.add("h2", {5.0f, 0.0f, -1.45f});
    h2.sightingLevel = 3;
    far.h.time = 0.0f;
    h2.updateGunCombat(kDt, far.world());
    EXPECT_EQ(h2.state, HunterState::Active);
}

// The player is hidden and far to the south in a safe zone. sightingLevel is reset to -1 each
// frame because the tests do the perception. When the spot where he vanished lies 10 m off, the
// hunter enters state 12 and fires at it. At 20 m it enters 13, fires nothing and moves past z =
// -9 toward the spot.
TEST(HunterGunDispatch, FiresWhereTheHiddenPlayerVanishedOrRunsThere) {
    const struct {
        float spotDistance;
        int frames;
        int32_t state;
        bool shoots;
    } cases[] = {{10.0f, 45, 12, true}, {20.0f, 10, 13, false}};
    for (const auto& c : cases) {
        Squad s;
        Hunter& h1 = s.add("h1", {5.0f, 0.0f, -10.0f});
        s.h.player.position = {5.0f, 0.0f, 40.0f};
        s.h.player.inSafeZone = 1;
        h1.targetPosition = {5.0f, 0.0f, -10.0f + c.spotDistance};
        for (int frame = 0; frame < c.frames; ++frame) {
            h1.sightingLevel = -1;
            s.fightFrame();
        }
        EXPECT_EQ(h1.gunState, c.state) << c.spotDistance;
        EXPECT_EQ(!s.shots.empty(), c.shoots) << c.spotDistance;
        if (!c.shoots) {
            EXPECT_GT(h1.position.z, -9.0f);
        }
    }
}

TEST(HunterCover, NearestHiddenNodeAndNoSharing) {
    Squad s;
    s.addWall();
    s.h.aiLog = true;
    Hunter& h1 = s.add("h1", HunterHarness::node(4));
    Hunter& h2 = s.add("h2", HunterHarness::node(4) + Math::Vector3{0.1f, 0.0f, 0.0f});
    ErrorCapture log;
    // The first argument, 11, exceeds node 7's 10 m from the player, so no node qualifies. The
    // second call passes 4, which node 7 meets.
    EXPECT_FALSE(h1.takeCover(11.0f, s.world(), false)); // node 7 lies 10 m from him
    ASSERT_TRUE(h1.takeCover(4.0f, s.world(), false));
    EXPECT_EQ(h1.gunState, 2);
    EXPECT_EQ(h1.gunNode, 7);
    // h2 stands almost where h1 does, yet node 7 is now held by h1, and the trace shows it found
    // only one hidden point near it.
    EXPECT_FALSE(h2.takeCover(1.5f, s.world(), false));
    EXPECT_NE(log.text.str().find("[cover] h1 takes cover at node 7 (10 m from him, 5 m away)"),
              std::string::npos)
        << log.text.str();
    EXPECT_NE(log.text.str().find("[cover] h2 finds none (1 hidden, 3 seen of its nearby points)"),
              std::string::npos)
        << log.text.str();
}

// Without the away rule the nearest hiding node, 5, is taken. With it only node 1 qualifies. When
// a board entry holds node 1, the away rule finds nothing, returns false and leaves gunNode at -1.
// coverAway records that the away rule placed the hunter.
TEST(HunterCover, AwayRuleTakesOnlyNodesAwayFromThePlayer) {
    // The player north of the wall: nodes 5, 3 and 1 around node 4 hide the hunter, in that order.
    const struct {
        bool away;
        bool nodeOneHeld;
        int32_t node;
    } cases[] = {{false, false, 5}, {true, false, 1}, {true, true, -1}, {false, true, 5}};
    for (const auto& c : cases) {
        Squad s;
        s.addWall();
        s.h.player.position = {5.0f, 0.0f, -14.0f};
        Hunter& h1 = s.add("h1", HunterHarness::node(4));
        if (c.nodeOneHeld) {
            // The entry has no subpack, yet it still counts as holding node 1.
            Game::GunmanEntry& other = Game::hunterRegistry().gunmen["h9"];
            other.gunNode = 1;
            other.publishTime = s.h.time;
        }
        EXPECT_EQ(h1.takeCover(1.5f, s.world(), c.away), c.node >= 0) << c.away << c.nodeOneHeld;
        EXPECT_EQ(h1.gunNode, c.node) << c.away << c.nodeOneHeld;
        EXPECT_EQ(h1.coverAway, c.node >= 0 && c.away);
    }
}

// The hunter stands 5 m south of the player, facing him, with a thin wall 3 m in front of it. It
// tries an upward peek first, then right (+x), then left. An up peek sets the state time 3 s ahead
// and a side peek 2 s. A side value of 99 marks the case where no peek is possible.
TEST(HunterCover, PeeksUpThenRightThenLeft) {
    const struct {
        Math::Vector3 wallMin;
        Math::Vector3 wallMax;
        float side;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},    // open: up
        {{3.5f, 0.0f, -2.0f}, {6.5f, 3.0f, -1.9f}, 99.0f}, // wide wall: none
        {{3.5f, 0.0f, -2.0f}, {5.5f, 3.0f, -1.9f}, 1.0f},  // right side open
        {{4.5f, 0.0f, -2.0f}, {6.5f, 3.0f, -1.9f}, -1.0f}, // left side open
    };
    for (const auto& c : cases) {
        Squad s;
        // The first case's all-zero box means no wall.
        if (c.wallMax.y > 0.0f)
            s.h.collision.walls.push_back({c.wallMin, c.wallMax});
        Hunter& h1 = s.add("h1", {5.0f, 0.0f, -5.0f});
        h1.heading = 0.0f; // its right is +x
        h1.gunState = 3;
        h1.gunNode = 4;
        const bool peeked = h1.tryPeek(5.0f, s.world());
        EXPECT_EQ(peeked, c.side != 99.0f) << c.side;
        if (!peeked)
            continue;
        EXPECT_EQ(h1.gunState, 4);
        EXPECT_EQ(h1.gunNode, 4);
        EXPECT_EQ(h1.peekSide, c.side);
        EXPECT_NEAR(h1.gunStateTime, s.h.time + (c.side == 0.0f ? 3.0f : 2.0f), 1e-4f);
    }
}

// Each of six seeds tests three gunmen that lose the player together. After they move to state 2
// with advancePending set, slot 1 stays free and slot 0, slot 2 or both are claimed from 3 s on,
// with nothing spoken yet. Republishing for 6 s makes each holder speak one of two lines at the 3
// s mark, and afterwards every slot is free.
TEST(HunterSquadBoard, CalloutsOfGunmenWhoLostThePlayer) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Squad s;
        s.h.rng.seed(seed);
        std::vector<Hunter*> gunmen;
        for (const char* name : {"h1", "h2", "h3"}) {
            Hunter& hunter = s.add(name, HunterHarness::node(4));
            hunter.gunState = 1;
            hunter.publishGunState("guards", s.world());
            gunmen.push_back(&hunter);
        }
        for (Hunter* hunter : gunmen) {
            hunter->advancePending = true;
            hunter->setGunState(2, 10.0f, s.world());
            hunter->publishGunState("guards", s.world());
        }
        const auto& slots = HunterGunSlots::slots();
        EXPECT_TRUE(slots[1].hunter.empty()) << seed;
        int holders = 0;
        for (int slot : {0, 2}) {
            holders += !slots[size_t(slot)].hunter.empty();
            if (!slots[size_t(slot)].hunter.empty()) {
                EXPECT_EQ(slots[size_t(slot)].start, s.h.time + 3.0f);
            }
        }
        EXPECT_GE(holders, 1) << seed;
        EXPECT_TRUE(s.h.spoken.empty());

        std::vector<std::pair<float, std::string>> said;
        // Callout times are recorded relative to the moment of the claim.
        const float claimed = s.h.time;
        while (s.h.time < claimed + 6.0f) {
            s.h.time += kDt;
            const size_t before = s.h.spoken.size();
            for (Hunter* hunter : gunmen)
                hunter->publishGunState("guards", s.world());
            for (size_t i = before; i < s.h.spoken.size(); ++i)
                said.push_back({s.h.time - claimed, s.h.spoken[i]});
        }
        ASSERT_EQ(said.size(), size_t(holders)) << seed;
        for (const auto& [when, line] : said) {
            EXPECT_NEAR(when, 3.0f, kDt * 1.01f) << seed;
            EXPECT_TRUE(line == "SFX_H1V1_@54" || line == "SFX_H1V1_@35") << line;
        }
        for (const auto& slot : slots)
            EXPECT_TRUE(slot.hunter.empty()) << seed; // freed a second after the callout
    }
}

TEST(HunterSquadBoard, LoneGunmanMayUseTheSecondSlot) {
    Squad s;
    Hunter& h1 = s.add("h1", HunterHarness::node(4));
    h1.gunState = 1;
    h1.publishGunState("guards", s.world());
    s.h.rng.seed(1);
    // Find a seed whose coin says "no": the lone gunman then takes slot 1.
    for (uint32_t seed = 1; int32_t(std::mt19937(seed)()) < 0; ++seed)
        s.h.rng.seed(seed + 1);
    h1.advancePending = true;
    h1.setGunState(2, 10.0f, s.world());
    EXPECT_EQ(HunterGunSlots::slots()[1].hunter, "h1");
}

TEST(HunterSquadBoard, BoardExpiresAndHeldNodesAreSkipped) {
    Game::resetSquadBoard();
    Game::SquadBoard& board = Game::hunterRegistry();
    board.gunmen["a"] = {
        .subpack = "guards", .active = true, .gunState = 2, .gunNode = 7, .publishTime = 10.0f};
    board.gunmen["b"] = {
        .subpack = "guards", .active = true, .gunState = 1, .gunNode = -1, .publishTime = 9.5f};
    board.searches["guards"].touched = 9.0f;
    // A node counts as held only by someone other than the asker. Here a holds 7, so b is blocked
    // and a is not.
    EXPECT_TRUE(board.nodeHeld(7, "b"));
    EXPECT_FALSE(board.nodeHeld(7, "a"));
    EXPECT_EQ(board.activeOthers("guards", "a"), 1);
    // At 10.6 the entry published at 10.0 survives and the one from 9.5 expires, so a gunman's
    // cutoff age lies between 0.6 and 1.1 s. The search touched at 9.0 also goes.
    board.upkeep(10.6f);
    EXPECT_TRUE(board.gunmen.contains("a"));
    EXPECT_FALSE(board.gunmen.contains("b"));
    EXPECT_TRUE(board.searches.empty());

    // Arguments are slot, name, start and end. A slot takes one holder, each name holds at most
    // one slot, and slot 5 is refused. The claim lapses after its end: at 4.5 a has none, and b
    // can claim slot 3 from 5.
    EXPECT_TRUE(HunterGunSlots::claim(3, "a", 0.0f, 4.0f));
    EXPECT_FALSE(HunterGunSlots::claim(3, "b", 0.0f, 4.0f)); // taken
    EXPECT_FALSE(HunterGunSlots::claim(0, "a", 0.0f, 4.0f)); // a holds one already
    EXPECT_FALSE(HunterGunSlots::claim(5, "b", 0.0f, 4.0f));
    EXPECT_EQ(HunterGunSlots::current("a", 1.0f), 3);
    EXPECT_EQ(HunterGunSlots::current("a", 4.5f), HunterGunSlots::kNone);
    EXPECT_TRUE(HunterGunSlots::claim(3, "b", 5.0f, 9.0f));
}

// Times left on the board by an earlier level's clock must not hold back the gunmen of a new one.
TEST(HunterSquadBoard, ResetLetsTheNewLevelsGunmenAdvanceAndCallOut) {
    // An earlier level's clock leaves an advance time, a gunman in state 8 on node 7 and slot 3
    // claimed until 604. Only after resetSquadBoard does h1, which last saw the player at 0, reach
    // state 8 within 4 s and speak its callout once.
    for (bool reset : {true, false}) {
        Squad s;
        s.addWall();
        {
            // The earlier level: its clock stood at 600 s.
            Game::SquadBoard& board = Game::hunterRegistry();
            board.nextAdvanceTime = 601.5f;
            board.gunmen["old"] = {
                .subpack = "guards", .active = true, .gunState = 8, .gunNode = 7, .publishTime = 600.0f};
            ASSERT_TRUE(HunterGunSlots::claim(3, "old", 600.0f, 604.0f));
        }
        if (reset)
            Game::resetSquadBoard();
        // Squad mates of the new level call out on slots 0..2, so h1's own cover callout finds none.
        for (int slot : {0, 1, 2})
            ASSERT_TRUE(HunterGunSlots::claim(slot, "mate" + std::to_string(slot), 0.0f, 10.0f));
        Hunter& h1 = s.add("h1", HunterHarness::node(4));
        h1.lastSeenTime = 0.0f;
        h1.lastSeenPosition = s.h.player.position;
        h1.gunState = 1;
        h1.gunStateTime = 0.0f;
        bool advanced = false;
        while (s.h.time < 4.0f) {
            h1.sightingLevel = -1;
            s.fightFrame();
            advanced = advanced || h1.gunState == 8;
        }
        EXPECT_EQ(advanced, reset);
        EXPECT_EQ(std::count(s.h.spoken.begin(), s.h.spoken.end(), "SFX_H1V1_@36"), reset ? 1 : 0);
        // hunterRegistry is shared, so it is cleared for the next case and for later tests.
        Game::resetSquadBoard();
    }
}

TEST(HunterSquadSearch, LoneGunmanWaitsChecksHoldsAndGivesUp) {
    Squad s;
    Hunter& h1 = s.add("h1", HunterHarness::node(4));
    h1.alertMode = AlertMode::Hunt;
    h1.gunState = 1;
    h1.targetPosition = HunterHarness::node(1);
    // The player was last seen 20 s before the start, which the test takes as long forgotten by
    // the squad.
    h1.lastSeenTime = -20.0f; // the squad has forgotten him
    h1.lastSeenPosition = HunterHarness::node(1);
    std::vector<std::pair<int32_t, float>> states;
    bool resetDone = false;
    bool gaveUp = false;
    // The loop ends when the gun fight first declines the frame. States must run 15, then 16 after
    // 3 s, then 17 more than 3 s later, then 0 after 4 s with gunSearchGivenUp set.
    while (s.h.time < 20.0f && !gaveUp) {
        h1.sightingLevel = -1;
        const Game::HunterWorld view = s.world();
        gaveUp = !h1.updateGunCombat(kDt, view);
        h1.move(kDt, view);
        if (states.empty() || states.back().first != h1.gunState)
            states.push_back({h1.gunState, s.h.time});
        Game::SearchBoard& board = Game::hunterRegistry().searches["guards"];
        if (!resetDone && h1.gunState == 15) {
            // Every node drawn already: the draw starts over.
            board.used.assign(board.nodes.size(), true);
            resetDone = true;
        }
        if (h1.gunState == 16) {
            EXPECT_EQ(std::count(board.used.begin(), board.used.end(), true), 1);
        }
        s.h.time += kDt;
    }
    ASSERT_TRUE(gaveUp);
    EXPECT_TRUE(h1.gunSearchGivenUp);
    EXPECT_EQ(h1.gunState, 0);
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0].first, 15);
    EXPECT_EQ(states[1].first, 16);
    EXPECT_NEAR(states[1].second - states[0].second, 3.0f, kDt * 1.5f);
    EXPECT_EQ(states[2].first, 17);
    EXPECT_EQ(states[3].first, 0);
    EXPECT_NEAR(states[3].second - states[2].second, 4.0f, kDt * 1.5f);
    // 3 s at the node (or stuck) before holding.
    EXPECT_GT(states[2].second - states[1].second, 3.0f);
}

} // namespace

namespace {

// A hunter that sees the player beyond its close range enters state 7 and traces the distance;
// within range it enters 6. From the table: with no item the range is 15 m, and 7 m with one mate
// relocating. Item 47 widens it to 20 m. With item 48 the hunter stays in 6 even at 40 m.
TEST(HunterGunStates, ClosesInToTheRangeOfItsItem) {
    const struct {
        int32_t item; // -1: none
        float distance;
        int relocating; // gunmen on the board in state 5
        int32_t state;
        float closeRange;
    } cases[] = {{-1, 16.0f, 0, 7, 15.0f}, {-1, 16.0f, 1, 7, 7.0f},  {-1, 14.0f, 0, 6, 15.0f},
                 {47, 21.0f, 0, 7, 20.0f}, {47, 19.0f, 0, 6, 15.0f}, {48, 40.0f, 2, 6, 15.0f}};
    for (const auto& c : cases) {
        Squad s;
        s.h.aiLog = true;
        Game::EntityType item;
        item.number = c.item;
        Hunter& h1 = s.add("h1", {5.0f, 0.0f, -c.distance});
        h1.heldItemType = c.item >= 0 ? &item : nullptr;
        h1.sightingLevel = 3;
        h1.lastSeenTime = s.h.time;
        h1.gunState = 1;
        h1.gunStateTime = s.h.time;
        for (int i = 0; i < c.relocating; ++i) {
            Game::GunmanEntry& entry = Game::hunterRegistry().gunmen["r" + std::to_string(i)];
            entry.gunState = 5;
            entry.publishTime = s.h.time;
        }
        ErrorCapture log;
        h1.updateGunStates(kDt, s.world(), c.distance);
        EXPECT_EQ(h1.gunState, c.state) << c.item << " " << c.distance;
        EXPECT_EQ(h1.closeRange, c.closeRange) << c.item << " " << c.distance;
        // The distance is truncated, so 16 m prints as "16 m".
        const std::string line = "[gun] h1 closes to its range (" + std::to_string(int(c.distance)) + " m)";
        EXPECT_EQ(log.text.str().find(line) != std::string::npos, c.state == 7) << log.text.str();
    }
}

// The second, identical setGunState must trace nothing. State 6 traces nothing even on entry. The
// 10 m shown is the hunter's distance from the player.
TEST(HunterGunStates, EntryTracesOnlyOnAChange) {
    const struct {
        int32_t state;
        const char* phrase;
    } cases[] = {{8, "advances on his place"}, {9, "follows him"}, {10, "rushes him"}, {6, nullptr}};
    for (const auto& c : cases) {
        Squad s;
        s.h.aiLog = true;
        Hunter& h1 = s.add("h1", {5.0f, 0.0f, -10.0f});
        h1.gunState = 1;
        ErrorCapture log;
        h1.setGunState(c.state, 0.0f, s.world());
        h1.setGunState(c.state, 0.0f, s.world());
        const std::string expected =
            c.phrase ? "[gun] h1 " + std::string(c.phrase) + " (10 m)\n" : std::string();
        EXPECT_EQ(log.text.str(), expected);
    }
}

// Node 7 lies 2 m from the player, on his side of the wall. So the hunter in cover at node 7 moves
// to node 4, which the wall hides, 7 m from him.
TEST(HunterGunStates, CoverThePlayerComesNearIsLeftForOneFartherAway) {
    Squad s;
    s.addWall();
    s.h.player.position = {5.0f, 0.0f, -12.0f}; // 2 m from node 7, north of the wall
    Hunter& h1 = s.add("h1", HunterHarness::node(7));
    h1.sightingLevel = -1;
    h1.lastSeenTime = s.h.time;
    h1.gunState = 3;
    h1.gunNode = 7;
    h1.gunStateTime = s.h.time + 5.0f;
    h1.updateGunStates(kDt, s.world(), 2.0f);
    EXPECT_EQ(h1.gunState, 2);
    EXPECT_EQ(h1.gunNode, 4); // hidden behind the wall, 7 m from him
}

// An upward peek blocked for 3 s, which is longer than 2, ducks the hunter back into state 3. The
// next peek is set 4 s ahead and the cover time at most 3 s ahead.
TEST(HunterGunStates, DuckingBackWaitsFourSecondsBeforeTheNextPeek) {
    Squad s;
    s.addWall();
    s.h.player.position = {5.0f, 0.0f, 0.0f};
    Hunter& h1 = s.add("h1", HunterHarness::node(7));
    h1.gunNode = 7;
    h1.gunState = 4;
    h1.peekSide = 0.0f;
    h1.peekPosition = h1.feet() + Math::Vector3{0.0f, 1.65f, 0.0f};
    h1.peekStartTime = s.h.time - 3.0f; // blocked for longer than 2 s
    h1.gunStateTime = s.h.time + 1.0f;
    h1.sightingLevel = -1;
    h1.lastSeenTime = s.h.time;
    h1.updateGunStates(kDt, s.world(), 10.0f);
    EXPECT_EQ(h1.gunState, 3);
    EXPECT_EQ(h1.gunNode, 7);
    EXPECT_FLOAT_EQ(h1.nextPeekTime, s.h.time + 4.0f);
    EXPECT_LE(h1.gunStateTime, s.h.time + 3.0f);

    // Its cover time runs out before the next peek: it stays crouched until then.
    s.h.time = h1.gunStateTime;
    // When the cover time runs out first, it is stretched to the next peek time and the hunter
    // stays crouched.
    h1.updateGunStates(kDt, s.world(), 10.0f);
    EXPECT_EQ(h1.gunState, 3);
    EXPECT_FLOAT_EQ(h1.gunStateTime, h1.nextPeekTime);
    EXPECT_EQ(h1.idleClip, "Sneak_Stand");
}

} // namespace

namespace {

// h1 is in hunt mode and on its way to cover. Its director entity's runTime sets how long the
// squad keeps the player in mind. An own sighting 9 s old stays within a runTime of 10 and keeps
// state 2. At 11 s it switches to the search state 15, unless a mate's sighting 1 s old is on the
// board or runTime is 12.
TEST(HunterGunDispatch, HuntKeepsCoverWhileTheSquadRemembersHim) {
    const struct {
        float ownAge;  // seconds since its own last sighting
        float mateAge; // a squad mate's, on the board; negative: none
        float runTime;
        int32_t state;
    } cases[] = {{9.0f, -1.0f, 10.0f, 2},
                 {11.0f, -1.0f, 10.0f, 15},
                 {11.0f, 1.0f, 10.0f, 2},
                 {11.0f, -1.0f, 12.0f, 2}};
    for (const auto& c : cases) {
        Squad s;
        s.h.time = 50.0f;
        Hunter& h1 = s.add("h1", HunterHarness::node(4));
        s.h.director.findEntity("h1")->runTime = c.runTime;
        h1.alertMode = AlertMode::Hunt;
        h1.sightingLevel = -1;
        h1.gunState = 2;
        h1.gunNode = 7;
        h1.gunStateTime = s.h.time + 5.0f;
        h1.lastSeenTime = s.h.time - c.ownAge;
        h1.lastSeenPosition = s.h.player.position;
        // Pushing the next advance 100 s ahead rules out an advance, so only the memory check can
        // change the state.
        Game::hunterRegistry().nextAdvanceTime = s.h.time + 100.0f; // no advance: it stays on its way
        if (c.mateAge >= 0.0f) {
            Game::GunmanEntry& mate = Game::hunterRegistry().gunmen["h2"];
            mate.subpack = "guards";
            mate.publishTime = s.h.time;
            mate.lastSeenTime = s.h.time - c.mateAge;
        }
        EXPECT_TRUE(h1.updateGunCombat(kDt, s.world()));
        EXPECT_EQ(h1.gunState, c.state) << c.ownAge << " " << c.mateAge << " " << c.runTime;
    }
}

} // namespace
