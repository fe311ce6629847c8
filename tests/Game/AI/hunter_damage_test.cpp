/*
 * Checks how a hunter takes damage by calling its hit, kill, execution, grab, posing and movement
 * methods directly, not only through the update. Each case builds a fresh HunterHarness and an
 * aware hunter at the origin. It then reads the hunter's state, health and timers, the clip calls
 * its FakeBody records, the harness's spoken lines and script events, and for some cases the AI
 * log captured from stderr. The last test calls the static Firearm::hitDamage on its own to pin
 * the damage per hit zone.
 */
#include "Game/AI/hit_result.h"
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
using Game::HunterState;
using Game::MeleeHitType;
using TestSupport::FakeBody;
using TestSupport::HunterHarness;

using TestSupport::kDt;
// The source direction of a blow, not a position; kFront puts the blow in front of the hunter,
// where a block can catch it.
const Math::Vector3 kFront{0.0f, 0.0f, -1.0f}; // the hunter at the origin faces -z
const Math::Vector3 kBehind{0.0f, 0.0f, 1.0f};

using TestSupport::called;

// Counts exact matches only, so a line with extra words after it is not counted.
long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

// True if either pain line was spoken at least once, whatever its loudness.
bool saidPain(const std::vector<std::string>& spoken) {
    return count(spoken, "SFX_GENERIC_PAIN_HIGH") + count(spoken, "SFX_GENERIC_PAIN_LOW") > 0;
}

// Runs twice, with and without someone on the spot where it would stand up. A hard fist blow stuns
// it for 1.5 s, and a second one during the stun floors it, so health ends at 100 - 2 × 12.5 = 75.
TEST(HunterDamage, TwoHardBlowsStunThenFloor) {
    for (bool crowded : {false, true}) {
        HunterHarness h;
        auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
        const FakeBody& body = HunterHarness::body(*hunter);
        hunter->takeMeleeHit(12.5f, kFront, h.world(), MeleeHitType::Hard, "Fist");
        EXPECT_EQ(hunter->state, HunterState::Stunned);
        EXPECT_TRUE(called(body, "crossfade Stun_Melee_Bkw"));
        EXPECT_FLOAT_EQ(hunter->stunTimer, 1.5f);
        EXPECT_EQ(h.scriptEvents, std::vector<std::string>{"h1 OnStartStunned"});
        EXPECT_EQ(count(h.spoken, "SFX_GENERIC_PAIN_HIGH"), 1);
        EXPECT_EQ(hunter->alertMode, AlertMode::Combat);

        hunter->takeMeleeHit(12.5f, kFront, h.world(), MeleeHitType::Hard, "Fist");
        EXPECT_EQ(hunter->state, HunterState::Lying);
        EXPECT_TRUE(called(body, "crossfade Fall_Launch_Melee_Bkw"));
        EXPECT_EQ(hunter->health, 75.0f);

        // Someone stands beside it for the first 20 s: it stays down.
        float standing = 0.0f;
        int frames = 0;
        // Gives up after 1200 frames so a hunter that never stands up fails the test instead of
        // hanging it.
        while (hunter->state != HunterState::Active && frames < 30 * 40) {
            Game::HunterWorld world = h.world();
            const float now = float(frames) * kDt;
            // Rebuilt each frame so the lambda sees that frame's time. Only the getting-up check
            // must ask about a 1 m radius, and the spot counts as taken only in the crowded run
            // and only before 20 s.
            world.spotTaken = [&](const Hunter&, const Math::Vector3&, float radius) {
                EXPECT_EQ(radius, 1.0f);
                return crowded && now < 20.0f;
            };
            hunter->update(kDt, world);
            ++frames;
        }
        standing = float(frames) * kDt;
        EXPECT_TRUE(called(body, "crossfade Fall_Land_Melee_Bkw"));
        EXPECT_TRUE(called(body, "crossfade Firearm_Lying_Cycle_Bkw 0.2 loop"));
        EXPECT_TRUE(called(body, "crossfade Getup_Bkw"));
        EXPECT_EQ(h.scriptEvents, (std::vector<std::string>{"h1 OnStartStunned", "h1 OnStopStunned"}));
        if (crowded) {
            // Crowded, it cannot start getting up before 20 s, so the time to stand is at least 20
            // + 1.2 s, less three frames of slack.
            EXPECT_GT(standing, 20.0f + 1.2f - 3 * kDt);
        } else {
            // Uncrowded, the time down is the fixed 0.5, 0.7 and 1.2 s plus the hunter's own
            // koTime, within three frames.
            EXPECT_NEAR(standing, 0.5f + 0.7f + hunter->koTime + 1.2f, 3 * kDt);
        }
        // Getting up leaves the attack cooldown at exactly one swing pause.
        EXPECT_EQ(hunter->attackCooldown, hunter->swingPause);
    }
}

// A front quick blow on a blocking hunter does 2 of its 8 points (health 98), with no pain line
// and no Hurt state. Blows from behind, and kicks, ignore the block and do the full 8. Below 10
// damage the pain line is the low one, and from 10 up the high one.
TEST(HunterDamage, BlockedAndUnblockedBlows) {
    const struct {
        const char* what;
        Math::Vector3 source;
        MeleeHitType type;
        float damage;
        bool blocking;
        float health;
        const char* pain; // null: none
    } cases[] = {
        {"blocked quick", kFront, MeleeHitType::Quick, 8, true, 98, nullptr},
        {"quick from behind", kBehind, MeleeHitType::Quick, 8, true, 92, "SFX_GENERIC_PAIN_LOW"},
        {"kick is not blocked", kFront, MeleeHitType::Kick, 8, true, 92, "SFX_GENERIC_PAIN_LOW"},
        {"damage 10", kFront, MeleeHitType::Quick, 10, false, 90, "SFX_GENERIC_PAIN_HIGH"},
        {"damage 9.99", kFront, MeleeHitType::Quick, 9.99f, false, 90.01f, "SFX_GENERIC_PAIN_LOW"},
    };
    for (const auto& c : cases) {
        HunterHarness h;
        auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
        hunter->blocking = c.blocking;
        hunter->takeMeleeHit(c.damage, c.source, h.world(), c.type, "Fist");
        const FakeBody& body = HunterHarness::body(*hunter);
        EXPECT_FLOAT_EQ(hunter->health, c.health) << c.what;
        EXPECT_EQ(hunter->alertMode, AlertMode::Combat) << c.what;
        // The fist collision sound plays once for every blow, blocked or not.
        EXPECT_EQ(count(h.spoken, "SFX_WEAPON_MELEE_COLLISION_FIST"), 1) << c.what;
        if (c.pain) {
            EXPECT_EQ(count(h.spoken, c.pain), 1) << c.what;
            EXPECT_EQ(hunter->state, HunterState::Hurt) << c.what;
            EXPECT_FALSE(hunter->blocking) << c.what;
        } else {
            EXPECT_FALSE(saidPain(h.spoken)) << c.what;
            EXPECT_TRUE(called(body, "layer Fist_Block_Hit_Quick_T once")) << c.what;
            EXPECT_EQ(hunter->state, HunterState::Active) << c.what;
            EXPECT_TRUE(hunter->blocking) << c.what;
        }
    }
}

TEST(HunterDamage, DeathsRunOnDeathOnce) {
    HunterHarness h;
    auto blow = h.makeAwareHunter("h1", {}, 0.0f);
    // Health 10 and a 10 point blow kill it. The second blow lands on a dead hunter and must not
    // raise OnDeath again.
    blow->health = 10.0f;
    blow->takeMeleeHit(10.0f, kBehind, h.world(), MeleeHitType::Quick, "Fist");
    blow->takeMeleeHit(10.0f, kBehind, h.world(), MeleeHitType::Quick, "Fist");
    EXPECT_EQ(blow->state, HunterState::Dead);
    EXPECT_TRUE(called(HunterHarness::body(*blow), "crossfade Die_Fwd"));
    // A dead hunter's action timer is pushed to 1e9 so it never runs out.
    EXPECT_EQ(blow->actionTimer, 1e9f);
    auto killed = h.makeAwareHunter("h2", {}, 0.0f);
    killed->kill(h.world());
    killed->kill(h.world());
    EXPECT_EQ(h.scriptEvents, (std::vector<std::string>{"h1 OnDeath", "h2 OnDeath"}));
    // Two hunters die, yet only one generic death line may be heard.
    EXPECT_EQ(count(h.spoken, "SFX_GENERIC_DEATH"), 1);

    // Killed by another hunter: its foe, and counted as such.
    auto victim = h.makeAwareHunter("h3", {}, 0.0f);
    auto killer = h.makeAwareHunter("h4", {0.0f, 0.0f, -1.0f}, 0.0f);
    victim->health = 5.0f;
    // 7.5 kick damage against 5 hp kills it. The victim keeps its killer as foe, clears its
    // attacker and drops back to not being on alert.
    killer->hitHunter(*victim, 7.5f, MeleeHitType::Kick, h.world());
    EXPECT_EQ(victim->foe, killer.get());
    EXPECT_TRUE(victim->killedByHunter);
    EXPECT_EQ(victim->attacker, nullptr);
    EXPECT_EQ(victim->alertMode, AlertMode::NotOnAlert);
    EXPECT_TRUE(called(HunterHarness::body(*victim), "crossfade Die_Kick"));
}

// The clip names tie zone 1 to the head, 2 to the torso and 4 to the legs. A 20 point head hit
// only plays a layered flinch and leaves the hunter Active. At 100 damage a torso hit has its own
// death clip, while a leg hit falls back to Die_Bkw.
TEST(HunterDamage, GunshotsByZone) {
    const struct {
        int zone;
        bool left;
        bool front;
        float damage;
        const char* clip;
        HunterState state;
    } cases[] = {
        {2, false, true, 20, "crossfade Firearm_Torso_Damage_Fwd_Right", HunterState::Hurt},
        {2, true, false, 20, "crossfade Firearm_Torso_Damage_Bkw", HunterState::Hurt},
        {4, true, true, 20, "crossfade Firearm_Leg_Damage_Left", HunterState::Hurt},
        {1, false, true, 20, "layer Firearm_Head_Damage_Fwd_T once", HunterState::Active},
        {2, false, true, 100, "crossfade Firearm_Torso_Die_Bkw", HunterState::Dead},
        {4, false, true, 100, "crossfade Die_Bkw", HunterState::Dead}, // no leg death clip
    };
    for (const auto& c : cases) {
        HunterHarness h;
        auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
        Game::HitResult hit;
        hit.zone = c.zone;
        hit.left = c.left;
        hit.fromFront = c.front;
        hunter->takeFirearmHit(c.damage, kFront, hit, h.world());
        EXPECT_EQ(hunter->state, c.state) << c.clip;
        EXPECT_TRUE(called(HunterHarness::body(*hunter), c.clip)) << c.clip;
        EXPECT_EQ(h.spoken.front(), "SFX_WEAPON_BULLET_HIT_PED");
    }
}

TEST(HunterDamage, GunshotOnALyingHunterIsAQuickBlow) {
    HunterHarness h;
    auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
    hunter->knockDown(true, "Fist", h.world());
    // Phase 2 of lying is the one where a gunshot is handled as a quick melee blow: 100 - 20 = 80
    // health, still Lying, and the fist collision sound plus low pain follow the bullet sound.
    hunter->lyingPhase = 2;
    Game::HitResult hit;
    hit.zone = 1;
    hunter->takeFirearmHit(20.0f, kFront, hit, h.world());
    EXPECT_EQ(hunter->health, 80.0f);
    EXPECT_EQ(hunter->state, HunterState::Lying);
    EXPECT_TRUE(called(HunterHarness::body(*hunter), "crossfade Damage_Lying_Bkw"));
    EXPECT_EQ(h.spoken,
              (std::vector<std::string>{"SFX_WEAPON_BULLET_HIT_PED", "SFX_WEAPON_MELEE_COLLISION_FIST",
                                        "SFX_GENERIC_PAIN_LOW"}));
    // Held hunters ignore gunshots.
    hunter->state = HunterState::Held;
    // A Held hunter takes no gunshot damage, so health stays at 80.
    hunter->takeFirearmHit(20.0f, kFront, hit, h.world());
    EXPECT_EQ(hunter->health, 80.0f);
}

TEST(HunterDamage, CallForHelpOnceOnAMeleeHit) {
    for (bool gunshot : {false, true}) {
        HunterHarness h;
        h.aiLog = true;
        auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
        testing::internal::CaptureStderr();
        // Health goes 100 → 65 → 30 → 20. The call for help must come exactly once, at 30 hp, and
        // not again at 20.
        for (float damage : {35.0f, 35.0f, 10.0f}) { // 65, 30 (the threshold), 20 hp
            // Cleared before each hit so the speech cooldown cannot be what stops a second call.
            hunter->speechCooldown = 0.0f;
            if (gunshot)
                hunter->takeFirearmHit(damage, kFront, Game::HitResult{2, 1, kFront, false, true}, h.world());
            else
                hunter->takeMeleeHit(damage, kFront, h.world(), MeleeHitType::Quick, "Fist");
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(hunter->wantsHelp);
        // A gunshot still sets wantsHelp, but only a melee hit makes it shout and log the call.
        EXPECT_EQ(count(h.spoken, "SFX_H1V1_CALLING_FOR_HELP"), gunshot ? 0 : 1);
        EXPECT_EQ(log, gunshot ? "" : "[hide] h1 shouts for help at 30 hp\n");
    }
}

TEST(HunterDamage, ExecutionGrabAndCarriedBody) {
    HunterHarness h;
    auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
    // Finishing an execution that never began does nothing.
    hunter->finishExecution("Die_Bkw", h.world()); // not being executed
    EXPECT_EQ(hunter->state, HunterState::Active);
    hunter->beginExecution({1.0f, 0.0f, 2.0f}, 0.5f, "Execute_A", h.world());
    EXPECT_EQ(hunter->state, HunterState::BeingExecuted);
    EXPECT_FLOAT_EQ(hunter->position.y, hunter->groundOffset);
    hunter->takeMeleeHit(50.0f, kFront, h.world(), MeleeHitType::Quick, "Fist"); // ignored
    EXPECT_EQ(hunter->health, 100.0f);
    // Called twice; the second call must not raise OnDeath again or run any more of the death.
    hunter->finishExecution("Die_Bkw", h.world());
    hunter->finishExecution("Die_Bkw", h.world());
    EXPECT_TRUE(hunter->executedFlag);
    EXPECT_EQ(hunter->state, HunterState::Dead);
    EXPECT_EQ(h.scriptEvents, (std::vector<std::string>{"h1 OnStartExecution", "h1 OnDeath"}));

    auto held = h.makeAwareHunter("h2", {}, 0.0f);
    held->beginGrab("Grab_A", {2.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(held->state, HunterState::Held);
    // 60 damage on a full-health held hunter leaves it alive at 40 and still Held.
    held->takeMeleeHit(60.0f, kFront, h.world(), MeleeHitType::WhileHeld, "Fist");
    EXPECT_EQ(held->state, HunterState::Held);
    held->endGrab();
    EXPECT_EQ(held->state, HunterState::Active);
    held->beginGrab("Grab_A", {2.0f, 0.0f, 0.0f}, 1.0f);
    // The same 60 against the 40 left kills it, even though it is held.
    held->takeMeleeHit(60.0f, kFront, h.world(), MeleeHitType::WhileHeld, "Fist");
    EXPECT_EQ(held->state, HunterState::Dead);
    EXPECT_EQ(h.scriptEvents.back(), "h2 OnDeath");

    auto body = h.makeAwareHunter("h3", {}, 0.0f);
    body->placeBody("Dropped", {3.0f, 0.0f, 0.0f}, 2.0f, false);
    EXPECT_TRUE(body->posed);
    EXPECT_FALSE(body->isAnimForward());
    body->poseAsCarriedBody("Carried", Math::Matrix4::translation({1.0f, 2.0f, 3.0f}), {3.0f, 0.0f, 0.0f},
                            true);
    body->poseAsCarriedBody("Carried", Math::Matrix4::translation({1.0f, 2.0f, 3.0f}), {3.0f, 0.0f, 0.0f},
                            true);
    // Posing the same carried clip twice crossfades it only once.
    EXPECT_EQ(count(HunterHarness::body(*body).calls, "crossfade Carried 0.1 loop 1"), 1);
    EXPECT_TRUE(body->posedOwnTransform);
}

// Walking off the ledge at x = 12 onto a floor `drop` m lower.
TEST(HunterDamage, Falls) {
    // The landing value logged is 0.0245 below the drop in each case. Landing from 7.9755 is
    // survived and from 8.0755 is fatal, so the lethal height lies between them.
    const struct {
        float drop;
        const char* logged;
        bool dies;
    } cases[] = {
        {7.9f, "[ai] h1 lands 7.8755", false},
        {8.0f, "[ai] h1 lands 7.9755", false},
        {8.1f, "[ai] h1 lands 8.0755", true},
    };
    for (const auto& c : cases) {
        HunterHarness h;
        h.collision.ledgeDrop = c.drop;
        auto hunter = h.makeAwareHunter("h1", {11.0f, 0.0f, 0.0f}, -std::numbers::pi_v<float> / 2);
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 200; ++frame) {
            // Walks the hunter by hand toward x = 20 until it starts falling or passes x = 13.
            // After that the real update handles the fall, the landing and the getting up.
            if (hunter->fallPhase == 0 && hunter->position.x < 13.0f) {
                hunter->moveToward({20.0f, 0.0f, 0.0f}, hunter->walkSpeed(), 0.35f, kDt);
                hunter->move(kDt, h.world());
            } else {
                hunter->update(kDt, h.world());
            }
        }
        const std::string log = testing::internal::GetCapturedStderr();
        const size_t at = log.find("[ai] h1 lands ");
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.compare(at, std::string(c.logged).size(), c.logged), 0) << log;
        EXPECT_EQ(log.find(", dead") != std::string::npos, c.dies) << log;
        // Every case must have finished falling within the 200 frames.
        EXPECT_EQ(hunter->fallPhase, 0);
        EXPECT_EQ(hunter->state, c.dies ? HunterState::Dead : HunterState::Active);
        EXPECT_EQ(called(HunterHarness::body(*hunter), "crossfade Fall_Land_Die_Upright"), c.dies);
        EXPECT_EQ(called(HunterHarness::body(*hunter), "crossfade Getup_Upright"), !c.dies);
        EXPECT_EQ(count(h.scriptEvents, "h1 OnDeath"), c.dies ? 1 : 0);
    }
}

TEST(HunterDamage, FirearmHitDamage) {
    // One gun is shared by all cases, and each case overwrites its numHeadShots.
    Game::Firearm gun; // 14.5 damage, three head shots, legs half
    const struct {
        int zone;
        float hitPoints;
        bool hardHead;
        int headShots;
        float expected;
    } cases[] = {
        {1, 100, false, 3, 100.0f / 3 + 0.001f},
        {1, 100, true, 3, 14.5f},
        {1, 100, false, 0, 14.5f},
        {2, 100, false, 3, 14.5f},
        {3, 100, false, 3, 14.5f},
        {4, 100, false, 3, 7.25f},
        {0, 100, false, 3, 0.0f},
        {5, 100, false, 3, 0.0f},
    };
    for (const auto& c : cases) {
        gun.numHeadShots = c.headShots;
        EXPECT_FLOAT_EQ(Game::Firearm::hitDamage(gun, c.zone, c.hitPoints, c.hardHead), c.expected) << c.zone;
    }
}

} // namespace
