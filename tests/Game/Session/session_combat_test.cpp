/*
 * Tests the game session's combat, melee and firearm updates on the test level. CombatRig loads a
 * TestLevelSession with extra player clips and places the player at a fixed spot. Each test sets
 * session and level fields directly, calls updateCombat, updateMelee or updateFirearm, and then
 * checks clip names, timers, health, queued sounds or lines written to std::cerr. FirearmRig adds
 * a held pistol with chosen ammo and counts the action timer down itself before each
 * updateFirearm. One rig serves a whole table of cases, so each case first resets the state it
 * reads, because earlier cases leave their results behind.
 */
#include "Game/AI/hunter.h"
#include "Game/Objects/damageable_props.h"
#include "Game/Session/game_session.h"
#include "Renderer/mesh.h"
#include "tests/support/log_text.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

using TestSupport::RigClip;
using TestSupport::TestLevelSession;

namespace {

// A 30 fps step. Timing checks below allow one frame of slack, since a hit can only be seen on the
// frame that crosses its time.
constexpr float kFrame = 1.0f / 30.0f;

// Collects what the code under test writes to std::cerr while it lives.
struct CerrLines {
    std::ostringstream text;
    // The initializer uses `text`, which is declared above it and so is built first. It swaps
    // std::cerr onto the buffer and keeps the old buffer so the destructor can put it back.
    std::streambuf* old = std::cerr.rdbuf(text.rdbuf());
    ~CerrLines() { std::cerr.rdbuf(old); }
    std::string str() const { return text.str(); }
};

using TestSupport::countOf;

// A session on the test level whose player has the clips the case needs beside "Stand"; the player
// stands at the origin facing -z with full health.
struct CombatRig {
    TestLevelSession t;
    Game::GameSession* s = nullptr;
    Game::LevelRuntime* level = nullptr;

    // The clips go into t.clips before load(), so the loaded player owns them beside "Stand". The
    // player centre is placed bodyCentreHeight above the origin, which puts feet() at the origin.
    explicit CombatRig(const std::vector<RigClip>& clips) {
        t.clips.insert(t.clips.end(), clips.begin(), clips.end());
        t.load();
        s = t.session.get();
        level = s->runtime.get();
        s->motion.place({0.0f, s->collision.bodyCentreHeight, 0.0f}, 0.0f, 0.0f);
        s->motion.velocity = {};
        s->grounded = true;
        level->playerHealth = 100.0f;
    }
    Math::Vector3 feet() const {
        return s->motion.position - Math::Vector3{0, s->collision.bodyCentreHeight, 0};
    }
    // Offsets are relative to the player's feet. `loaded` chooses a LoadedBody instead of no body.
    Game::Hunter& hunter(const std::string& name, const Math::Vector3& offset, bool loaded = false) {
        return TestSupport::addFakeHunter(*level, name, feet() + offset, 0.0f,
                                          loaded ? std::make_unique<TestSupport::LoadedBody>() : nullptr);
    }
    // A crate-like prop of 1000 hit points that the player's blows reach, `ahead` metres in front.
    Game::DamageableProp& propAhead(float ahead) {
        // Health and hitPoints both start at 1000, so a test detects a hit as soon as health drops
        // below 1000.
        Game::DamageableProp prop;
        prop.position = feet() + Math::Vector3{0.0f, 0.0f, -ahead};
        prop.hitPoints = prop.health = 1000.0f;
        level->damageableProps.push_back(prop);
        return level->damageableProps.back();
    }
    void combat(float dt) {
        // A default-constructed input, for tests that only need the session to advance.
        Game::PlayerInput input;
        s->updateCombat(dt, input);
    }
    // Sets the pending blow that the next updateCombat consumes: the clip name stored for it and
    // the point the blow comes from.
    void blow(const std::string& storedClip, const Math::Vector3& from) {
        level->damageClip = storedClip;
        level->meleeHitSource.set(from);
    }
};

TEST(SessionCombat, HunterBlowPlaysItsDamageClipAndPushesBack) {
    // The stored clip falls back to what the player has. Bkw_Blade becomes Bkw_Fist. Hard2_Blade
    // has no Fist variant, so it becomes Quick1_Fist. An empty name also plays Quick1_Fist.
    CombatRig r({{"Damage_Melee_Quick1_Fist", 1.0f, 0.9f},
                 {"Damage_Melee_Bkw_Fist", 0.8f, 0.5f},
                 {"Damage_Obstruct_Hit", 0.5f, 0.3f}});
    const struct {
        const char* stored;
        float distance; // of the blow in front of the player
        const char* played;
        float duration;
        bool pushed;
    } cases[] = {
        {"", 1.0f, "Damage_Melee_Quick1_Fist", 1.0f, true},
        {"Damage_Melee_Bkw_Blade", 1.0f, "Damage_Melee_Bkw_Fist", 0.8f, true},
        {"Damage_Melee_Hard2_Blade", 1.0f, "Damage_Melee_Quick1_Fist", 1.0f, true},
        {"Damage_Obstruct_Hit", 1.0f, "Damage_Obstruct_Hit", 0.5f, false},
        {"", 0.0005f, "Damage_Melee_Quick1_Fist", 1.0f, false},
    };
    for (const auto& c : cases) {
        // Each case restarts from "Stand" with a free action timer, so the previous case's damage
        // clip cannot carry over.
        r.s->player.playAnimation("Stand", true, 1.0f);
        r.s->actionTimer = 0.0f;
        r.s->actions.attack.press();
        // Press and release leave a pending tap. The check below proves the blow clears it.
        r.s->actions.attack.release(); // a tap, waiting for its attack
        r.blow(c.stored, r.feet() + Math::Vector3{0.0f, 0.0f, -c.distance});
        r.combat(0.0f);
        EXPECT_EQ(r.s->player.currentClipName(), c.played) << c.stored;
        EXPECT_FLOAT_EQ(r.s->actionTimer, 0.6f * c.duration) << c.stored;
        EXPECT_EQ(r.s->combat.pushRemaining > 0.0f, c.pushed) << c.stored << " " << c.distance;
        EXPECT_FALSE(r.s->actions.attack.tapped) << "every blow resets the attack button";
    }
}

TEST(SessionCombat, PushBackTotalsTheClipsRootTravelAndANewBlowRestartsIt) {
    CombatRig r({{"Damage_Melee_Quick1_Fist", 1.0f, 0.9f}});
    // The push must add up to the clip's root travel, so the test reads that distance from the
    // clip itself.
    const float travel = r.s->player.clipRootDistance("Damage_Melee_Quick1_Fist");
    ASSERT_GT(travel, 0.0f);
    const Math::Vector3 start = r.s->motion.position;
    r.blow("", r.feet() + Math::Vector3{0.0f, 0.0f, -1.0f}); // in front: pushed back along +z
    // 40 frames is about 1.33 s, longer than the 1.0 s clip, so the whole push has run and
    // pushRemaining is back to 0.
    for (int i = 0; i < 40; ++i)
        r.combat(kFrame);
    EXPECT_NEAR(r.s->motion.position.z - start.z, travel, 1e-4f);
    EXPECT_NEAR(r.s->motion.position.x, start.x, 1e-6f);
    EXPECT_EQ(r.s->combat.pushRemaining, 0.0f);

    // Halfway through a push from the side, a blow from the front replaces it: full travel again.
    const Math::Vector3 second = r.s->motion.position;
    // A blow from +x pushes toward -x. After 15 of the clip's 30 frames, half the travel is
    // covered, so travel × 15/30.
    r.blow("", r.feet() + Math::Vector3{1.0f, 0.0f, 0.0f});
    for (int i = 0; i < 15; ++i)
        r.combat(kFrame);
    const Math::Vector3 half = r.s->motion.position;
    EXPECT_NEAR(second.x - half.x, travel * 15.0f / 30.0f, 1e-4f);
    r.blow("", r.feet() + Math::Vector3{0.0f, 0.0f, -1.0f});
    r.combat(0.0f);
    // The new blow restarts the push at its full 1.0 instead of adding to the half that remains.
    // The next 40 frames then move along +z only.
    EXPECT_FLOAT_EQ(r.s->combat.pushRemaining, 1.0f);
    for (int i = 0; i < 40; ++i)
        r.combat(kFrame);
    EXPECT_NEAR(r.s->motion.position.z - half.z, travel, 1e-4f);
    EXPECT_NEAR(r.s->motion.position.x, half.x, 1e-4f);
}

TEST(SessionCombat, DeathClipLogMusicAndTheLevelFailedClock) {
    // Clip choice is checked in this order: a deadly fall plays Fall_Land_Die_Upright; otherwise a
    // non-zero knock-down state plays Die_Lying_Fwd or Die_Lying_Bkw by lyingForward; otherwise
    // Die_Bkw.
    CombatRig r({{"Fall_Land_Die_Upright", 1.0f},
                 {"Die_Lying_Fwd", 1.0f},
                 {"Die_Lying_Bkw", 1.0f},
                 {"Die_Bkw", 1.0f}});
    const struct {
        bool deadlyFall;
        int32_t lying;
        bool forward;
        const char* clip;
    } cases[] = {
        {true, 3, true, "Fall_Land_Die_Upright"},
        {false, 3, true, "Die_Lying_Fwd"},
        {false, 1, false, "Die_Lying_Bkw"},
        {false, 0, false, "Die_Bkw"},
    };
    for (const auto& c : cases) {
        // deathTimer -1 means no death has been counted yet. Without this reset the second case
        // would start with the first case's clock already running.
        r.s->deathTimer = -1.0f;
        r.s->levelFailed = false;
        r.s->musicStarted = true;
        r.s->music.finished = false;
        r.s->combat.deadlyFall = c.deadlyFall;
        r.s->actions.knockDownState = c.lying;
        r.s->combat.lyingForward = c.forward;
        r.s->combat.knockDownWeapon = "Fist";
        r.level->playerHealth = 0.0f;
        // Captures only this case's log, so the count of one proves the death line is written once
        // over all 39 frames.
        CerrLines log;
        Game::PlayerInput input;
        int frames = 0;
        // 39 frames of 0.1 s make 3.9 s, so the level has not failed yet. Two more frames make 4.1
        // s, and it has.
        for (; frames < 39; ++frames) {
            // The input is refilled every frame. The zero checks below therefore show that the
            // dead player's input is cleared on the last frame too, not only on the first.
            input = {0.5f, 1.0f, 3.0f, 2.0f, 1, 1, 1, 2.0f};
            r.s->updateCombat(0.1f, input);
        }
        EXPECT_EQ(r.s->player.currentClipName(), c.clip);
        EXPECT_EQ(countOf(log.str(), "session: the player died\n"), 1u) << c.clip;
        EXPECT_TRUE(r.s->music.finished);
        EXPECT_EQ(r.s->actions.knockDownState, 0);
        // Death also clears the knock-down state, lyingForward and the knock-down weapon, so a
        // later life starts upright.
        EXPECT_FALSE(r.s->combat.lyingForward);
        EXPECT_TRUE(r.s->combat.knockDownWeapon.empty());
        EXPECT_EQ(input.moveForward, 0.0f);
        EXPECT_EQ(input.lookX, 0.0f);
        EXPECT_EQ(input.jump, 0);
        EXPECT_EQ(input.speedCap, 0.0f);
        EXPECT_FALSE(r.s->levelFailed) << "3.9 s after death";
        r.s->updateCombat(0.1f, input);
        r.s->updateCombat(0.1f, input);
        EXPECT_TRUE(r.s->levelFailed) << "4.1 s after death";
    }
    // The scripts' mark fails the level at once while the player lives.
    r.s->levelFailed = false;
    r.s->deathTimer = -1.0f;
    // Here the player is alive, and the level's own levelFailed mark fails the session on the next
    // frame without the 4 s wait.
    r.level->playerHealth = 50.0f;
    r.level->levelFailed = true;
    r.combat(kFrame);
    EXPECT_TRUE(r.s->levelFailed);
}

TEST(SessionCombat, MeleeTapAndHoldSwingAndLandTheirBlows) {
    CombatRig r({{"Fist_Stance_Fire_Quick1", 0.7f}, {"Fist_Stance_Fire_Hard1", 0.9f}});
    // The prop is 0.8 m in front, where both fist swings reach it.
    Game::DamageableProp& prop = r.propAhead(0.8f);
    const Game::MeleeWeapon fists = r.s->heldMeleeWeapon();
    const struct {
        bool hold;
        const char* clip;
        float hitTime;
        float damage;
    } cases[] = {
        {false, "Fist_Stance_Fire_Quick1", fists.quick.delay, fists.quick.damage},
        {true, "Fist_Stance_Fire_Hard1", fists.hard.delay, fists.hard.damage},
    };
    // The hit times in the cases come from the held fists' data. These asserts pin those values so
    // that the timing tolerances below mean something.
    ASSERT_FLOAT_EQ(fists.quick.delay, 0.4f);
    ASSERT_FLOAT_EQ(fists.hard.delay, 0.567f);
    for (const auto& c : cases) {
        r.s->actions.attack.reset();
        r.s->actionTimer = 0.0f;
        r.s->player.playAnimation("Stand", true, 1.0f);
        prop.health = 1000.0f;
        // Drains old sound requests, so the next drain holds only what this swing queued.
        r.level->takeSoundRequests();
        r.s->actions.attack.press();
        // A tap plays the quick swing; a held button plays the hard swing.
        if (!c.hold)
            r.s->actions.attack.release();
        float started = -1.0f;
        float hit = -1.0f;
        float clock = 0.0f;
        for (int i = 0; i < 60 && hit < 0.0f; ++i) {
            Game::PlayerInput input;
            input.moveForward = 1.0f;
            input.sprint = 1;
            // Forward and sprint input are fed every frame to show the swing clears them from its
            // first frame on.
            r.s->updateCombat(kFrame, input);
            if (r.s->actions.swingStarted) {
                EXPECT_LT(started, 0.0f) << "the swing flag is set for one frame only";
                started = clock;
                EXPECT_EQ(r.s->player.currentClipName(), c.clip);
                bool event = false;
                // The swing queues a sound with eventCode 11, placed 1.2 m above the player's
                // feet.
                for (const Game::QueuedSound& q : r.level->takeSoundRequests())
                    if (q.eventCode == 11) {
                        event = true;
                        EXPECT_EQ(q.weaponKind, 16);
                        EXPECT_EQ(q.value, 0.0f);
                        EXPECT_NEAR(q.position.y, r.feet().y + 1.2f, 1e-5f);
                    }
                EXPECT_TRUE(event);
            }
            if (started >= 0.0f) {
                EXPECT_EQ(input.moveForward, 0.0f) << "no movement while swinging";
                EXPECT_EQ(input.sprint, 0);
            }
            if (prop.health < 1000.0f)
                hit = clock;
            clock += kFrame;
        }
        ASSERT_GE(started, 0.0f) << c.clip;
        // The hit frame lies within one frame of the weapon's delay after the swing started, and
        // no more than half a frame early. For example, with a 0.4 s delay the hit comes between
        // 0.4 s and 0.433 s.
        EXPECT_NEAR(hit - started, c.hitTime, kFrame) << c.clip;
        EXPECT_GE(hit - started + kFrame * 0.5f, c.hitTime) << c.clip;
        EXPECT_FLOAT_EQ(prop.health, 1000.0f - c.damage) << c.clip;
    }
    // In the air a tap starts nothing.
    r.s->actions.attack.reset();
    // With grounded false, a tap starts no swing over five frames.
    r.s->grounded = false;
    r.s->actions.attack.press();
    r.s->actions.attack.release();
    for (int i = 0; i < 5; ++i) {
        r.combat(kFrame);
        EXPECT_FALSE(r.s->actions.swingStarted);
    }
}

TEST(SessionMelee, GunshotFlinchFollowsThePinnedDraw) {
    CombatRig r({{"Firearm_Damage_Fwd_Left_01_T", 0.5f},
                 {"Firearm_Damage_Fwd_Right_02_T", 0.1f},
                 {"Firearm_Damage_T", 0.6f}});
    // Four candidate clips. The rig gives the player only Left_01 and Right_02, so two of the
    // draws must fall back.
    const char* const names[] = {"Firearm_Damage_Fwd_Left_01_T", "Firearm_Damage_Fwd_Right_01_T",
                                 "Firearm_Damage_Fwd_Left_02_T", "Firearm_Damage_Fwd_Right_02_T"};
    // Mirrors the session's kill generator from the same seed. This only stays in step if each
    // flinch takes exactly one draw.
    std::mt19937 draws(Game::GameSession::kKillSeed);
    for (int shot = 0; shot < 6; ++shot) {
        // The top two bits of a 32-bit draw pick an index from 0 to 3.
        const std::string drawn = names[draws() >> 30];
        const bool has = r.s->player.clipDuration(drawn) > 0.0f;
        const std::string expected = has ? drawn : "Firearm_Damage_T";
        r.s->player.stopLayerAnimation();
        // A reaction time of 0 frees the layer, so each shot is allowed to flinch.
        r.s->combat.reactionTime = 0.0f;
        r.level->shotAtPlayer.set(r.feet());
        // The flinch plays on the animation layer, and updateMelee returns false, so it does not
        // take over the player.
        EXPECT_FALSE(r.s->updateMelee(0.0f));
        EXPECT_EQ(r.s->player.layerClipName(), expected) << shot;
        // reactionTime is the clip length with a floor of 0.15 s. Right_02 at 0.1 s gives 0.15;
        // Firearm_Damage_T gives 0.6.
        EXPECT_FLOAT_EQ(r.s->combat.reactionTime, std::max(0.15f, r.s->player.clipDuration(expected)));
    }
    // A flinch never cuts into a reaction that plays.
    r.s->player.playLayerAnimation("Firearm_Damage_T", false);
    r.s->combat.reactionTime = 0.5f;
    r.level->shotAtPlayer.set(r.feet());
    // Copying the generator and drawing from the copy reads its next value without advancing the
    // session's own generator. An equal value afterwards proves nothing was drawn.
    const uint32_t before = std::mt19937(r.s->killRandom)();
    r.s->updateMelee(0.1f);
    EXPECT_EQ(r.s->player.layerClipName(), "Firearm_Damage_T");
    EXPECT_EQ(std::mt19937(r.s->killRandom)(), before) << "nothing drawn";
}

TEST(SessionMelee, KickAndStompStrikeAtTheirHitTimes) {
    CombatRig r({{"Kick_01", 0.8f}, {"Stomp_01", 0.7f}, {"Fist_Ground_Attack_1", 1.0f}});
    // The delays are pinned so the hitTime column in the cases matches the kick-type data.
    const Game::KickType& kick = r.level->typeData.findKickType("");
    ASSERT_FLOAT_EQ(kick.kickDelay, 0.3f);
    ASSERT_FLOAT_EQ(kick.stompDelay, 0.267f);
    Game::Hunter& lying = r.hunter("lying", {0.0f, 0.0f, -1.5f});
    lying.state = Game::HunterState::Lying;
    const struct {
        bool kick; // else the stomp request of ACTION1
        bool lyingThere;
        float moveTo; // where the lying hunter is at the hit, metres in front
        const char* clip;
        float hitTime;
        bool hurt;
    } cases[] = {
        {true, false, 1.5f, "Kick_01", 0.3f, false},
        {true, true, 1.5f, "Stomp_01", 0.267f, true},
        {true, true, 2.4f, "Stomp_01", 0.267f, false}, // it crawled beyond 2.3 m
        {false, true, 1.5f, "Stomp_01", 0.267f, true}, // the fists never ground-attack
    };
    for (const auto& c : cases) {
        // The hunter is 1.5 m ahead when it should be a target, and 5 m ahead when it should be
        // out of reach. groundOffset lifts it to its own height.
        lying.position = r.feet() + Math::Vector3{0.0f, lying.groundOffset, c.lyingThere ? -1.5f : -5.0f};
        lying.state = Game::HunterState::Lying;
        lying.health = 100.0f;
        r.s->actionTimer = 0.0f;
        r.s->combat.strikeTime = -1.0f;
        (c.kick ? r.s->eventPresses.kickRequested : r.s->eventPresses.stompRequested) = true;
        r.level->takeSoundRequests();
        // updateMelee returns true while a strike holds the player.
        EXPECT_TRUE(r.s->updateMelee(0.0f));
        EXPECT_EQ(r.s->player.currentClipName(), c.clip);
        EXPECT_EQ(r.s->combat.strikeTarget, c.lyingThere ? &lying : nullptr);
        bool swing = false;
        for (const Game::QueuedSound& q : r.level->takeSoundRequests())
            swing = swing || (q.name == "SFX_WEAPON_SWING" && q.priority == (c.kick ? 0.4f : 0.5f));
        EXPECT_TRUE(swing) << c.clip;
        // Moves the hunter after the strike has chosen it. This shows reach is checked again at
        // hit time, not only when the strike starts.
        lying.position.z = r.feet().z - c.moveTo;
        float clock = 0.0f;
        while (!r.s->combat.strikeHitDone && clock < 1.0f) {
            // Clears the action timer each frame, so only the strike's own clock can bring the
            // hit.
            r.s->actionTimer = 0.0f;
            EXPECT_TRUE(r.s->updateMelee(kFrame));
            clock += kFrame;
        }
        EXPECT_NEAR(clock, c.hitTime, kFrame) << c.clip;
        EXPECT_GE(clock + 1e-5f, c.hitTime) << c.clip;
        EXPECT_EQ(lying.health < 100.0f, c.hurt) << c.clip << " " << c.moveTo;
        // Runs the strike to its end. strikeHitType is then expected to be 2 in every case.
        while (r.s->combat.strikeTime >= 0.0f && clock < 2.0f) {
            r.s->updateMelee(kFrame);
            clock += kFrame;
        }
        EXPECT_EQ(r.s->combat.strikeHitType, 2);
    }
}

// A kick or a stomp holds the player for its clip only: once the strike has run its frames (nothing
// else counting the action timer meanwhile), the player may walk and act at once.
TEST(SessionMelee, AStrikeFreesThePlayerWhenItsClipEnds) {
    // The expected lengths are the clip durations: Kick_01 0.8 s and Stomp_01 0.7 s, with 1.5
    // frames of slack.
    CombatRig r({{"Kick_01", 0.8f}, {"Stomp_01", 0.7f}});
    Game::Hunter& lying = r.hunter("lying", {0.0f, 0.0f, -1.5f});
    const struct {
        bool kick; // else the stomp request of ACTION1
        bool lyingThere;
        float length;
    } cases[] = {{true, false, 0.8f}, {true, true, 0.7f}, {false, true, 0.7f}};
    for (const auto& c : cases) {
        lying.position = r.feet() + Math::Vector3{0.0f, lying.groundOffset, c.lyingThere ? -1.5f : -5.0f};
        lying.state = Game::HunterState::Lying;
        lying.health = 100.0f;
        (c.kick ? r.s->eventPresses.kickRequested : r.s->eventPresses.stompRequested) = true;
        // The strike sets a positive action timer at the start. Here only updateMelee runs
        // afterwards, so the check below shows the strike itself zeroes that timer when its clip
        // ends.
        ASSERT_TRUE(r.s->updateMelee(0.0f));
        EXPECT_GT(r.s->actionTimer, 0.0f);
        float clock = 0.0f;
        while (r.s->combat.strikeTime >= 0.0f && clock < 2.0f) {
            r.s->updateMelee(kFrame);
            clock += kFrame;
        }
        EXPECT_NEAR(clock, c.length, 1.5f * kFrame) << c.length;
        EXPECT_EQ(r.s->actionTimer, 0.0f) << c.length;
        Game::PlayerInput input;
        input.moveForward = 1.0f;
        // Once the strike is over, updateCombat leaves the forward input alone.
        r.s->updateCombat(kFrame, input);
        EXPECT_EQ(input.moveForward, 1.0f) << c.length;
    }
}

TEST(SessionMelee, ClipNamesFallBackFromWeaponToFistToTheStem) {
    CombatRig r(
        {{"Fall_Launch_Melee_Bkw_Blade", 1.0f}, {"Fall_Launch_Melee_Fwd_Fist", 1.0f}, {"Getup_Bkw", 1.0f}});
    const struct {
        const char* base;
        bool forward;
        const char* weapon;
        const char* name;
    } cases[] = {
        {"Fall_Launch_Melee_", false, "Blade", "Fall_Launch_Melee_Bkw_Blade"},
        {"Fall_Launch_Melee_", true, "Blade", "Fall_Launch_Melee_Fwd_Fist"},
        {"Getup_", false, "Blade", "Getup_Bkw"},
        {"Getup_", true, "Blade", "Getup_Fwd"}, // none exists: the stem
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.s->meleeClipName(c.base, c.forward, c.weapon), c.name);
}

TEST(SessionMelee, BlockNeedsACombatHunterInFrontAndAQuietAttackButton) {
    CombatRig r({{"Fist_Block_T", 1.0f}});
    Game::Hunter& h = r.hunter("fighter", {0.0f, 0.0f, -2.0f});
    const struct {
        const char* what;
        Math::Vector3 offset;
        Game::AlertMode mode;
        float speed;
        bool blocks;
    } cases[] = {
        {"2 m in front", {0.0f, 0.0f, -2.0f}, Game::AlertMode::Combat, 0.0f, true},
        {"3 m in front", {0.0f, 0.0f, -3.0f}, Game::AlertMode::Combat, 0.0f, false},
        {"chasing", {0.0f, 0.0f, -2.0f}, Game::AlertMode::Chase, 0.0f, false},
        {"behind", {0.0f, 0.0f, 1.0f}, Game::AlertMode::Combat, 0.0f, false},
        {"touching from behind", {0.0f, 0.0f, 0.1f}, Game::AlertMode::Combat, 0.0f, true},
        {"running", {0.0f, 0.0f, -2.0f}, Game::AlertMode::Combat, 2.5f, false},
    };
    for (const auto& c : cases) {
        h.position = r.feet() + c.offset + Math::Vector3{0.0f, h.groundOffset, 0.0f};
        h.alertMode = c.mode;
        r.s->motion.velocity = {0.0f, 0.0f, -c.speed};
        // An attack hold time of 0.5 s is past the 0.4 s that blocking waits for after the last
        // ACTION1 press.
        r.s->attackHoldTime = 0.5f;
        r.s->actions.blocking = false;
        r.s->combat.blockHoldTime = 0.0f;
        // Six frames give the block time to settle. Each of them must return false, because
        // blocking never takes over the player.
        for (int i = 0; i < 6; ++i)
            EXPECT_FALSE(r.s->updateMelee(kFrame)) << "blocking never takes the player";
        EXPECT_EQ(r.s->actions.blocking, c.blocks) << c.what;
        EXPECT_EQ(r.s->player.layerClipName() == "Fist_Block_T", c.blocks) << c.what;
    }
    // Not before 0.4 s after the last ACTION1 press: a press drops the block on the next frame.
    h.position = r.feet() + Math::Vector3{0.0f, h.groundOffset, -2.0f};
    h.alertMode = Game::AlertMode::Combat;
    r.s->motion.velocity = {};
    for (int i = 0; i < 6; ++i)
        r.s->updateMelee(kFrame);
    ASSERT_TRUE(r.s->actions.blocking);
    // Zeroing attackHoldTime reads as a fresh press. The block drops on the next frame, and its
    // layer clip is cleared.
    r.s->attackHoldTime = 0.0f;
    r.s->updateMelee(kFrame);
    EXPECT_FALSE(r.s->actions.blocking);
    EXPECT_EQ(r.s->player.layerClipName(), "");
}

// The player holds the test level's pistol ("Glock") with `loaded` rounds in the clip and `spare` more.
struct FirearmRig : CombatRig {
    explicit FirearmRig(const std::vector<RigClip>& clips, int32_t loaded = 10, int32_t spare = 10)
        : CombatRig(clips) {
        // Gives the test level's pistol, which the firearm data holds under the key "glock". The
        // EXPECT logs whatever weapon is held if it is not a firearm.
        level->giveItem("Pistol_(CT)");
        EXPECT_NE(level->heldFirearm(), nullptr)
            << (level->heldItem ? level->heldItem->weapon : "nothing held");
        setRounds(loaded, spare);
        // Runs one frame with no time, so the pose starts over with the newly held weapon.
        frame(0.0f); // the pose starts over with the newly held weapon
    }
    Game::Firearm& firearm() { return level->typeData.firearms.at("glock"); }
    void setRounds(int32_t loaded, int32_t spare) {
        // A whole clip loaded and the spare rounds in reserve, then rounds fired down to `loaded`.
        level->ammo.setTotal(firearm(), "glock", firearm().clipAmmo + spare);
        // For example, setRounds(0, 10) sets a total of clipAmmo + 10, then fires the whole clip,
        // leaving 10 in reserve. The reload test's log expects exactly that.
        while (level->ammo.loaded("glock") > loaded)
            level->ammo.useRound("glock");
    }
    void frame(float dt, Game::PlayerInput& input) {
        // Counts the action timer down here, clamped at 0, because updateFirearm is called on its
        // own and these tests need that timer to run out as frames pass.
        s->actionTimer = std::max(0.0f, s->actionTimer - dt);
        s->updateFirearm(dt, input);
    }
    void frame(float dt) {
        Game::PlayerInput input;
        frame(dt, input);
    }
};

TEST(SessionFirearm, ZoomStepsAndRate) {
    FirearmRig r({});
    const Game::TypeData& types = r.level->typeData;
    // The zoom factor grows linearly toward zoomLevels[1]. zoomSpeed has a floor of 0.05 s, so a
    // zero speed cannot divide by zero.
    const float rate = (types.zoomLevels[1] - 1.0f) / std::max(types.zoomSpeed, 0.05f);
    const struct {
        int32_t handClass;
        int32_t steps;
        int32_t level;
    } cases[] = {{2, 3, 2}, {2, 1, 1}, {0, 3, 1}, {1, 2, 1}};
    for (const auto& c : cases) {
        r.firearm().handClass = c.handClass;
        // Ending the pose resets the zoom factor to 1, so every case checks the same 0.1 s of
        // growth.
        r.s->endFirearmPose();
        r.s->actions.aimHeld = true;
        r.s->actions.zoomStep = c.steps;
        r.frame(0.1f);
        EXPECT_EQ(r.s->combat.zoomLevel, c.level) << c.handClass << " " << c.steps;
        EXPECT_FLOAT_EQ(r.s->actions.zoomFactor, 1.0f + rate * 0.1f);
        ASSERT_FALSE(r.s->player.meshes.empty());
        EXPECT_FALSE(r.s->player.meshes[0]->visible) << "the zoomed player hides his character";
    }
    r.s->actions.aimHeld = false;
    r.frame(0.1f);
    EXPECT_EQ(r.s->combat.zoomLevel, 0);
}

TEST(SessionFirearm, LockOnLogsOnceAndTheLookSumMovesTheRange) {
    FirearmRig r({});
    // The hunter stands 6 m away: beyond the lower 5 m range and within the upper 8 m.
    r.firearm().lockonTargetRanges = {5.0f, 8.0f};
    Game::Hunter& h = r.hunter("target", {0.0f, 0.0f, -6.0f}, true);
    r.s->actions.aimHeld = true;
    const struct {
        float lookY; // this frame's vertical look
        bool upper;
        bool high; // 6 m is within range only with the upper range
    } steps[] = {
        {0.0f, false, false},   // sum 0
        {-45.0f, true, true},   // 45: above 40
        {20.0f, true, true},    // 25: between, kept
        {70.0f, false, false},  // -45: below -40
        {-30.0f, false, false}, // -15: between, kept
    };
    CerrLines log;
    for (const auto& step : steps) {
        Game::PlayerInput input;
        input.lookY = step.lookY;
        input.lookX = 2.0f;
        r.frame(kFrame, input);
        ASSERT_EQ(r.s->combat.lockOnHunter, &h);
        EXPECT_EQ(r.s->combat.upperRange, step.upper) << step.lookY;
        EXPECT_EQ(r.s->renderState.highAim, step.high) << step.lookY;
        // While locked on, both look axes are cleared, so the camera does not turn.
        EXPECT_EQ(input.lookX, 0.0f);
        EXPECT_EQ(input.lookY, 0.0f);
    }
    // The lock-on line is written once even though the lock holds over five frames.
    EXPECT_EQ(countOf(log.str(), "session: locked on to target\n"), 1u) << log.str();
    EXPECT_EQ(r.s->actions.lockOnTarget, "target");
    r.s->actions.aimHeld = false;
    r.frame(kFrame);
    EXPECT_EQ(r.s->combat.lockOnHunter, nullptr);
    EXPECT_EQ(r.s->renderState.lockOnTarget, nullptr);
}

TEST(SessionFirearm, ReloadsWholeClipsAndRoundByRound) {
    FirearmRig r({{"Glock_Reload_T", 2.0f}});
    CerrLines log;
    // A full clip ignores the key; an empty one reloads by itself.
    r.s->eventPresses.reloadPressed = true;
    // With a full clip, the reload key does nothing.
    r.frame(kFrame);
    EXPECT_FALSE(r.s->actions.reloading);
    r.setRounds(0, 10);
    // With an empty clip, the weapon reloads without a press. The rounds are loaded at once, and
    // firearmBusy equals the 2.0 s reload clip.
    r.frame(kFrame);
    EXPECT_TRUE(r.s->actions.reloading);
    EXPECT_EQ(r.s->player.layerClipName(), "Glock_Reload_T");
    EXPECT_FLOAT_EQ(r.s->actions.firearmBusy, 2.0f);
    EXPECT_EQ(r.level->ammo.loaded("glock"), 10);
    EXPECT_NE(log.str().find("session: reload glock (10 in the clip, 0 spare)\n"), std::string::npos)
        << log.str();

    // Round by round: the loop runs 0.5..1.0 s in the clip; the reserve of 2 ends it mid-way.
    r.s->endFirearmPose();
    // While reloadLoop runs from 0.5 to 1.0 s of the clip, each time the layer reaches 1.0 s, one
    // round is loaded and the layer time jumps back to 0.5 s.
    r.firearm().reloadLoop = {0.5f, 1.0f};
    // 7 rounds in the clip and 2 spare, so two loops empty the reserve and the reload ends at 9.
    r.setRounds(7, 2);
    r.s->eventPresses.reloadPressed = true;
    r.frame(0.0f);
    ASSERT_TRUE(r.s->actions.roundReload);
    r.s->player.setLayerTime(1.0f);
    r.frame(0.0f);
    EXPECT_EQ(r.level->ammo.loaded("glock"), 8);
    EXPECT_FLOAT_EQ(r.s->player.layerTime(), 0.5f);
    r.s->player.setLayerTime(1.0f);
    r.frame(0.0f);
    EXPECT_EQ(r.level->ammo.loaded("glock"), 9);
    EXPECT_FALSE(r.s->actions.roundReload) << "the reserve is empty";
    // The rest of the clip keeps the weapon busy: 2.0 s minus the 1.0 s already played.
    EXPECT_FLOAT_EQ(r.s->actions.firearmBusy, 1.0f) << "the rest of the clip";
    EXPECT_NE(log.str().find("session: reloaded round by round: 9 in the clip, 0 spare\n"),
              std::string::npos);

    // Without a reload clip: 1.5 s, every round at once.
    FirearmRig bare({});
    // With no reload clip, the reload takes 1.5 s and loads all four spare rounds at once, so the
    // loop data is ignored.
    bare.firearm().reloadLoop = {0.5f, 1.0f};
    bare.setRounds(0, 4);
    bare.frame(0.0f);
    EXPECT_FLOAT_EQ(bare.s->actions.firearmBusy, 1.5f);
    EXPECT_EQ(bare.level->ammo.loaded("glock"), 4);
    EXPECT_FALSE(bare.s->actions.roundReload);
}

TEST(SessionFirearm, FireStrikesAStandingHunterInReachElseShoots) {
    FirearmRig r({{"1Handed_Obstruct_Hit", 0.6f}, {"Glock_Fire_T", 0.2f}});
    // The hunter stands 0.8 m ahead, inside the firearm's strike reach.
    Game::Hunter& h = r.hunter("close", {0.0f, 0.0f, -0.8f});
    const struct {
        Game::HunterState state;
        bool strikes;
    } cases[] = {
        {Game::HunterState::Active, true},
        {Game::HunterState::Lying, false},
        {Game::HunterState::BeingExecuted, false},
        {Game::HunterState::Dead, false},
    };
    for (const auto& c : cases) {
        r.s->endFirearmPose();
        r.s->actionTimer = 0.0f;
        // -1 marks no strike running, so a value of 0 or more after the frame means a strike
        // started.
        r.s->combat.obstructTime = -1.0f;
        r.s->player.playAnimation("Stand", true, 1.0f);
        h.state = c.state;
        r.setRounds(5, 0);
        r.level->takeSoundRequests();
        r.s->eventPresses.firePressed = true;
        r.s->actions.firedThisFrame = false;
        r.frame(0.0f);
        EXPECT_EQ(r.s->combat.obstructTime >= 0.0f, c.strikes) << static_cast<int>(c.state);
        EXPECT_EQ(r.s->player.currentClipName() == "1Handed_Obstruct_Hit", c.strikes);
        EXPECT_EQ(r.s->actions.firedThisFrame, !c.strikes);
        EXPECT_EQ(r.level->ammo.loaded("glock"), c.strikes ? 5 : 4);
    }
    // A refused shot (empty clip) blocks the trigger for 0.3 s.
    h.state = Game::HunterState::Dead;
    r.s->endFirearmPose();
    r.setRounds(0, 0);
    r.s->actions.firedThisFrame = false;
    r.s->eventPresses.firePressed = true;
    r.frame(0.0f);
    EXPECT_FALSE(r.s->actions.firedThisFrame);
    // The refused shot does not fire, and it keeps the weapon busy for 0.3 s.
    EXPECT_FLOAT_EQ(r.s->actions.firearmBusy, 0.3f);
}

TEST(SessionFirearm, AnAutomaticWeaponFiresWhileHeld) {
    FirearmRig r({{"Glock_Fire_T", 0.1f}});
    const struct {
        float accumulator;
        int32_t shots;
    } cases[] = {{0.0f, 1}, {0.5f, 3}};
    for (const auto& c : cases) {
        // With the accumulator at 0, the weapon fires once per press. At 0.5 it keeps firing while
        // held, once per 0.1 s fire clip: shots at 0, 0.1 and 0.2 s within the nine frames.
        r.firearm().recoilVertAccumulator = c.accumulator;
        r.s->endFirearmPose();
        r.setRounds(10, 0);
        r.s->eventPresses.firePressed = true;
        r.s->eventPresses.fireHeld = true;
        int32_t shots = 0;
        for (int i = 0; i < 9; ++i) { // 0.3 s at 0.1 s a shot
            // Each step is slightly longer than kFrame, so that float sums such as 3 × kFrame are
            // sure to reach the 0.1 s shot interval.
            r.frame(kFrame + 1e-4f);
            // firedThisFrame stays set until cleared, so the test clears it after counting each
            // frame.
            shots += r.s->actions.firedThisFrame;
            r.s->actions.firedThisFrame = false;
        }
        EXPECT_EQ(shots, c.shots) << c.accumulator;
        r.s->eventPresses.fireHeld = false;
    }
}

} // namespace
