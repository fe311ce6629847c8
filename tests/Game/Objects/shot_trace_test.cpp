/*
 * Tests pelletHits, which returns the bodies a shot ray meets nearest first, capped by a count and
 * a range. It also tests nearShotSegment, a coarse distance check around a shot segment, and
 * boneMap, which keys rows by their first value.
 */
#include "Game/Objects/shot_trace.h"

#include <gtest/gtest.h>

namespace {

TEST(ShotTrace, NearestBodiesFirstUpToTheLimit) {
    // Two cylinder bodies in a row along -Z, a third off the line; the ray runs at chest height.
    const std::vector<Game::ShotTarget> targets{
        {{0, 0, -8}, 0, {}}, {{0, 0, -4}, 0, {}}, {{3, 0, -6}, 0, {}}};
    const Math::Vector3 origin{0, 1.2f, 0}, direction{0, 0, -1};
    struct Case {
        int32_t bodiesHit;
        float range;
        std::vector<size_t> targets;
    };
    // The -Z ray meets target 1 at 4 m before target 0 at 8 m, and target 2 lies 3 m off the line.
    // A cap of 0 returns nothing, and range 5 drops target 0.
    const Case cases[] = {{1, 50, {1}}, {2, 50, {1, 0}}, {5, 50, {1, 0}}, {2, 5, {1}}, {0, 50, {}}};
    for (const Case& c : cases) {
        std::vector<size_t> got;
        for (const Game::PelletHit& hit : Game::pelletHits(targets, origin, direction, c.range, c.bodiesHit))
            got.push_back(hit.target);
        EXPECT_EQ(got, c.targets) << c.bodiesHit << " " << c.range;
    }
    const auto hits = Game::pelletHits(targets, origin, direction, 50, 2);
    // Each hit distance is 0.3 m short of the body's centre distance: 4 - 0.3 and 8 - 0.3.
    EXPECT_NEAR(hits[0].hit.distance, 3.7f, 1e-4f);
    EXPECT_NEAR(hits[1].hit.distance, 7.7f, 1e-4f);
}

TEST(ShotTrace, CoarseTestAndBoneMap) {
    const Math::Vector3 origin{0, 1, 0}, direction{0, 0, -1};
    EXPECT_TRUE(Game::nearShotSegment(origin, direction, 10, {1.9f, 0, -5}));
    EXPECT_FALSE(Game::nearShotSegment(origin, direction, 10, {2.1f, 0, -5}));
    EXPECT_TRUE(Game::nearShotSegment(origin, direction, 10, {0, 0, -11.9f})); // beyond the end, within 2 m
    EXPECT_FALSE(Game::nearShotSegment(origin, direction, 10, {0, 0, -12.1f}));
    EXPECT_FALSE(Game::nearShotSegment(origin, direction, 10, {0, 0, 2.1f})); // behind the origin

    // Two rows share 1001. The later row replaces the earlier one, which leaves two entries with
    // 7, 8, 9 for 1001.
    const auto map = Game::boneMap({{1001, -1, 1, 2, 3}, {1075, 1001, 4, 5, 6}, {1001, -1, 7, 8, 9}});
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(1001), (Math::Vector3{7, 8, 9}));
}

} // namespace
