/*
 * Drives a Hunter through search, investigation and chase using a SearchHarness that steps it one
 * kDt frame at a time and then advances the harness clock. The tests check the harness's
 * searchTimes map, the fake body's recorded calls and the captured stderr log. Search tests watch
 * which nodes get a new searchTimes stamp and when a pause starts. Investigation tests begin with
 * noticeBody and count frames until the alert mode changes. Chase tests call updateChase directly,
 * so the hunter stays put and distances hold. Each test builds its own harness, so nothing carries
 * over between tests.
 */
#include "Game/AI/hunter.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Game::AlertMode;
using Game::Hunter;
using TestSupport::FakeBody;
using TestSupport::HunterHarness;

using TestSupport::kDt;

using TestSupport::horizontal;

// True when any recorded body call starts with "crossfade <clip> ". rfind at position 0 matches
// only at the start, and the trailing space stops a longer clip name that begins with clip from
// matching.
bool crossfadedTo(const FakeBody& body, const std::string& clip) {
    return std::any_of(body.calls.begin(), body.calls.end(), [&](const std::string& call) {
        return call.rfind("crossfade " + clip + " ", 0) == 0;
    });
}

// A harness with the fixture's light, a player who is out of the picture, and hunters that hear and
// see nothing unless a test says so.
struct SearchHarness : HunterHarness {
    SearchHarness() {
        nodeLight = fixtureLight();
        player.alive = 0;
        player.position = {-40.0f, 0.0f, 40.0f};
    }

    // Update runs before time advances, so a node chosen during the update is stamped with the
    // pre-advance time; the first test's check of when == time - kDt relies on this order.
    void step(Hunter& hunter) {
        hunter.update(kDt, world());
        time += kDt;
    }

    // Gives the fake body every clip from FakeBody::searchClips, so the search code finds the
    // clips it asks for.
    std::unique_ptr<Hunter> searcher(const Math::Vector3& feet) {
        auto hunter = makeAwareHunter("h1", feet, 0.0f);
        FakeBody& fake = body(*hunter);
        for (const auto& [clip, data] : FakeBody::searchClips())
            fake.clips[clip] = data;
        return hunter;
    }
};

TEST(HunterSearch, FirstRoundVisitsTheDarkNodesWithPauses) {
    SearchHarness h;
    auto hunter = h.searcher(HunterHarness::node(0));
    hunter->alertMode = AlertMode::Hunt;
    hunter->alertLevel = 4; // stays on the hunt for the whole round
    hunter->targetPosition = HunterHarness::node(4);

    std::vector<int> chosen;
    std::vector<float> pauses;
    float previousPause = 0.0f;
    // At most 60 s of frames (1800 at 30 per second), ending early once three pauses have started.
    for (int frame = 0; frame < 60 * 30 && pauses.size() < 3; ++frame) {
        // Copied before stepping so that a node whose stamp changed counts as chosen, not only a
        // node that is new to the map.
        const auto before = h.searchTimes;
        h.step(*hunter);
        for (const auto& [node, when] : h.searchTimes) {
            auto old = before.find(node);
            if (old == before.end() || old->second != when) {
                chosen.push_back(node);
                EXPECT_NEAR(when, h.time - kDt, 1e-4f) << node; // written when chosen
            }
        }
        // A pause is counted on its rising edge, from non-positive to positive, so one pause that
        // counts down over many frames is recorded once.
        if (hunter->searchPause > 0.0f && previousPause <= 0.0f) {
            pauses.push_back(hunter->searchPause);
            // Paused on the node it went to.
            EXPECT_LT(horizontal(hunter->feet(), HunterHarness::node(chosen.back())), 0.5f);
        }
        previousPause = hunter->searchPause;
        ASSERT_EQ(hunter->alertMode, AlertMode::Hunt);
    }
    // With the fixture light, the dark nodes 2, 5 and 8 are chosen once each, in that order.
    EXPECT_EQ(chosen, (std::vector<int>{2, 5, 8}));
    ASSERT_EQ(pauses.size(), 3u);
    for (float pause : pauses) {
        EXPECT_GE(pause, 1.5f);
        EXPECT_LT(pause, 4.0f);
    }
    // While paused it stands and looks around.
    const float heading = hunter->heading;
    // One more frame while the last pause is still positive: speed stays zero but the heading
    // moves.
    h.step(*hunter);
    EXPECT_EQ(hunter->speed, 0.0f);
    EXPECT_NE(hunter->heading, heading);
}

TEST(HunterSearch, WithoutDarkNodesLeftTheNearestNodeIsSearched) {
    struct Case {
        const char* what;
        std::vector<float> light;
        float searchedAgo; // seconds before now, for nodes 2, 5 and 8; < 0: never
    };
    // Three ways to leave no unsearched dark node: every node lit, or the dark nodes 2, 5 and 8
    // stamped 5 s or 9.9 s before now.
    const Case cases[] = {
        {"no dark node", std::vector<float>(10, 1.0f), -1.0f},
        {"all searched 5 s ago", HunterHarness::fixtureLight(), 5.0f},
        {"all searched 9.9 s ago", HunterHarness::fixtureLight(), 9.9f},
    };
    for (const Case& c : cases) {
        SearchHarness h;
        h.time = 100.0f;
        h.nodeLight = c.light;
        if (c.searchedAgo >= 0.0f)
            for (int node : {2, 5, 8})
                h.searchTimes[node] = h.time - c.searchedAgo;
        auto hunter = h.searcher(HunterHarness::node(0));
        hunter->alertMode = AlertMode::Hunt;
        hunter->alertLevel = 4;
        // The offset (0.4, 0.3) puts the target 0.5 m from node 7, so the hunter must find the
        // nearest node rather than match the target exactly.
        hunter->targetPosition = HunterHarness::node(7) + Math::Vector3{0.4f, 0.0f, 0.3f};
        h.step(*hunter);
        EXPECT_EQ(h.searchTimes.count(7), 1u) << c.what;
        // Stamped with 100, the time before step advanced it.
        EXPECT_FLOAT_EQ(h.searchTimes[7], 100.0f) << c.what;
        EXPECT_TRUE(hunter->searchNodes.empty()) << c.what;
    }
}

TEST(HunterSearch, DarkNodesSearchedLongAgoSurviveTheDoubleSearchDraw) {
    SearchHarness h;
    h.types.behaviour.density = 1.0f;
    h.time = 50.0f;
    auto hunter = h.searcher(HunterHarness::node(0));
    hunter->targetPosition = HunterHarness::node(4);
    int survivors = 0;
    constexpr int kCalls = 2000;
    // Each seed reseeds the rng and resets the three dark nodes to 20 s ago before planSearch, so
    // every call draws from the same starting state.
    for (int seed = 1; seed <= kCalls; ++seed) {
        for (int node : {2, 5, 8})
            h.searchTimes[node] = h.time - 20.0f;
        h.rng.seed(uint32_t(seed));
        hunter->searchNodes.clear();
        hunter->planSearch(h.world());
        for (int node : hunter->searchNodes)
            survivors += node == 2 || node == 5 || node == 8;
    }
    // 3 × 2000 = 6000 node draws; a survival rate of 0.15 ± 0.02 is about 900 survivors.
    EXPECT_NEAR(double(survivors) / (3.0 * kCalls), 0.15, 0.02);
}

TEST(HunterInvestigation, DeadBodyIsRunToLookedAtThenSearchedAround) {
    SearchHarness h;
    h.aiLog = true;
    auto hunter = h.searcher({0.0f, 0.0f, 0.0f});
    const Math::Vector3 bodyAt{0.0f, 0.0f, -6.0f};
    // Captured because aiLog makes the hunter write its [body] lines to stderr.
    testing::internal::CaptureStderr();
    // Kind 0 with no call-out starts an investigation at alert level 1.
    hunter->noticeBody(bodyAt, false, h.world(), 0);
    EXPECT_EQ(hunter->alertMode, AlertMode::Investigate);
    EXPECT_EQ(hunter->alertLevel, 1);
    EXPECT_TRUE(hunter->investigating);

    FakeBody& fake = HunterHarness::body(*hunter);
    int lookFrame = -1;
    int huntFrame = -1;
    bool ran = false;
    std::string lookClip;
    // Up to 20 s of frames, ending on the frame the mode becomes Hunt.
    for (int frame = 0; frame < 20 * 30 && huntFrame < 0; ++frame) {
        h.step(*hunter);
        ran = ran || hunter->pendingClip == "Run_Fwd";
        // At the first frame the look is done, the hunter must be within 1 m of the body and
        // playing one of the two body clips.
        if (lookFrame < 0 && hunter->investigateLookDone) {
            lookFrame = frame;
            lookClip = fake.current;
            EXPECT_LE(horizontal(hunter->position, bodyAt), 1.0f);
            EXPECT_TRUE(fake.current == "Idle_Body_Investigate01" ||
                        fake.current == "Idle_Body_Investigate02")
                << fake.current;
        }
        if (hunter->alertMode == AlertMode::Hunt)
            huntFrame = frame;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ran);
    ASSERT_GE(lookFrame, 0);
    EXPECT_NE(log.find("[body] h1 looks at the body (" + lookClip + ", 3 s)\n"), std::string::npos) << log;
    // 3 s at 30 frames per second is 90 frames from the finished look to Hunt; the ±1 allows for
    // the frame on which each change lands.
    EXPECT_NEAR(huntFrame - lookFrame, 90, 1); // the first frame after the 3 s clip
    EXPECT_FALSE(hunter->investigating);
    EXPECT_EQ(hunter->targetPosition, bodyAt);
    // The body is found without a startle reaction and without speech.
    EXPECT_FALSE(crossfadedTo(fake, "React_Noise"));
    EXPECT_FALSE(crossfadedTo(fake, "React_Surprise"));
    EXPECT_TRUE(h.spoken.empty());
    // The search then centres on the body.
    h.step(*hunter);
    // The first Hunt frame plans a search whose stamped nodes all lie within 35 m of the body.
    EXPECT_FALSE(h.searchTimes.empty());
    for (const auto& [node, when] : h.searchTimes)
        EXPECT_LE(horizontal(h.graph.nodes[size_t(node)].position, bodyAt), 35.0f);
}

TEST(HunterInvestigation, UnreachableBodyIsGivenUpAfterThirtySeconds) {
    SearchHarness h;
    // The body lies inside a closed pen.
    const Math::Vector3 bodyAt{5.0f, 0.0f, -10.0f};
    // Four boxes, each 0.5 m thick, enclose x 2.5 to 7.5 and z -12.5 to -7.5 around the body at
    // (5, -10).
    h.collision.walls = {{{2.5f, 0.0f, -12.5f}, {7.5f, 3.0f, -12.0f}},
                         {{2.5f, 0.0f, -8.0f}, {7.5f, 3.0f, -7.5f}},
                         {{2.5f, 0.0f, -12.5f}, {3.0f, 3.0f, -7.5f}},
                         {{7.0f, 0.0f, -12.5f}, {7.5f, 3.0f, -7.5f}}};
    auto hunter = h.searcher(HunterHarness::node(0));
    hunter->noticeBody(bodyAt, false, h.world(), 0);
    int huntFrame = -1;
    // Frames count from 1, so huntFrame is the number of frames run; 900 frames is 30 s.
    for (int frame = 1; frame <= 1000 && huntFrame < 0; ++frame) {
        h.step(*hunter);
        if (hunter->alertMode != AlertMode::Investigate)
            huntFrame = frame;
    }
    EXPECT_NEAR(huntFrame, 900, 1);
    EXPECT_EQ(hunter->alertMode, AlertMode::Hunt);
    // The look never happened, so Hunt came from the time limit and not from a finished look.
    EXPECT_FALSE(hunter->investigateLookDone);
    EXPECT_EQ(hunter->targetPosition, bodyAt);
    h.step(*hunter);
    EXPECT_FALSE(h.searchTimes.empty());
}

TEST(HunterInvestigation, KindsOfDiscovery) {
    struct Case {
        int kind;
        bool callOut;
        float stopsWithin; // how near it comes (0: does not move)
        std::vector<std::string> speech;
    };
    // Kind 1 comes within 1.5 m, kind 3 walks to within 3 m, and kind 2 only turns. Kind 2 speaks
    // only when callOut is set.
    const Case cases[] = {
        {1, false, 1.5f, {"SFX_H1V1_@41"}},
        {3, false, 3.0f, {"SFX_H1V1_@56"}},
        {2, false, 0.0f, {}},
        {2, true, 0.0f, {"SFX_H1V1_@41"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SearchHarness h;
        h.aiLog = true;
        auto hunter = h.searcher({0.0f, 0.0f, 0.0f});
        hunter->heading = std::numbers::pi_v<float> / 2.0f; // facing -x
        testing::internal::CaptureStderr();
        const Math::Vector3 spot{0.0f, 0.0f, -8.0f}; // to its right
        hunter->noticeBody(spot, c.callOut, h.world(), c.kind);
        float fastest = 0.0f;
        for (int frame = 0; frame < 10 * 30; ++frame) {
            h.step(*hunter);
            fastest = std::max(fastest, hunter->speed);
            if (c.kind == 1 && hunter->investigateLookDone)
                break; // a head is looked at once, then searched around
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("[body] h1 looks at the head\n") != std::string::npos, c.kind == 1) << log;
        EXPECT_EQ(h.spoken, c.speech);
        EXPECT_EQ(hunter->alertMode, AlertMode::Investigate);
        const float d = horizontal(hunter->position, spot);
        if (c.stopsWithin > 0.0f) {
            EXPECT_LE(d, c.stopsWithin);
            // It stops less than 0.5 m inside its radius, not well short of the spot.
            EXPECT_GT(d, c.stopsWithin - 0.5f);
        } else {
            // Kind 2 never moves, so it stays the full 8 m away.
            EXPECT_FLOAT_EQ(d, 8.0f);
        }
        if (c.kind == 3) {
            EXPECT_LE(fastest, hunter->walkSpeed() + 1e-4f); // walks up to it
        }
        // Heading 0 faces -z, where the spot lies: a quarter turn from the starting pi/2.
        EXPECT_NEAR(hunter->heading, 0.0f, 0.05f); // faces it
    }
}

TEST(HunterInvestigation, NoiseCloseByIsLookedAroundWithoutAStep) {
    SearchHarness h;
    auto hunter = h.searcher({0.0f, 0.0f, 0.0f});
    hunter->alertMode = AlertMode::Investigate;
    hunter->alertLevel = 1;
    // The target is 0.9 m away, so the hunter looks around without taking a step.
    hunter->targetPosition = {0.9f, 0.0f, 0.0f};
    const Math::Vector3 start = hunter->position;
    const float heading = hunter->heading;
    for (int frame = 0; frame < 30; ++frame)
        h.step(*hunter);
    EXPECT_EQ(hunter->position, start);
    // 30 frames is 1 s, so the turn of 1.2 is a rate of 1.2 rad per second.
    EXPECT_NEAR(hunter->heading, heading + 1.2f, 0.01f); // a second of looking around
    // Farther away it goes there.
    hunter->targetPosition = {0.0f, 0.0f, -4.0f};
    // 60 frames (2 s) to cover about 4 m and end within 1 m.
    for (int frame = 0; frame < 60; ++frame)
        h.step(*hunter);
    EXPECT_LE(horizontal(hunter->position, hunter->targetPosition), 1.0f);
}

TEST(HunterChase, StraightRunOrReplannedRoute) {
    struct Case {
        const char* what;
        float distance;
        bool wall;
        bool straight;
    };
    // It runs straight over open ground at 6 m and at 0.9 m; at 7 m, or with a wall in the way, it
    // plans a route.
    const Case cases[] = {
        {"6 m over open ground", 6.0f, false, true},
        {"7 m", 7.0f, false, false},
        {"6 m behind a wall", 6.0f, true, false},
        {"0.9 m", 0.9f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchHarness h;
        if (c.wall)
            h.collision.walls = {{{-2.0f, 0.0f, -3.2f}, {2.0f, 3.0f, -2.8f}}};
        auto hunter = h.searcher({0.0f, 0.0f, 0.0f});
        hunter->heading = std::numbers::pi_v<float> / 2.0f; // facing -x, the player ahead on -z
        hunter->alertMode = AlertMode::Chase;
        h.player.alive = 1;
        h.player.position = {0.0f, 0.0f, -c.distance};
        std::vector<int> plans;
        float previousTimer = 0.0f;
        for (int frame = 0; frame < 100; ++frame) {
            // Set again every frame so the player stays seen at level 3 throughout.
            hunter->sightingLevel = 3;
            hunter->updateChase(kDt, h.world()); // the hunter stays put: distances hold
            // A rise in repathTimer is taken as a new plan.
            if (hunter->repathTimer > previousTimer)
                plans.push_back(frame);
            previousTimer = hunter->repathTimer;
        }
        if (c.straight) {
            EXPECT_TRUE(hunter->route.empty());
            EXPECT_TRUE(plans.empty());
            // At 0.9 m, inside 1 m, it turns to face him but does not move.
            if (c.distance > 1.0f) {
                EXPECT_GT(hunter->speed, 0.0f);
            } else {
                EXPECT_EQ(hunter->speed, 0.0f);
            }
            EXPECT_NEAR(hunter->heading, 0.0f, 0.01f); // turned toward him
        } else {
            EXPECT_FALSE(hunter->route.empty());
            ASSERT_GE(plans.size(), 4u);
            for (size_t i = 1; i < plans.size(); ++i)
                EXPECT_NEAR(plans[i] - plans[i - 1], 24, 1);
        }
    }
}

TEST(HunterChase, LostPlayerIsFollowedToWhereHeWasSeen) {
    SearchHarness h;
    auto hunter = h.searcher({0.0f, 0.0f, 0.0f});
    hunter->alertMode = AlertMode::Chase;
    // Level -1: the player is lost, so the hunter goes by targetPosition.
    hunter->sightingLevel = -1;
    hunter->targetPosition = {0.0f, 0.0f, -0.8f};
    const float heading = hunter->heading;
    // A target 0.8 m away counts as reached: the hunter stands and looks around.
    hunter->updateChase(kDt, h.world());
    EXPECT_EQ(hunter->speed, 0.0f);
    EXPECT_NE(hunter->heading, heading); // looks around
    hunter->targetPosition = HunterHarness::node(8);
    // A far target gets a route that ends exactly at node 8.
    hunter->updateChase(kDt, h.world());
    EXPECT_FALSE(hunter->route.empty());
    EXPECT_EQ(hunter->route.back(), HunterHarness::node(8));
}

} // namespace
