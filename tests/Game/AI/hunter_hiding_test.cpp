#include "Assets/node_graph.h"
#include "Game/AI/hunter.h"
#include "tests/support/ai_graph_fixture.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Game::Hunter;
using TestSupport::BoxWorld;
using TestSupport::FakeBody;
using TestSupport::HunterHarness;

using TestSupport::kDt;

using TestSupport::horizontal;

// A side x side grid graph `spacing` apart, centred on the origin.
Game::NodeGraph centredGrid(int side, float spacing) {
    const float half = spacing * float(side - 1) / 2.0f;
    auto file =
        Assets::parseGrf(TestSupport::writeGrf(TestSupport::gridNodes(side, spacing, -half, -half), {}, {}));
    return file.has_value() ? Game::NodeGraph::build(file.value(), {}, 1.0f) : Game::NodeGraph{};
}

// A wall across the whole level at z 5 that hides everything on the far side from a player at z 10.
const BoxWorld::Box kScreen{{-50.0f, 0.0f, 5.0f}, {50.0f, 10.0f, 5.2f}};

struct HidingHarness : HunterHarness {
    HidingHarness() {
        nodeLight = fixtureLight();
        player.position = {0.0f, 0.0f, 10.0f};
        collision.walls = {kScreen};
    }

    std::unique_ptr<Hunter> hider(const Math::Vector3& feet, float heading = 0.0f) {
        auto hunter = makeHunter("h1", feet, heading, FakeBody::searchClips());
        return hunter;
    }

    // One frame of hiding: the behaviour, then the movement.
    void hide(Hunter& hunter) {
        const Game::HunterWorld view = world();
        hunter.hideInCover(kDt, view);
        hunter.move(kDt, view);
        time += kDt;
    }
};

TEST(HunterHiding, SpotIsRefusedNearThePlayerOrWithoutLight) {
    struct Case {
        const char* what;
        float playerDistance;
        bool light;
        int32_t expected;
    };
    const Case cases[] = {
        {"1.73 m", 1.73f, true, -1},
        {"1.74 m", 1.74f, true, 2},
        {"no node light", 8.0f, false, -1},
        {"far", 8.0f, true, 2},
    };
    for (const Case& c : cases) {
        HidingHarness h;
        h.collision.walls = {
            {{-50.0f, 0.0f, 0.9f}, {50.0f, 10.0f, 1.0f}}}; // between the hunter and the player
        h.player.position = {0.0f, 0.0f, c.playerDistance};
        if (!c.light)
            h.nodeLight.clear();
        auto hunter = h.hider(HunterHarness::node(0));
        EXPECT_EQ(hunter->findHidingSpot(h.world()), c.expected) << c.what;
    }
    // A dark node the player can see is no spot.
    HidingHarness open;
    open.collision.walls.clear();
    auto hunter = open.hider(HunterHarness::node(0));
    EXPECT_EQ(hunter->findHidingSpot(open.world()), -1);
    EXPECT_EQ(hunter->hideCandidate, 2);
}

TEST(HunterHiding, SearchesAtMostTwiceASecond) {
    HidingHarness h;
    auto hunter = h.hider(HunterHarness::node(0));
    EXPECT_EQ(hunter->findHidingSpot(h.world()), 2);

    // No new search within 0.5 s: no draw, the old candidate stands even though the light changed.
    h.nodeLight.assign(10, 1.0f);
    h.time = 0.49f;
    const std::mt19937 before = h.rng;
    EXPECT_EQ(hunter->findHidingSpot(h.world()), 2);
    EXPECT_TRUE(h.rng == before);
    h.time = 0.5f;
    EXPECT_EQ(hunter->findHidingSpot(h.world()), -1);
    EXPECT_EQ(hunter->hideCandidate, -1);

    // Between searches a candidate that has been used meanwhile is dropped.
    h.nodeLight = HunterHarness::fixtureLight();
    h.time = 1.0f;
    EXPECT_EQ(hunter->findHidingSpot(h.world()), 2);
    hunter->usedHideNodes.push_back({2, 61.0f});
    h.time = 1.1f;
    EXPECT_EQ(hunter->findHidingSpot(h.world()), -1);
    EXPECT_EQ(hunter->hideCandidate, -1);
    // The next search passes over it.
    h.time = 1.5f;
    EXPECT_EQ(hunter->findHidingSpot(h.world()), 5);
}

TEST(HunterHiding, CandidatesSpreadOverTheNearestQuarter) {
    HidingHarness h;
    h.graph = centredGrid(15, 1.2f);
    h.nodeLight.assign(h.graph.nodes.size(), 0.0f);
    auto hunter = h.hider({0.1f, 0.0f, 0.05f});

    // The 38 nearest of the 151 nearest (the random start runs 0..151 / 4).
    std::vector<std::pair<float, int32_t>> order;
    for (size_t i = 0; i < h.graph.nodes.size(); ++i) {
        const Math::Vector3 d = h.graph.nodes[i].position - hunter->feet();
        order.emplace_back(d.x * d.x + d.y * d.y + d.z * d.z, int32_t(i));
    }
    std::sort(order.begin(), order.end());
    std::set<int32_t> nearest;
    for (size_t i = 0; i < 38; ++i)
        nearest.insert(order[i].second);

    std::map<int32_t, int> seen;
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        h.rng.seed(seed);
        hunter->hideSearchTime = -1e9f;
        const int32_t spot = hunter->findHidingSpot(h.world());
        ASSERT_TRUE(nearest.count(spot)) << "seed " << seed << " node " << spot;
        ++seen[spot];
    }
    EXPECT_EQ(seen.size(), 38u);
}

TEST(HunterHiding, PhasesFromCoverToStandingUp) {
    HidingHarness h;
    h.aiLog = true;
    // The player west of the yard; a pillar hides node 2 from him.
    h.player.position = {-6.0f, 0.0f, 0.0f};
    h.collision.walls = {{{7.0f, 0.0f, -1.0f}, {8.0f, 3.0f, 1.0f}}};
    auto hunter = h.hider(HunterHarness::node(0));

    testing::internal::CaptureStderr();
    std::vector<int32_t> phases{hunter->hidePhase};
    bool sneakingOutside34 = false;
    for (int frame = 0; frame < 20 * 30 && hunter->hidePhase != 4; ++frame) {
        h.hide(*hunter);
        if (phases.back() != hunter->hidePhase)
            phases.push_back(hunter->hidePhase);
        const bool crouched = hunter->hidePhase == 3 || hunter->hidePhase == 4;
        if (crouched) {
            EXPECT_EQ(hunter->idleClip, "Sneak_Stand");
        }
        sneakingOutside34 = sneakingOutside34 || (!crouched && hunter->idleClip == "Sneak_Stand");
    }
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 2, 3, 4}));
    EXPECT_FALSE(sneakingOutside34);
    EXPECT_EQ(hunter->hideNode, 2);
    EXPECT_LE(horizontal(hunter->position, HunterHarness::node(2)), 1.0f);
    ASSERT_EQ(hunter->usedHideNodes.size(), 1u);
    h.hide(*hunter);
    EXPECT_EQ(hunter->hidePhase, 4);
    EXPECT_NEAR(hunter->usedHideNodes[0].barredUntil, h.time - kDt + 60.0f,
                1e-3f); // barred again while waiting

    // A blow makes it stand up and look; without more it crouches again.
    hunter->lastHitTime = h.time;
    h.hide(*hunter);
    EXPECT_EQ(hunter->hidePhase, 5);
    EXPECT_TRUE(hunter->idleClip.empty());
    for (int frame = 0; frame < 7; ++frame)
        h.hide(*hunter);
    EXPECT_EQ(hunter->hidePhase, 4);

    // The player in front of it, 3 m away: it stands, and 0.2 s later leaves the spot.
    h.collision.walls.clear();
    const Math::Vector3 ahead{-std::sin(hunter->heading), 0.0f, -std::cos(hunter->heading)};
    h.player.position = hunter->feet() + ahead * 3.0f;
    h.hide(*hunter);
    EXPECT_EQ(hunter->hidePhase, 5);
    int frames = 1;
    while (hunter->hidePhase == 5 && frames < 30) {
        h.hide(*hunter);
        ++frames;
    }
    EXPECT_EQ(hunter->hidePhase, 0);
    EXPECT_EQ(hunter->hideNode, -1);
    EXPECT_NEAR(frames, 7, 1); // more than 0.2 s after standing up
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[hide] h1 goes to cover at node 2 (10 m)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[hide] h1 crouches in cover\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[hide] h1 stands to look at him (1"), std::string::npos) << log;

    // The used node stays barred until its time has come.
    const float until = hunter->usedHideNodes.at(0).barredUntil;
    hunter->hidePhase = 5; // keep it from choosing a spot meanwhile
    h.time = until - 0.01f;
    h.hide(*hunter);
    EXPECT_EQ(hunter->usedHideNodes.size(), 1u);
    h.time = until;
    hunter->hidePhase = 5;
    h.hide(*hunter);
    EXPECT_TRUE(hunter->usedHideNodes.empty());
}

TEST(HunterHiding, StuckForTwoSecondsGivesTheSpotUp) {
    HidingHarness h;
    h.aiLog = true;
    // A tight pen around the hunter: it cannot get 0.5 m from where it stands.
    h.collision.walls.push_back({{-0.85f, 0.0f, -0.85f}, {0.85f, 3.0f, -0.75f}});
    h.collision.walls.push_back({{-0.85f, 0.0f, 0.75f}, {0.85f, 3.0f, 0.85f}});
    h.collision.walls.push_back({{-0.85f, 0.0f, -0.85f}, {-0.75f, 3.0f, 0.85f}});
    h.collision.walls.push_back({{0.75f, 0.0f, -0.85f}, {0.85f, 3.0f, 0.85f}});
    auto hunter = h.hider({0.0f, 0.0f, 0.0f});
    testing::internal::CaptureStderr();
    h.hide(*hunter);
    ASSERT_EQ(hunter->hidePhase, 2);
    const float taken = hunter->hideTime;
    while (hunter->hidePhase == 2 && h.time < 10.0f)
        h.hide(*hunter);
    EXPECT_EQ(hunter->hidePhase, 0);
    EXPECT_NEAR(h.time - taken, 2.2f, 2.5f * kDt);
    // The next spot skips the barred one.
    h.hide(*hunter);
    EXPECT_EQ(hunter->hideNode, 5);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[hide] h1 goes to cover at node 5 "), std::string::npos) << log;
}

TEST(HunterHiding, NoSpotMeansEvasion) {
    HidingHarness h;
    h.nodeLight.assign(10, 1.0f);
    auto hunter = h.hider(HunterHarness::node(4));
    h.hide(*hunter);
    EXPECT_EQ(hunter->hidePhase, 1);
    EXPECT_EQ(hunter->evadePhase, 0);
    h.hide(*hunter);
    EXPECT_EQ(hunter->hidePhase, 1);
    EXPECT_EQ(hunter->evadePhase, 1);
    EXPECT_TRUE(hunter->hidingNow);
}

TEST(HunterEvasion, HoldsInTheRingOfItsDistance) {
    struct Case {
        float distance;
        float ring;
        int32_t phase;
    };
    const Case cases[] = {
        {30.0f, 25.0f, 2}, {20.0f, 15.0f, 2}, {12.0f, 5.0f, 2}, {5.0f, 0.0f, 3}, {3.0f, 0.0f, 3}};
    for (const Case& c : cases) {
        HidingHarness h;
        h.aiLog = true;
        h.collision.walls.clear();
        h.player.position = {0.0f, 0.0f, -c.distance};
        auto hunter = h.hider({0.0f, 0.0f, 0.0f}, 1.0f);
        Game::HunterWorld view = h.world();
        view.graph = nullptr; // nowhere to go: it holds where it is
        testing::internal::CaptureStderr();
        hunter->evade(kDt, view);
        EXPECT_EQ(hunter->evadePhase, 1);
        hunter->evade(kDt, view);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(hunter->evadeRing, c.ring) << c.distance;
        EXPECT_EQ(hunter->evadePhase, c.phase) << c.distance;
        EXPECT_LT(hunter->heading, 1.0f); // turning toward him
        std::ostringstream expected;
        expected << "[evade] h1 holds at " << c.distance << " m (ring " << c.ring << ")\n";
        EXPECT_EQ(log, expected.str());
    }
}

TEST(HunterEvasion, PicksANewNodeWhenThePlayerComesInside) {
    HidingHarness h;
    h.collision.walls.clear();
    h.player.position = HunterHarness::node(4) + Math::Vector3{0.0f, 0.0f, 12.0f};
    auto hunter = h.hider(HunterHarness::node(4));
    hunter->evadePhase = 1; // arrived, no route left
    hunter->evade(kDt, h.world());
    EXPECT_EQ(hunter->evadePhase, 2);
    EXPECT_EQ(hunter->evadeRing, 5.0f);
    h.player.position = HunterHarness::node(4) + Math::Vector3{0.0f, 0.0f, 6.0f};
    hunter->evade(kDt, h.world());
    EXPECT_EQ(hunter->evadePhase, 2); // still outside the ring
    h.player.position = HunterHarness::node(4) + Math::Vector3{0.0f, 0.0f, 4.0f};
    hunter->evade(kDt, h.world());
    EXPECT_EQ(hunter->evadePhase, 1);
    EXPECT_FALSE(hunter->route.empty());
    // Holding close, it moves off again once he is beyond 10 m.
    hunter->evadePhase = 3;
    hunter->route.clear();
    h.player.position = HunterHarness::node(4) + Math::Vector3{0.0f, 0.0f, 10.5f};
    hunter->evade(kDt, h.world());
    EXPECT_EQ(hunter->evadePhase, 1);
}

TEST(HunterEvasion, ChoosesTheReachableNodeNearestTwentyMetresFromThePlayer) {
    struct Case {
        const char* what;
        int hunterNode;
        Math::Vector3 player;
        int expected;
    };
    const Case cases[] = {
        // Node 9 (23 m) would fit better but is not linked; node 8 (16.4 m) is the best reachable.
        {"lone node skipped", 0, {-3.0f, 0.0f, 0.0f}, 8},
        // Nodes 6 and 7 lie nearer to 20 m from him but not farther than the hunter does.
        {"only beyond the hunter", 4, {4.9f, 0.0f, -25.0f}, 3},
    };
    for (const Case& c : cases) {
        HidingHarness h;
        h.collision.walls.clear();
        h.player.position = c.player;
        auto hunter = h.hider(HunterHarness::node(c.hunterNode));
        hunter->pickEvadeNode(h.world());
        EXPECT_EQ(hunter->evadePhase, 1) << c.what;
        ASSERT_FALSE(hunter->route.empty()) << c.what;
        EXPECT_EQ(hunter->route.back(), HunterHarness::node(c.expected)) << c.what;
    }
    // No node near the hunter: no route, it will hold where it is.
    HidingHarness h;
    auto lost = h.hider({60.0f, 0.0f, 60.0f});
    h.graph.nodes.clear();
    lost->pickEvadeNode(h.world());
    EXPECT_EQ(lost->evadePhase, 1);
    EXPECT_TRUE(lost->route.empty());
}

} // namespace
