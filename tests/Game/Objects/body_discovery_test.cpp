/*
 * Tests the pure rules behind body discovery: which hunters look on a given turn, which sighted
 * body is kept, where a body is looked at, whether a head is in view, and which hunters come as
 * backup. Each function takes plain values and returns a result, so every case is a direct call
 * checked against a table.
 */
#include "Game/Objects/body_discovery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Math::Vector3;

TEST(BodyDiscoveryRules, EveryEleventhHunterLooksInTurn) {
    EXPECT_EQ(Game::lookingHunters(0, 22), (std::vector<size_t>{0, 11}));
    EXPECT_EQ(Game::lookingHunters(1, 22), (std::vector<size_t>{1, 12}));
    EXPECT_EQ(Game::lookingHunters(10, 22), (std::vector<size_t>{10, 21}));
    // Only the turn modulo 11 matters, so turn 11 picks the same hunters as turn 0.
    EXPECT_EQ(Game::lookingHunters(11, 22), (std::vector<size_t>{0, 11}));
    // A residue of 5 is not below a count of 3, so no hunter looks.
    EXPECT_EQ(Game::lookingHunters(5, 3), (std::vector<size_t>{}));
    // The largest 32-bit turn leaves 4294967295 mod 11 = 3, giving 3, 14, 25 and 36 below 40.
    EXPECT_EQ(Game::lookingHunters(0xFFFFFFFFu, 40), (std::vector<size_t>{3, 14, 25, 36}));
}

TEST(BodyDiscoveryRules, TheHighestSightThenTheNearestBodyIsKept) {
    struct Case {
        const char* what;
        std::vector<Game::BodySighting> sightings;
        int kept;
    };
    // Each sighting is a sight level and then a distance, and a sight of -1 means unseen. The
    // index comparison is strict: a full tie keeps index 0, and sight 0 at 30 m beats an unseen
    // body at 0.1 m.
    const Case cases[] = {
        {"none seen", {{-1, 1}, {-1, 2}}, -1},
        {"no bodies", {}, -1},
        {"higher sight wins over nearer", {{1, 2}, {2, 9}}, 1},
        {"equal sight: the nearer", {{2, 9}, {2, 3}}, 1},
        {"full tie: the first", {{2, 3}, {2, 3}}, 0},
        {"unseen bodies never win", {{-1, 0.1f}, {0, 30}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::pickSeenBody(c.sightings), c.kept) << c.what;
    // With the flag set, the point is raised by 1.2 (y 2 becomes 3.2); without it the position
    // comes back unchanged.
    EXPECT_EQ(Game::bodySightPoint({1, 2, 3}, true), (Vector3{1, 3.2f, 3}));
    EXPECT_EQ(Game::bodySightPoint({1, 2, 3}, false), (Vector3{1, 2, 3}));
}

TEST(BodyDiscoveryRules, HeadsAreSeenNearbyAndInFront) {
    // Yaw 0 faces -z.
    const Vector3 feet{0, 0, 0};
    // Places a point at the given distance, turned the given degrees from the facing -z toward +x.
    const auto aside = [](float degrees, float distance) {
        const float a = degrees * std::numbers::pi_v<float> / 180.0f;
        return Vector3{distance * std::sin(a), 0, -distance * std::cos(a)};
    };
    struct Case {
        const char* what;
        Vector3 item;
        float best;
        bool seen;
    };
    // In these cases a head is seen below 10 m, within a half-angle between 70 and 80 degrees, not
    // on top of the feet (0.0005 m is refused), and only if it is nearer than the best so far.
    const Case cases[] = {
        {"5 m ahead", {0, 0, -5}, 1e9f, true},
        {"10 m ahead is too far", {0, 0, -10}, 1e9f, false},
        {"9.9 m ahead", {0, 0, -9.9f}, 1e9f, true},
        {"70 degrees aside", aside(70, 5), 1e9f, true},
        {"80 degrees aside", aside(80, 5), 1e9f, false},
        {"behind", {0, 0, 5}, 1e9f, false},
        {"not nearer than the best so far", {0, 0, -5}, 4.0f, false},
        {"on top of the hunter", {0, 0, -0.0005f}, 1e9f, false},
    };
    for (const Case& c : cases) {
        float distance = -1;
        EXPECT_EQ(Game::headInView(feet, 0, c.item, c.best, distance), c.seen) << c.what;
        if (c.seen) {
            // On success the out distance is the straight-line distance from the feet, which are
            // at the origin here.
            EXPECT_NEAR(distance, Math::length(c.item), 1e-5f) << c.what;
        }
    }
}

TEST(BodyDiscoveryRules, AtMostTwoBackupsWithinFiftyMetresNearestFirst) {
    using C = Game::BackupCandidate;
    // Only candidates under 50 m count (40, 10 and 20), sorted nearest first and cut to two:
    // hunters 2 and 4.
    const std::vector<C> chosen = Game::chooseBackup({{0, 40}, {1, 60}, {2, 10}, {3, 50}, {4, 20}});
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].hunter, 2u);
    EXPECT_EQ(chosen[1].hunter, 4u);
    // Exactly 50 m is already too far.
    EXPECT_TRUE(Game::chooseBackup({{0, 50}, {1, 70}}).empty());
    EXPECT_EQ(Game::chooseBackup({{5, 49.9f}}).size(), 1u);
}

} // namespace
