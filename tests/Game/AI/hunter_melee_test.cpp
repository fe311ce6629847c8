/*
 * Runs one hunter's melee combat frame by frame: timing blows and combos, when a choice is decided
 * again, turning before a queued blow, stomping a downed player, hiding when wounded, shared
 * celebrations, fights between hunters and blocking. Fight owns a hunter in Combat at the origin
 * facing -z, with the lit player 1 m ahead. Each frame() updates it against the harness world,
 * then scans the fake body's new calls so that starts holds every crossfade with its frame's time.
 * Tests compare the hits, sounds, spoken lines and log lines the harness records against those
 * times, and several call decideMelee, updateMeleeCombat or the swing methods directly to skip
 * perception.
 */
#include "Game/AI/hunter.h"
#include "Game/AI/hunter_celebration.h"
#include "Game/AI/melee_profile.h"
#include "Game/Tables/entity_types.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Game::AlertMode;
using Game::Hunter;
using Game::HunterState;
using TestSupport::FakeBody;
using TestSupport::HunterHarness;

using TestSupport::kDt;
// The extra 1% keeps a time exactly one frame off within tolerance despite rounding in summed
// frame times.
constexpr float kFrame = kDt * 1.01f; // one frame of tolerance

// One hunter in Combat at the origin facing -z, the player 1 m ahead and lit.
struct Fight {
    HunterHarness h;
    std::unique_ptr<Hunter> hunter;
    std::vector<std::pair<float, std::string>> starts; // every crossfade with the time it began
    // Index of the first body call not yet scanned, so each crossfade is recorded only once.
    size_t seenCalls = 0;

    explicit Fight(int32_t profile, const Math::Vector3& player = {0.0f, 0.0f, -1.0f}) {
        // add leaves the crowd untouched; only the enemy-leader test fills it.
        hunter = add("h1", {}, 0.0f, profile);
        h.player.position = player;
        h.player.light = 1.0f;
    }

    std::unique_ptr<Hunter> add(const std::string& name, const Math::Vector3& feet, float heading,
                                int32_t profile) {
        auto made = h.makeAwareHunter(name, feet, heading);
        for (const auto& [clip, data] : HunterHarness::meleeClips())
            HunterHarness::body(*made).clips[clip] = data;
        made->meleeTraits = profile;
        made->alertMode = AlertMode::Combat;
        made->alertLevel = 4;
        return made;
    }

    FakeBody& body() { return HunterHarness::body(*hunter); }

    void frame() {
        hunter->update(kDt, h.world());
        const auto& calls = body().calls;
        for (; seenCalls < calls.size(); ++seenCalls)
            if (calls[seenCalls].rfind("crossfade ", 0) == 0)
                starts.emplace_back(h.time, calls[seenCalls].substr(10, calls[seenCalls].find(' ', 10) - 10));
        h.time += kDt;
    }

    void runUntil(float seconds) {
        while (h.time < seconds)
            frame();
    }

    std::vector<float> startsOf(const std::string& prefix) const {
        std::vector<float> times;
        for (const auto& [time, clip] : starts)
            if (clip.rfind(prefix, 0) == 0)
                times.push_back(time);
        return times;
    }
};

// Profile 30 should open with quick blows at 0, 0.5 and 1.0 s, each hitting 0.4 s after its start
// for 6 damage, not hard. hit.value counts 1 to 3 through the combo. Each blow also raises a sound
// at the swing's start, 1.2 m above the hunter's origin.
TEST(HunterMelee, QuickOnlyProfileSwingsAThreeBlowCombo) {
    Fight fight(30);
    fight.h.aiLog = true;
    testing::internal::CaptureStderr();
    fight.runUntil(2.5f);
    const std::string log = testing::internal::GetCapturedStderr();

    std::vector<std::pair<float, std::string>> swings;
    for (const auto& start : fight.starts)
        if (start.second.rfind("Fist_Stance_Fire", 0) == 0)
            swings.push_back(start);
    ASSERT_GE(swings.size(), 4u);
    const char* clips[] = {"Fist_Stance_Fire_Quick1", "Fist_Stance_Fire_Quick2", "Fist_Stance_Fire_Quick3"};
    const float startTimes[] = {0.0f, 0.5f, 1.0f};
    ASSERT_GE(fight.h.meleeHits.size(), 3u);
    ASSERT_GE(fight.h.soundEvents.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(swings[size_t(i)].second, clips[i]);
        EXPECT_NEAR(swings[size_t(i)].first, startTimes[i], kFrame) << i;
        const auto& hit = fight.h.meleeHits[size_t(i)];
        EXPECT_NEAR(hit.time, startTimes[i] + 0.4f, kFrame) << i;
        EXPECT_FLOAT_EQ(hit.damage, 6.0f);
        EXPECT_EQ(hit.source, (Math::Vector3{0.0f, 0.0f, 0.0f}));
        EXPECT_FALSE(hit.hard);
        EXPECT_EQ(hit.weapon, "Fist");
        EXPECT_EQ(hit.value, i + 1);
        const auto& sound = fight.h.soundEvents[size_t(i)];
        EXPECT_NEAR(sound.time, startTimes[i], kFrame) << i;
        EXPECT_EQ(sound.kind, 16);
        EXPECT_EQ(sound.code, 11);
        EXPECT_EQ(sound.value, 0.0f);
        EXPECT_EQ(sound.position, (Math::Vector3{0.0f, 1.2f, 0.0f}));
    }
    // The last clip ends at 1.8 s; its quick cooldown of 0.2 s holds the next combo back.
    EXPECT_GT(swings[3].first, 1.8f + 0.2f - kFrame);
    EXPECT_LT(swings[3].first, 1.8f + 0.4f + kFrame);
    EXPECT_EQ(swings[3].second, "Fist_Stance_Fire_Quick1");
    // The first decision logs situation 2 and a quick answer. Only two such answers in 2.5 s means
    // the blows within a combo need no new decision.
    EXPECT_EQ(log.find("[melee] h1 (quick only) t 0 situation 2 -> quick\n"), 0u) << log;
    size_t quickAnswers = 0;
    for (size_t at = log.find("-> quick"); at != std::string::npos; at = log.find("-> quick", at + 1))
        ++quickAnswers;
    EXPECT_EQ(quickAnswers, 2u) << "one decision per combo";
}

TEST(HunterMelee, TauntOnlyProfileNeverSwings) {
    Fight fight(29);
    fight.runUntil(10.0f);
    EXPECT_TRUE(fight.startsOf("Fist_Stance").empty());
    EXPECT_TRUE(fight.h.meleeHits.empty());
    EXPECT_EQ(fight.hunter->state, HunterState::Active);
}

TEST(HunterMelee, AWaitIsNotDecidedAgainWithinAFifthOfASecond) {
    Fight fight(29);
    Hunter& hunter = *fight.hunter;
    const Game::MeleeWeapon& fists = fight.h.types.fists;
    // decide copies the harness random engine and reports whether decideMelee drew from it, taken
    // as a fresh decision. An unchanged situation and player class is not decided again through
    // 0.2 s, even at exactly 0.2 s. A 30-degree angle (situation 1) or a new player class is
    // decided at once. From the decision at 0.25 s, 0.4 is still too soon and 0.46 is not.
    auto decide = [&](float time, float angle) {
        fight.h.time = time;
        const std::mt19937 before = fight.h.rng;
        hunter.decideMelee(fight.h.world(), fists, 1.0f, angle);
        return fight.h.rng != before;
    };
    EXPECT_TRUE(decide(0.0f, 0.0f));
    EXPECT_EQ(hunter.lastDecisionTime, 0.0f);
    EXPECT_EQ(hunter.lastSituation, 2);
    EXPECT_FALSE(decide(0.1f, 0.0f));
    EXPECT_FALSE(decide(0.2f, 0.0f));
    EXPECT_TRUE(decide(0.2f, 30.0f)) << "a new situation is decided at once";
    EXPECT_EQ(hunter.lastSituation, 1);
    // A swing 0.8 s in, at its hard-hit time, puts the player in class 2.
    fight.h.player.attackActive = 1;
    fight.h.player.currentHitTime = 0.4f;
    fight.h.player.hardHitTime = 0.8f;
    fight.h.player.attackTime = 0.8f;
    EXPECT_TRUE(decide(0.25f, 30.0f)) << "a new player class is decided at once";
    EXPECT_EQ(hunter.lastPlayerClass, 2);
    EXPECT_FALSE(decide(0.4f, 30.0f));
    EXPECT_TRUE(decide(0.46f, 30.0f));
}

// With a combo queued, decideMelee at 2.5 m drops it, returning meleeMode to 0 and emptying the
// queue without setting quickReadyTime. At 2.49 m the combo stays.
TEST(HunterMelee, ComboAbandonedAtFightDistanceWithoutCooldown) {
    for (float distance : {2.5f, 2.49f}) {
        Fight fight(30);
        Hunter& hunter = *fight.hunter;
        hunter.meleeMode = 1;
        hunter.comboQueue = {false, false};
        fight.h.time = 5.0f;
        hunter.decideMelee(fight.h.world(), fight.h.types.fists, distance, 0.0f);
        const bool abandoned = distance >= 2.5f;
        EXPECT_EQ(hunter.meleeMode, abandoned ? 0 : 1) << distance;
        EXPECT_EQ(hunter.comboQueue.size(), abandoned ? 0u : 2u) << distance;
        EXPECT_EQ(hunter.quickReadyTime, 0.0f) << distance;
        EXPECT_EQ(hunter.state, HunterState::Active) << distance;
    }
}

// Heading pi faces +z while the player is 1 m along -z, 180 degrees off. No frame that began with
// the player 10 degrees or more off may start the blow.
TEST(HunterMelee, QueuedBlowWaitsUntilTheHunterFacesThePlayer) {
    Fight fight(29);
    Hunter& hunter = *fight.hunter;
    hunter.heading = 3.14159265f; // facing +z, the player behind it
    hunter.meleeMode = 1;
    hunter.comboQueue = {false};
    int frames = 0;
    float angleBefore = 180.0f;
    while (hunter.state == HunterState::Active && frames < 60) {
        const Math::Vector3 offset = fight.h.player.position - hunter.position;
        angleBefore = hunter.angleTo(offset);
        fight.frame();
        ++frames;
        if (hunter.state == HunterState::Active) {
            EXPECT_GE(angleBefore, 10.0f) << frames;
        }
    }
    EXPECT_EQ(hunter.state, HunterState::Attacking);
    EXPECT_LT(angleBefore, 10.0f);
    // 170 degrees at 5 rad/s.
    EXPECT_NEAR(float(frames - 1) * kDt, 170.0f / 180.0f * 3.14159265f / 5.0f, 2 * kFrame);
}

TEST(HunterMelee, StompOnAPlayerOnTheGround) {
    // The hunter stomps the moment the player is down within 0.85 x (reach + 0.5); where the player
    // lies when the stomp lands decides the hit.
    const struct {
        const char* what;
        Math::Vector3 lying;
        bool lands;
    } cases[] = {
        {"stays 1 m ahead", {0.0f, 0.0f, -1.0f}, true},
        {"rolls to reach + 1.1 m", {0.0f, 0.0f, -1.84f}, true},
        {"rolls past reach + 1.1 m", {0.0f, 0.0f, -1.86f}, false},
        {"lies 1.2 m higher", {0.0f, 1.2f, -1.0f}, true},
        {"lies 1.21 m higher", {0.0f, 1.21f, -1.0f}, false},
    };
    // Each case knocks the player down 1 m ahead, so the stomp and its swing sound start on the
    // first frame. The player is then moved before the stomp lands at 0.267 s for 5 damage. Along
    // -z the stomp lands at 1.84 m and misses at 1.86 m; upward it lands 1.2 m higher and misses
    // at 1.21 m.
    for (const auto& c : cases) {
        Fight fight(26);
        fight.h.player.knockedDown = 1;
        fight.frame();
        ASSERT_EQ(fight.startsOf("Stomp_01").size(), 1u) << c.what;
        EXPECT_EQ(fight.h.spoken.back(), "SFX_WEAPON_SWING") << c.what;
        EXPECT_TRUE(fight.hunter->swingIsStomp);
        fight.h.player.position = c.lying;
        fight.runUntil(0.65f);
        if (!c.lands) {
            EXPECT_TRUE(fight.h.meleeHits.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(fight.h.meleeHits.size(), 1u) << c.what;
        const auto& hit = fight.h.meleeHits[0];
        EXPECT_NEAR(hit.time, 0.267f, kFrame) << c.what;
        EXPECT_FLOAT_EQ(hit.damage, 5.0f);
        EXPECT_EQ(hit.source, (Math::Vector3{0.0f, 0.0f, 0.0f}));
        EXPECT_FALSE(hit.hard);
        EXPECT_EQ(hit.weapon, "Fist");
        EXPECT_EQ(hit.value, 1);
    }
}

TEST(HunterMelee, StompAfterALandedBlowLands) {
    // The blow before it has already had its impact; the stomp must still land its own.
    Fight fight(30);
    // Waits up to 1 s for the first quick blow's hit before knocking the player down.
    while (fight.h.meleeHits.empty() && fight.h.time < 1.0f)
        fight.frame();
    ASSERT_EQ(fight.h.meleeHits.size(), 1u);
    fight.h.player.knockedDown = 1;
    fight.runUntil(4.0f);
    ASSERT_EQ(fight.startsOf("Stomp_01").size(), 1u);
    ASSERT_EQ(fight.h.meleeHits.size(), 2u);
    EXPECT_FLOAT_EQ(fight.h.meleeHits[1].damage, 5.0f);
    // The stomp's hit comes 0.267 s after its own start, as in the profile 26 cases.
    EXPECT_NEAR(fight.h.meleeHits[1].time, fight.startsOf("Stomp_01")[0] + 0.267f, kFrame);
}

// A held item naming a registered kick type changes the stomp: the hit comes at the boot's
// stompDelay of 0.5 s for its 9 damage. The type is registered as kick_boot while the item names
// Kick_Boot, and the test expects that entry to be found.
TEST(HunterMelee, StompUsesTheHeldItemsKick) {
    Fight fight(26);
    Game::KickType boot;
    boot.stompDelay = 0.5f;
    boot.attack.playerDamage = 9.0f;
    boot.attack.size = 0.5f;
    fight.h.types.kickTypes["kick_boot"] = boot;
    Game::EntityType item;
    item.kickWeapon = "Kick_Boot";
    // The hunter keeps only the address of item, which lives until the test ends.
    fight.hunter->heldItemType = &item;
    fight.h.player.knockedDown = 1;
    fight.runUntil(0.8f);
    ASSERT_EQ(fight.h.meleeHits.size(), 1u);
    EXPECT_NEAR(fight.h.meleeHits[0].time, 0.5f, kFrame);
    EXPECT_FLOAT_EQ(fight.h.meleeHits[0].damage, 9.0f);
}

TEST(HunterMelee, PlayerDownFartherIsChasedThenStomped) {
    // 0.85 x (reach 1.1 + 0.5) = 1.36 m.
    Fight fight(26, {0.0f, 0.0f, -3.0f});
    fight.h.player.knockedDown = 1;
    // Measured before each frame, so after the loop it holds the gap at the start of the frame
    // that began the stomp. The bounds below allow six frames of closing past 1.36 m.
    float distance = 3.0f;
    while (fight.startsOf("Stomp_01").empty() && fight.h.time < 3.0f) {
        distance = std::hypot(fight.hunter->position.x, fight.hunter->position.z + 3.0f);
        fight.frame();
    }
    ASSERT_EQ(fight.startsOf("Stomp_01").size(), 1u);
    EXPECT_GT(fight.startsOf("Stomp_01")[0], 0.0f) << "not from 3 m";
    EXPECT_LE(distance, 1.36f);
    EXPECT_GT(distance, 1.36f - 6.0f * kDt) << "stomps as soon as it is near enough";
}

// One updateMeleeCombat call on a hunter mid-combo decides hiding. It hides at 30 hp but not at
// 31, against a firearm at 49 but not at 50, and not at 30 when turned away. Hiding logs the
// health and clears meleeMode and the combo queue; not hiding logs nothing under [hide].
TEST(HunterMelee, WoundedHunterHidesUnlessTurnedAway) {
    const struct {
        const char* what;
        float health;
        bool playerArmed;
        float heading; // 0 faces the player 1 m ahead
        bool hides;
    } cases[] = {
        {"at its hide health", 30.0f, false, 0.0f, true},
        {"just above it", 31.0f, false, 0.0f, false},
        {"below half against a gun", 49.0f, true, 0.0f, true},
        {"half against a gun", 50.0f, true, 0.0f, false},
        {"turned away with a clear line", 30.0f, false, 3.14159265f, false},
    };
    for (const auto& c : cases) {
        Fight fight(29);
        fight.hunter->health = c.health;
        fight.hunter->heading = c.heading;
        fight.hunter->meleeMode = 1;
        fight.hunter->comboQueue = {false};
        fight.h.player.holdsFirearm = c.playerArmed;
        fight.h.aiLog = true;
        testing::internal::CaptureStderr();
        fight.hunter->updateMeleeCombat(kDt, fight.h.world());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fight.hunter->hidingNow, c.hides) << c.what;
        if (c.hides) {
            std::ostringstream line;
            line << "[hide] h1 hides at " << c.health << " hp\n";
            EXPECT_EQ(log.rfind(line.str(), 0), 0u) << c.what << ": " << log;
            EXPECT_EQ(fight.hunter->meleeMode, 0) << c.what;
            EXPECT_TRUE(fight.hunter->comboQueue.empty()) << c.what;
        } else {
            EXPECT_EQ(log.find("[hide]"), std::string::npos) << c.what;
        }
    }
}

TEST(HunterMelee, TwoHuntersCelebrateThroughTheSharedClipAndCount) {
    // Run the melee branch itself: without a living player to see, perception would let the hunters
    // calm down from Combat within a second.
    Fight fight(26);
    auto second = fight.add("h2", {2.0f, 0.0f, 0.0f}, 0.0f, 26);
    fight.h.player.alive = 0;
    fight.h.aiLog = true;
    // The celebration record is shared by every hunter and outlives the test, so the starting
    // count is read from it and it is reset at the end.
    Game::Celebrations& shared = Game::sharedCelebrations();
    std::vector<std::string> shown;
    int resets = 0;
    int finished = 0;
    int lastCount = shared.count;
    testing::internal::CaptureStderr();
    // Over 150 s, each set idleClip must be Idle_Celebrate_0 followed by shared.clip + 1. Each
    // change of count is one finished celebration: the count climbs by one up to 2, then wraps to
    // 0, and never reaches 3.
    while (fight.h.time < 150.0f) {
        const Game::HunterWorld world = fight.h.world();
        for (Hunter* hunter : {fight.hunter.get(), second.get()}) {
            hunter->updateMeleeCombat(kDt, world);
            const std::string& clip = hunter->idleClip;
            if (clip.empty())
                continue;
            EXPECT_EQ(clip, "Idle_Celebrate_0" + std::to_string(shared.clip + 1));
            if (shown.empty() || shown.back() != clip)
                shown.push_back(clip);
        }
        if (shared.count != lastCount) {
            ++finished;
            if (shared.count == 0) {
                ++resets;
                EXPECT_EQ(lastCount, 2);
            } else {
                EXPECT_EQ(shared.count, lastCount + 1);
            }
            lastCount = shared.count;
        }
        EXPECT_LT(shared.count, 3);
        fight.h.time += kDt;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Idle_Celebrate_01");
    EXPECT_NE(log.find("[melee] h1 celebrates (Idle_Celebrate_01)\n"), std::string::npos) << log;
    // Needs at least six finished celebrations and two wraps, with h1 left Active and still along
    // x.
    EXPECT_GE(finished, 6);
    EXPECT_GE(resets, 2);
    EXPECT_EQ(fight.hunter->state, HunterState::Active);
    EXPECT_EQ(fight.hunter->velocity.x, 0.0f);

    // Dirties both fields so the reset is seen to clear them.
    shared.clip = 2;
    shared.count = 2;
    Game::resetHunterSharedState();
    EXPECT_EQ(shared.clip, 0);
    EXPECT_EQ(shared.count, 0);
}

// With the player 200 m away, both hunters start off alert and are made enemies through their
// leaders, each with its entity record marked added and both in the crowd. h1 must first log going
// for h2 at 4 m and land its first blow within 1.6 m. That blow turns h2 on h1, and both lose
// health.
TEST(HunterMelee, HuntersOfEnemyLeadersFightEachOther) {
    Fight fight(26, {0.0f, 0.0f, 200.0f}); // the player far out of sight
    Hunter& h1 = *fight.hunter;
    h1.alertMode = AlertMode::NotOnAlert;
    h1.alertLevel = -1;
    auto h2 = fight.add("h2", {4.0f, 0.0f, 0.0f}, 0.0f, 26);
    h2->alertMode = AlertMode::NotOnAlert;
    h2->alertLevel = -1;
    fight.h.director.addLeaderEnemy("h1", "h2");
    fight.h.director.entityRecord("h1").added = true;
    fight.h.director.entityRecord("h2").added = true;
    fight.h.crowd = {&h1, h2.get()};
    fight.h.aiLog = true;
    testing::internal::CaptureStderr();
    float firstHit = -1.0f;
    float distanceAtHit = 0.0f;
    while (fight.h.time < 8.0f) {
        const Game::HunterWorld world = fight.h.world();
        // Read before both hunters update, so the first drop marks the frame of the first hit on
        // h2.
        const float before = h2->health;
        h1.update(kDt, world);
        h2->update(kDt, world);
        if (firstHit < 0.0f && h2->health < before) {
            firstHit = fight.h.time;
            distanceAtHit = std::hypot(h1.position.x - h2->position.x, h1.position.z - h2->position.z);
        }
        fight.h.time += kDt;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("[foe] h1 goes for h2 (4 m)\n", 0), 0u) << log;
    EXPECT_EQ(h1.foe, h2.get());
    EXPECT_EQ(h2->foe, &h1) << "the blow turns h2 on h1";
    ASSERT_GT(firstHit, 0.0f);
    EXPECT_LE(distanceAtHit, 1.1f + 0.5f);
    EXPECT_LT(h2->health, 100.0f);
    EXPECT_LT(h1.health, 100.0f) << "h2 fights back";
}

// Calls startSwing at a hunter target, then updateSwing until the swing ends. At 1.6 m the blow
// takes 7.5 of 100 health; at 1.62 m it misses. Either way the target is cleared and
// attackCooldown equals swingPause.
TEST(HunterMelee, BlowOnAHunterLandsWithinReachAndBodyRadius) {
    for (float gap : {1.6f, 1.62f}) {
        Fight fight(26, {0.0f, 0.0f, 200.0f});
        auto target = fight.add("h2", {0.0f, 0.0f, -gap}, 0.0f, 26);
        Hunter& h1 = *fight.hunter;
        h1.meleeTarget = target.get();
        h1.startSwing(fight.h.world());
        EXPECT_EQ(h1.state, HunterState::Attacking);
        while (h1.state == HunterState::Attacking && fight.h.time < 2.0f) {
            h1.updateSwing(kDt, fight.h.world());
            fight.h.time += kDt;
        }
        EXPECT_EQ(target->health, gap <= 1.6f ? 92.5f : 100.0f) << gap;
        EXPECT_EQ(h1.meleeTarget, nullptr);
        EXPECT_EQ(h1.attackCooldown, h1.swingPause);
    }
}

// A hidden, unlit player 30 m off in x and z still draws one swing at the last known
// targetPosition, 1 m ahead. The log gives the gap from there to the player: hypot(30, 31) =
// 43.1393 m. No hit lands.
TEST(HunterMelee, SwingsBlindAtAPlayerHiddenInASafeZone) {
    Fight fight(26, {30.0f, 0.0f, 30.0f});
    fight.h.player.inSafeZone = 1;
    fight.h.player.light = 0.0f;
    fight.hunter->targetPosition = {0.0f, 0.0f, -1.0f};
    fight.h.aiLog = true;
    testing::internal::CaptureStderr();
    fight.runUntil(1.0f);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fight.startsOf("Fist_Stance_Fire_Quick1").size(), 1u);
    EXPECT_NE(log.find("[melee] h1 swings blind at where he was (43.1393 m off him)\n"), std::string::npos)
        << log;
    EXPECT_TRUE(fight.h.meleeHits.empty()) << "nobody is there";
}

TEST(HunterMelee, BlockAgainstAWindUp) {
    // Profile 28 only blocks; the player winds up facing the hunter within his reach + 0.5.
    Fight fight(28);
    fight.h.player.facing = 3.14159265f; // facing +z, toward the hunter
    fight.h.player.attackActive = 1;
    fight.h.player.attackTime = 0.0f;
    fight.h.player.currentHitTime = 0.4f;
    fight.h.player.hardHitTime = 0.8f;
    fight.h.player.quickReach = 1.0f;
    fight.hunter->quickReadyTime = 100.0f; // with quick blows at hand the adaptation zeroes the block
    // One frame enters meleeMode 4, sets blocking and starts the block layer looping once, with no
    // stop.
    fight.frame();
    EXPECT_EQ(fight.hunter->meleeMode, 4);
    EXPECT_TRUE(fight.hunter->blocking);
    const auto& calls = fight.body().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "layer Fist_Block_T loop"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "layer stop"), 0);
    // After the wind-up ends, by about 2 s the block is dropped, the mode returns to 0 and the
    // layer is stopped exactly once.
    fight.h.player.attackActive = 0;
    fight.runUntil(2.0f + 2 * kDt);
    EXPECT_FALSE(fight.hunter->blocking);
    EXPECT_EQ(fight.hunter->meleeMode, 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "layer stop"), 1);
}

} // namespace
