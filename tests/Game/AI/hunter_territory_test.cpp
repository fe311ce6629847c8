// Alerted hunters held to their subpack's territory: the territory node nearest to the player, holding
// it and shooting from there, and evasion when it cannot be reached.

#include "Game/AI/ai_director.h"
#include "Game/AI/boundary_node.h"
#include "Game/AI/hunter.h"
#include "Game/Tables/type_data.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using Game::AlertMode;
using Game::Hunter;
using TestSupport::HunterHarness;

using TestSupport::kDt;

using TestSupport::horizontal;

// "h1" of subpack "sp1" (leader "leader1", the player's enemy), held to the area "Hall": node 4 alone.
struct Territory {
    HunterHarness h;
    Game::Firearm gun;
    std::unique_ptr<Hunter> hunter;
    int shots = 0;

    Territory(const Math::Vector3& feet, float heading, const Math::Vector3& player) {
        hunter = h.makeAwareHunter("h1", feet, heading);
        hunter->firearm = &gun;
        hunter->roundsInClip = gun.clipAmmo;
        hunter->alertMode = AlertMode::Combat;
        hunter->alertLevel = 4;
        h.director.addSubpack("leader1", "sp1");
        h.director.addHunterToSubpack("leader1", "sp1", "h1");
        h.director.addLeaderEnemy("leader1", "player");
        h.holdToAreas("sp1", {"Hall"});
        h.player.position = player;
        h.player.light = 1.0f;
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Game::HunterWorld world = h.world();
            world.fireAtPlayer = [this](Hunter&, float, const Game::Firearm&, bool) { ++shots; };
            hunter->update(kDt, world);
            h.time += kDt;
        }
    }
};

TEST(HunterTerritory, HoldsTheNodeNearestThePlayerAndShootsFromIt) {
    Territory t(HunterHarness::node(3), -std::numbers::pi_v<float> / 2, {15.0f, 0.0f, -5.0f});
    t.h.aiLog = true;
    testing::internal::CaptureStderr();
    float fastest = 0.0f;
    int shotsOnTheWay = -1;
    for (int frame = 0; frame < 120; ++frame) {
        t.run(1);
        fastest = std::max(fastest, t.hunter->speed);
        if (shotsOnTheWay < 0 && horizontal(t.hunter->position, HunterHarness::node(4)) <= 0.75f)
            shotsOnTheWay = t.shots;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[boundary] h1 holds its territory at node 4 (10 m from him)\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("[boundary]"), log.rfind("[boundary]")); // once
    EXPECT_EQ(t.hunter->territoryNode, 4);
    EXPECT_NEAR(fastest, 5.0f, 1e-4f);
    EXPECT_LE(horizontal(t.hunter->position, HunterHarness::node(4)), 0.75f);
    EXPECT_EQ(t.hunter->speed, 0.0f);
    EXPECT_EQ(shotsOnTheWay, 0);
    EXPECT_GT(t.shots, 3); // 10 m is within the gun's range
    EXPECT_EQ(t.hunter->gunState, 0);

    // The player steps into the territory: the rule lets go and the gun fight takes over.
    t.h.player.position = HunterHarness::node(4) + Math::Vector3{2.0f, 0.0f, 0.0f};
    t.run(1);
    EXPECT_EQ(t.hunter->territoryNode, -1);
    EXPECT_NE(t.hunter->gunState, 0);
}

TEST(HunterTerritory, OutOfRangeItHoldsWithoutShooting) {
    Territory t(HunterHarness::node(4), -std::numbers::pi_v<float> / 2, {25.0f, 0.0f, -5.0f});
    t.gun.maxFireRange = 16.0f;
    t.h.graph.nodes[9].position = {40.0f, 0.0f, 0.0f}; // out of the player's way
    t.run(60);
    EXPECT_EQ(t.hunter->territoryNode, 4);
    EXPECT_EQ(t.shots, 0);
    EXPECT_FALSE(t.hunter->aiming);
}

TEST(HunterTerritory, UnreachableTerritoryMakesItEvade) {
    Territory t({20.0f, 0.0f, 0.0f}, 0.0f, HunterHarness::node(8)); // node 9, linked to nothing
    t.h.aiLog = true;
    testing::internal::CaptureStderr();
    t.run(3);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.hunter->territoryNode, -1);
    EXPECT_NE(t.hunter->evadePhase, 0);
    EXPECT_EQ(log.find("[boundary]"), std::string::npos);
}

// The answer the level gives: -1 when nothing is to be done, the node, the cached answer for 1 s while
// the player's nearest node stays, -2 when no territory node can be reached.
TEST(HunterTerritory, BoundaryNodeAnswers) {
    HunterHarness h;
    auto hunter = h.makeHunter("h1", HunterHarness::node(0), 0.0f);
    Game::BoundaryNodeCaches caches;
    const Math::Vector3 outside = HunterHarness::node(8);
    auto answer = [&](const Math::Vector3& player, float now) {
        return Game::boundaryNode(*hunter, h.director, h.graph, player, now, caches);
    };
    EXPECT_EQ(answer(outside, 0.0f), -1); // no subpack
    h.director.addSubpack("leader1", "sp1");
    h.director.addHunterToSubpack("leader1", "sp1", "h1");
    h.director.addSubpackArea("sp1", "hall");
    EXPECT_EQ(answer(outside, 0.0f), -1); // not held
    h.director.setStayInTerritory("leader1", "sp1", true);
    EXPECT_EQ(answer(HunterHarness::node(4), 0.0f), -1); // he is inside
    EXPECT_EQ(answer(outside, 0.0f), 4);
    for (const Math::Vector3& link : {Math::Vector3{2.5f, 0.0f, 0.0f}, Math::Vector3{0.0f, 0.0f, -2.5f}})
        h.graph.setLinkOpen(link, 0.5f, false); // node 0 cut off
    EXPECT_EQ(answer(outside, 0.9f), 4);        // cached
    EXPECT_EQ(answer(outside, 1.0f), -2);       // asked again
    h.director.addSubpackArea("sp1", "nowhere");
    EXPECT_EQ(answer(HunterHarness::node(7), 1.1f), -2);
    hunter->position = HunterHarness::node(4) + Math::Vector3{0.0f, 1.15f, 0.0f};
    EXPECT_EQ(answer(HunterHarness::node(7), 1.2f), -2); // same player node within 1 s
    EXPECT_EQ(answer(HunterHarness::node(7), 2.2f), 4);  // its own node
}

} // namespace
