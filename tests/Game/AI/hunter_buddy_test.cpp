// Buddy hunters: radius events, following, sneaking, waiting, announcements, fights beside the player
// and the reaction to being hurt, through the real update.

#include "Game/AI/ai_director.h"
#include "Game/AI/hunter.h"
#include "Game/Tables/entity_types.h"
#include "Game/Tables/type_data.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using Game::AiGoalDefinition;
using Game::AiGoalType;
using Game::BuddyState;
using Game::Hunter;
using TestSupport::HunterHarness;

using TestSupport::kDt;

using TestSupport::horizontal;

// A buddy "b1" of the player (or of `target`) with follow distance 3 on the harness graph.
struct Buddies {
    HunterHarness h;
    std::unique_ptr<Hunter> buddy;
    std::vector<std::unique_ptr<Hunter>> others;

    explicit Buddies(const Math::Vector3& feet, const std::string& target = "") {
        buddy = h.makeHunter("b1", feet, 0.0f, HunterHarness::goalClips());
        buddy->voice = "SFX_H1V1_";
        AiGoalDefinition goal;
        goal.name = "buddy";
        goal.type = AiGoalType::BeBuddy;
        goal.target = target;
        goal.followDistance = 3.0f;
        h.giveGoal("b1", goal);
        h.crowd.push_back(buddy.get());
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            frame();
    }
    // Only the buddy acts; its enemies stand where the test puts them.
    void frame() {
        buddy->update(kDt, h.world());
        h.time += kDt;
    }
    int events(const std::string& event) const {
        return int(std::count(h.scriptEvents.begin(), h.scriptEvents.end(), "b1 " + event));
    }
};

TEST(HunterBuddy, RadiusEventsFireOncePerCrossing) {
    Buddies b({});
    b.h.player.position = {0.0f, 0.0f, -2.0f};
    b.run(10);
    EXPECT_EQ(b.events("OnFriendEnteringBuddyRadius"), 1);
    b.h.player.position = {0.0f, 0.0f, -4.0f};
    b.run(10);
    EXPECT_EQ(b.events("OnFriendLeavingBuddyRadius"), 1);
    b.h.player.position = {0.0f, 0.0f, -2.0f};
    b.run(10);
    EXPECT_EQ(b.events("OnFriendEnteringBuddyRadius"), 2);
    EXPECT_EQ(b.events("OnFriendLeavingBuddyRadius"), 1);
    EXPECT_EQ(b.buddy->buddyState, BuddyState::Follow);
    EXPECT_EQ(b.buddy->speed, 0.0f);
}

// Within 5 m it stands facing the player; beyond, it walks, and beyond 15 m it runs.
TEST(HunterBuddy, FollowerStandsWalksOrRunsByDistance) {
    const struct {
        float distance;
        float speed;
    } cases[] = {{5.0f, 0.0f}, {5.1f, 1.3f}, {15.0f, 1.3f}, {15.1f, 5.0f}};
    for (const auto& c : cases) {
        Buddies b({});
        b.h.graph = {}; // straight at him
        b.h.player.position = {0.0f, 0.0f, -c.distance};
        b.run(1);
        EXPECT_NEAR(b.buddy->speed, c.speed, 1e-4f) << c.distance;
        EXPECT_TRUE(b.buddy->playerBuddy);
    }
}

// The player crouching within 5 m: the follower sneaks to a node toward him, then one more, and holds
// crouched; the player standing up sends it back to following.
TEST(HunterBuddy, CrouchingPlayerMakesTheFollowerSneakAndHold) {
    Buddies b(HunterHarness::node(0));
    b.h.player.position = {0.0f, 0.0f, -4.5f};
    b.h.player.crouched = 1;
    b.h.aiLog = true;
    testing::internal::CaptureStderr();
    float fastest = 0.0f;
    bool sneakClip = false;
    for (int i = 0; i < 400 && b.buddy->buddyState != BuddyState::Hold; ++i) {
        b.frame();
        fastest = std::max(fastest, b.buddy->speed);
        for (const std::string& call : HunterHarness::body(*b.buddy).calls)
            sneakClip = sneakClip || call.rfind("crossfade Sneak_Walk_Fwd", 0) == 0;
    }
    b.run(5);
    EXPECT_EQ(b.buddy->buddyState, BuddyState::Hold);
    EXPECT_EQ(b.buddy->idleClip, "Sneak_Stand");
    EXPECT_EQ(b.buddy->speed, 0.0f);
    EXPECT_TRUE(sneakClip);
    EXPECT_NEAR(fastest, 0.6f * 1.3f, 1e-4f);
    b.h.player.crouched = 0;
    b.run(2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(b.buddy->buddyState, BuddyState::Follow);
    std::vector<std::string> changes;
    for (size_t at = log.find("[buddy] b1 "); at != std::string::npos; at = log.find("[buddy] b1 ", at + 1))
        changes.push_back(log.substr(at + 11, log.find(" (him", at) - at - 11));
    EXPECT_EQ(changes, (std::vector<std::string>{"none -> sneak-to", "sneak-to -> sneak-on",
                                                 "sneak-on -> hold", "hold -> follow"}))
        << log;
}

// Switched to wait, it walks to a node 0.3 to 3 m away (or stays put without one) and announces it
// once; a buddy of another entity always uses the voice's context.
TEST(HunterBuddy, WaitingWalksToANearbyNodeAndAnnouncesOnce) {
    const struct {
        Math::Vector3 feet;
        BuddyState waiting;
    } cases[] = {{{1.5f, 0.0f, 0.0f}, BuddyState::WaitTo}, {{0.2f, 0.0f, 0.0f}, BuddyState::Wait}};
    for (const auto& c : cases) {
        Buddies b(c.feet, "crate");
        b.h.entityPositions["crate"] = c.feet + Math::Vector3{0.0f, 0.0f, -2.0f};
        b.run(5);
        EXPECT_EQ(b.h.spoken, std::vector<std::string>{"SFX_H1V1_@57"});
        b.h.director.setBuddyMode("b1", false);
        b.frame();
        EXPECT_EQ(b.buddy->buddyState, c.waiting);
        b.run(100);
        EXPECT_EQ(b.buddy->buddyState, BuddyState::Wait);
        EXPECT_LE(horizontal(b.buddy->position, HunterHarness::node(0)), 0.5f);
        EXPECT_EQ(b.h.spoken, (std::vector<std::string>{"SFX_H1V1_@57", "SFX_H1V1_@56"}));
        EXPECT_FALSE(b.buddy->playerBuddy);
    }
}

// A player's buddy says, about half the time, a numbered line at him instead: 7108..7113 to follow,
// 7120..7125 to wait, never one of the five spoken last by any buddy.
TEST(HunterBuddy, PlayerBuddiesSpeakNumberedLinesThatDoNotRepeat) {
    Buddies b({});
    b.h.player.position = {0.0f, 0.0f, -2.0f};
    for (int toggle = 0; toggle < 60; ++toggle) {
        b.h.director.setBuddyMode("b1", toggle % 2 == 0);
        b.run(2);
    }
    int numbered = 0;
    std::vector<int> lines;
    for (size_t i = 0; i < b.h.spoken.size(); ++i) {
        const std::string& text = b.h.spoken[i];
        const bool follow = i % 2 == 0;
        if (text[0] == '#') {
            ++numbered;
            const int line = std::stoi(text.substr(1));
            const int base = follow ? 7108 : 7120;
            EXPECT_GE(line, base) << text;
            EXPECT_LE(line, base + 5) << text;
            lines.push_back(line);
        } else {
            EXPECT_EQ(text, follow ? "SFX_H1V1_@57" : "SFX_H1V1_@56");
        }
    }
    EXPECT_EQ(b.h.spoken.size(), 60u); // one per switch
    EXPECT_GT(numbered, 15);
    EXPECT_LT(numbered, 46);
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t back = 1; back <= 5 && back <= i; ++back)
            EXPECT_NE(lines[i], lines[i - back]);
}

// An enemy of the buddy's side for the fight tests, 8 m in front of it.
Hunter& addEnemy(Buddies& b, const Math::Vector3& feet) {
    b.others.push_back(b.h.makeHunter("e1", feet, 0.0f));
    Hunter& enemy = *b.others.back();
    enemy.health = 1e6f;
    b.h.director.addLeaderEnemy("leader1", "e1");
    b.h.crowd.push_back(&enemy);
    return enemy;
}

TEST(HunterBuddy, ArmedBuddyFightsOnlyWhileThePlayerDoes) {
    Buddies b({});
    Game::Firearm gun;
    b.buddy->firearm = &gun;
    b.buddy->roundsInClip = gun.clipAmmo;
    b.h.player.position = {2.0f, 0.0f, 0.0f};
    Hunter& enemy = addEnemy(b, {0.0f, 0.0f, -8.0f});
    b.run(90);
    EXPECT_EQ(b.buddy->foe, nullptr);
    EXPECT_EQ(enemy.health, 1e6f);
    EXPECT_EQ(b.buddy->buddyState, BuddyState::Follow);

    b.h.player.timeSinceShot = 0.0f; // he fires once
    b.frame();
    b.h.player.timeSinceShot = 1e9f;
    EXPECT_EQ(b.buddy->buddyState, BuddyState::Shoot);
    EXPECT_EQ(b.buddy->foe, &enemy);
    int stopped = -1;
    for (int frame = 1; frame <= 200 && stopped < 0; ++frame) {
        b.frame();
        if (b.buddy->buddyState != BuddyState::Shoot)
            stopped = frame;
    }
    EXPECT_LT(enemy.health, 1e6f); // shot at
    EXPECT_NEAR(stopped, 120, 1);  // 4 s after his shot
    EXPECT_EQ(b.buddy->buddyState, BuddyState::Follow);
    EXPECT_EQ(b.buddy->foe, nullptr);
}

// Hand to hand, a buddy joins a fight within 2 m while the player fights near it, or when the enemy
// is after the buddy itself.
TEST(HunterBuddy, MeleeBuddyJoinsCloseFights) {
    const struct {
        bool playerAttacks;
        bool enemyAfterIt;
        float enemyDistance;
        bool fights;
    } cases[] = {{false, false, 1.5f, false},
                 {true, false, 1.5f, true},
                 {false, true, 1.5f, true},
                 {true, true, 2.5f, false}};
    for (const auto& c : cases) {
        Buddies b({});
        Game::EntityType club;
        Game::MeleeWeapon weapon;
        b.buddy->heldItemType = &club;
        b.buddy->meleeWeapon = &weapon;
        b.h.player.position = {3.0f, 0.0f, 0.0f};
        Hunter& enemy = addEnemy(b, {0.0f, 0.0f, -c.enemyDistance});
        b.run(5);
        if (c.enemyAfterIt)
            enemy.foe = b.buddy.get();
        b.h.player.attackActive = c.playerAttacks;
        b.frame();
        EXPECT_EQ(b.buddy->buddyState == BuddyState::Fight, c.fights) << c.playerAttacks << c.enemyAfterIt;
        EXPECT_EQ(b.buddy->foe == &enemy, c.fights);
    }
}

// A hurt buddy stands facing its enemy for 1 s; an enemy after it while the player is more than 4 m
// away then makes it follow, even when the director says wait.
TEST(HunterBuddy, HurtBuddyFacesItsEnemyThenFollowsWhenHunted) {
    Buddies b({});
    b.h.director.setBuddyMode("b1", false);
    b.h.player.position = {0.0f, 0.0f, 6.0f};
    Hunter& enemy = addEnemy(b, {3.0f, 0.0f, 0.0f});
    b.run(5);
    EXPECT_NE(b.buddy->buddyState, BuddyState::Follow);
    enemy.foe = b.buddy.get();
    b.buddy->health -= 10.0f;
    b.frame();
    EXPECT_EQ(b.buddy->buddyState, BuddyState::Hurt);
    for (int frame = 1; frame < 29; ++frame) {
        b.frame();
        EXPECT_EQ(b.buddy->buddyState, BuddyState::Hurt);
        EXPECT_EQ(b.buddy->speed, 0.0f);
    }
    EXPECT_NEAR(Game::wrapAngle(b.buddy->heading - std::atan2(-3.0f, 0.0f)), 0.0f, 0.01f);
    b.run(3);
    EXPECT_EQ(b.buddy->buddyState, BuddyState::Follow);
    EXPECT_EQ(b.buddy->buddyOverride, 1);
    b.run(10);
    EXPECT_GT(b.buddy->speed, 0.0f); // on its way to him
    EXPECT_EQ(b.buddy->buddyState, BuddyState::Follow);
}

TEST(HunterBuddy, UnknownBuddyFallsBackToIdleActions) {
    Buddies b(HunterHarness::node(4), "nobody");
    b.buddy->position.x += 3.0f; // off home: the way home is the fallback
    b.run(60);
    EXPECT_EQ(b.buddy->buddyState, BuddyState::None);
    EXPECT_LE(horizontal(b.buddy->feet(), HunterHarness::node(4)), 0.6f);
    EXPECT_TRUE(b.h.spoken.empty());
}

} // namespace
