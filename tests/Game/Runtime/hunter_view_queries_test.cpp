/*
 * Checks the free hunter queries over a HunterList built by Crowd on a HunterHarness: whether
 * another hunter is engaged, how many others are close to the player, whether a spot is taken, the
 * nearest living hunter, and the nearest enemy from the AiDirector's leader-enemy lists, within
 * the vision range and past walls. Each query takes the asking hunter and the cases show it leaves
 * that hunter out. The cases mark the edges: strict radii, the age of a measurement, and which
 * states count.
 */
#include "Game/Runtime/hunter_view_queries.h"

#include "Game/AI/hunter.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

namespace {

using Game::Hunter;
using Game::HunterState;
using TestSupport::HunterHarness;

// The harness supplies the director, the collision walls and the type data. List elements are
// pointers, so a reference returned by add stays valid when more hunters are added later.
struct Crowd {
    HunterHarness harness;
    Game::HunterList hunters;

    Hunter& add(const std::string& name, const Math::Vector3& feet) {
        hunters.push_back(harness.makeHunter(name, feet, 0.0f));
        return *hunters.back();
    }
};

TEST(HunterViewQueries, OtherHunterEngagedIgnoresTheAsker) {
    Crowd crowd;
    Hunter& a = crowd.add("a", {0, 0, 0});
    Hunter& b = crowd.add("b", {5, 0, 0});
    a.state = HunterState::Attacking;
    // Only a is attacking, so a asking about the others finds no one, while b asking finds a.
    EXPECT_FALSE(Game::otherHunterEngaged(crowd.hunters, a));
    EXPECT_TRUE(Game::otherHunterEngaged(crowd.hunters, b));
}

// The asker itself would count (distance 1, measured at 10), yet the first case gives 1, so the
// asker is left out. Another hunter counts when its distance is under 2.5, its measurement is less
// than 0.25 s old at time 10, its tacticState is 0, and it is not Dead. Lying still counts.
TEST(HunterViewQueries, HuntersAtThePlayerCountOnlyFreshCloseUnmanoeuvredLivingOthers) {
    Crowd crowd;
    Hunter& asker = crowd.add("asker", {0, 0, 0});
    asker.playerDistance = 1.0f;
    asker.playerDistanceTime = 10.0f;
    struct Case {
        float distance;
        float measured;
        int32_t manoeuvre;
        HunterState state;
        int counted;
    } cases[] = {
        {1.0f, 10.0f, 0, HunterState::Active, 1}, {2.49f, 9.76f, 0, HunterState::Lying, 1},
        {2.5f, 10.0f, 0, HunterState::Active, 0}, {1.0f, 9.75f, 0, HunterState::Active, 0}, // 0.25 s old
        {1.0f, 10.0f, 3, HunterState::Active, 0}, {1.0f, 10.0f, 0, HunterState::Dead, 0},
    };
    for (const Case& c : cases) {
        Hunter& other = crowd.add("other", {1, 0, 0});
        other.playerDistance = c.distance;
        other.playerDistanceTime = c.measured;
        other.tacticState = c.manoeuvre;
        other.state = c.state;
        EXPECT_EQ(Game::huntersAtPlayer(crowd.hunters, asker, 10.0f), c.counted)
            << c.distance << " " << c.measured << " " << c.manoeuvre;
        // Each case removes its hunter again, so only the asker and one other are in the list.
        crowd.hunters.pop_back();
    }
}

TEST(HunterViewQueries, SpotTakenByThePlayerOrAStandingOtherHunter) {
    Crowd crowd;
    Hunter& asker = crowd.add("asker", {0, 0, 0});
    const Math::Vector3 spot{10, 0, 10};
    Game::PlayerSnapshot player;
    player.position = spot;
    // A default snapshot at the spot takes it, and asking twice gives the same answer.
    EXPECT_TRUE(Game::spotTaken(crowd.hunters, player, asker, spot, 1.0f));
    EXPECT_TRUE(Game::spotTaken(crowd.hunters, player, asker, spot, 1.0f));
    struct PlayerCase {
        Math::Vector3 at;
        uint8_t alive;
        uint8_t knockedDown;
        bool taken;
    } players[] = {
        {{10.5f, 0, 10.5f}, 1, 0, true}, {{11, 0, 10}, 1, 0, false}, // the radius is strict
        {{10, 1.49f, 10}, 1, 0, true},   {{10, -1.5f, 10}, 1, 0, false},
        {{10, 0, 10}, 1, 1, false},      {{10, 0, 10}, 0, 0, false},
    };
    for (const PlayerCase& c : players) {
        player.position = c.at;
        player.alive = c.alive;
        player.knockedDown = c.knockedDown;
        EXPECT_EQ(Game::spotTaken(crowd.hunters, player, asker, spot, 1.0f), c.taken)
            << c.at.x << " " << c.at.y << " " << int(c.alive) << int(c.knockedDown);
    }
    player.alive = 0;
    Hunter& other = crowd.add("other", {10, 0, 10.5f});
    EXPECT_TRUE(Game::spotTaken(crowd.hunters, player, asker, spot, 1.0f));
    // Dead and Lying hunters leave the spot free.
    for (const HunterState state : {HunterState::Dead, HunterState::Lying}) {
        other.state = state;
        EXPECT_FALSE(Game::spotTaken(crowd.hunters, player, asker, spot, 1.0f)) << int(state);
    }
    other.state = HunterState::Hurt;
    // With Hurt, other would count, but it is the asker here and the player is dead, so nothing
    // takes the spot.
    EXPECT_FALSE(Game::spotTaken(crowd.hunters, player, other, spot, 1.0f)) << "not the asker itself";
}

TEST(HunterViewQueries, NearestHunterIsTheFirstOfEqualsWithinTheRadius) {
    Crowd crowd;
    Hunter& asker = crowd.add("asker", {0, 0, 0});
    crowd.add("far", {0, 0, 6});
    Hunter& dead = crowd.add("dead", {1, 0, 0});
    dead.state = HunterState::Dead;
    crowd.add("first", {3, 0, 0});
    crowd.add("second", {0, 0, -3});
    // "far" is past the radius and "dead" is skipped. "first" and "second" are both 3 m away, and
    // the tie goes to the earlier one in the list. The query returns its position.
    const std::optional<Math::Vector3> nearest = Game::nearestHunter(crowd.hunters, asker, 5.0f);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_EQ(nearest->x, 3.0f);
    EXPECT_FALSE(Game::nearestHunter(crowd.hunters, asker, 3.0f).has_value()) << "strictly below the radius";
}

TEST(HunterViewQueries, NearestEnemyInSightKeepsToTheVisionRangeAndClearLines) {
    Crowd crowd;
    Game::AiDirector& director = crowd.harness.director;
    Hunter& asker = crowd.add("asker", {0, 0, 0});
    director.entityRecord("asker").added = true;
    director.addLeaderEnemy("asker", "near_walled");
    director.addLeaderEnemy("asker", "far_open");
    director.addLeaderEnemy("asker", "mid_open");
    // A wall at x 4..5 hides the enemy 6 m east; 35 m north is beyond the 30 m range; 20 m south is
    // in sight.
    crowd.harness.collision.walls.push_back({{4, 0, -2}, {5, 3, 2}});
    // Hunters come in the order asker, near_walled, far_open, mid_open, friend. friend is the
    // closest but is on no enemy list.
    crowd.add("near_walled", {6, 0, 0});
    crowd.add("far_open", {0, 0, -35});
    crowd.add("mid_open", {0, 0, 20});
    crowd.add("friend", {1, 0, 0});
    const float range = crowd.harness.types.frustumRange;
    ASSERT_EQ(range, 30.0f);
    const Game::CollisionQueries* walls = &crowd.harness.collision;
    Hunter* seen = Game::nearestEnemy(crowd.hunters, director, walls, range, asker, true);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->name, "mid_open");
    // Without sight, the nearest of the asker's enemies wins whatever the range or walls:
    // near_walled at 6 m.
    Hunter* any = Game::nearestEnemy(crowd.hunters, director, walls, range, asker, false);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->name, "near_walled") << "walls and range do not matter out of sight";

    // A leader's enemies decide for its members; hostages and removed hunters are no enemies.
    director.entityRecord("asker").leader = "boss";
    // Once the asker has a leader, only that leader's list is used, and "boss" has none yet.
    EXPECT_EQ(Game::nearestEnemy(crowd.hunters, director, walls, range, asker, false), nullptr);
    director.addLeaderEnemy("boss", "mid_open");
    director.addLeaderEnemy("boss", "near_walled");
    director.setHostage("near_walled", true);
    EXPECT_EQ(Game::nearestEnemy(crowd.hunters, director, walls, range, asker, false)->name, "mid_open");
    crowd.hunters[3]->removed = true; // mid_open
    EXPECT_EQ(Game::nearestEnemy(crowd.hunters, director, walls, range, asker, false), nullptr);
}

TEST(HunterViewQueries, NearestEnemyNeedsAnAddedSeeingFreeAsker) {
    struct Case {
        bool record;
        bool added;
        bool hostage;
        bool blind;
        bool found;
    } cases[] = {
        {false, false, false, false, false}, {true, false, false, false, false},
        {true, true, true, false, false},    {true, true, false, true, false},
        {true, true, false, false, true},
    };
    for (const Case& c : cases) {
        Crowd crowd;
        Game::AiDirector& director = crowd.harness.director;
        Hunter& asker = crowd.add("asker", {0, 0, 0});
        crowd.add("enemy", {3, 0, 0});
        director.addLeaderEnemy("asker", "enemy");
        if (c.record) {
            Game::AiEntity& record = director.entityRecord("asker");
            record.added = c.added;
            record.hostage = c.hostage;
            record.blind = c.blind;
        }
        // A null collision pointer means no wall can block, so the enemy 3 m away is found in
        // sight once the record is added, not a hostage and not blind.
        EXPECT_EQ(Game::nearestEnemy(crowd.hunters, director, nullptr, 30.0f, asker, true) != nullptr,
                  c.found)
            << c.record << c.added << c.hostage << c.blind;
    }
}

} // namespace
