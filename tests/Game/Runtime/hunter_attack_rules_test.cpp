/*
 * Tests the hunter attack rules as plain functions, with no level involved. resolveMeleeBlow turns
 * a player snapshot, a health value, an invulnerability flag and a MeleeBlow into an outcome that
 * says whether the blow landed, whether it was blocked, the block reaction, the new health, the
 * damage clip, the knock-down and the push. hunterShotTarget picks the point a shot aims at, with
 * a random scatter for misses. The player helper fixes the two block damage factors so the table's
 * health numbers can be traced.
 */
#include "Game/Runtime/hunter_attack_rules.h"

#include <gtest/gtest.h>

namespace {

// The player stands at the origin facing -Z; "front" is z < 0.
Game::PlayerSnapshot player(bool blocking, bool knockedDown = false) {
    Game::PlayerSnapshot snapshot;
    snapshot.blocking = blocking;
    // A blocked quick blow scales its damage by blockDamage1 and a blocked hard blow by
    // blockDamage2. So 10 damage becomes 5 (health 95) or 2.5 (health 97.5).
    snapshot.blockDamage1 = 0.5f;
    snapshot.blockDamage2 = 0.25f;
    snapshot.knockedDown = knockedDown;
    return snapshot;
}

TEST(HunterAttackRules, MeleeBlowTable) {
    struct Case {
        const char* what;
        bool blocking;
        bool knockedDown;
        bool invulnerable;
        Game::MeleeBlow blow;
        bool blocked;
        int reaction;
        float health;
        const char* clip;
        bool knockDown;
    };
    // Each blow lists its damage, where it comes from, whether it is hard, a name and a level.
    // Blocking only works from the front; from behind the Bkw clip plays, and side-on falls
    // through to the ordinary clip. An unblocked blow takes the full 10. Levels 0 and 7 show as 1
    // and 3 in clip names, while 2 stays 2. A hard unblocked blow knocks the player down unless he
    // is already down or the blow kills him; an invulnerable player is still knocked down but
    // keeps 100 health. An Obstruct blow plays its own clip even from behind.
    const Case cases[] = {
        {"quick front on a blocker",
         true,
         false,
         false,
         {10, {0, 0, -1}, false, "Punch", 2},
         true,
         1,
         95,
         "",
         false},
        {"hard front on a blocker",
         true,
         false,
         false,
         {10, {0, 0, -1}, true, "Punch", 2},
         true,
         2,
         97.5f,
         "",
         false},
        {"behind a blocker",
         true,
         false,
         false,
         {10, {0, 0, 1}, false, "Punch", 2},
         false,
         0,
         90,
         "Damage_Melee_Bkw_Punch",
         false},
        {"side-on to a blocker",
         true,
         false,
         false,
         {10, {1, 0, 0}, false, "Punch", 2},
         false,
         0,
         90,
         "Damage_Melee_Quick2_Punch",
         false},
        {"level 0",
         false,
         false,
         false,
         {10, {0, 0, -1}, false, "Jab", 0},
         false,
         0,
         90,
         "Damage_Melee_Quick1_Jab",
         false},
        {"level 7, hard",
         false,
         false,
         false,
         {10, {0, 0, -1}, true, "Swing", 7},
         false,
         0,
         90,
         "Damage_Melee_Hard3_Swing",
         true},
        {"hard on a knocked-down player",
         false,
         true,
         false,
         {10, {0, 0, -1}, true, "Swing", 2},
         false,
         0,
         90,
         "Damage_Melee_Hard2_Swing",
         false},
        {"hard that kills",
         false,
         false,
         false,
         {150, {0, 0, -1}, true, "Swing", 2},
         false,
         0,
         0,
         "Damage_Melee_Hard2_Swing",
         false},
        {"invulnerable",
         false,
         false,
         true,
         {10, {0, 0, -1}, true, "Swing", 2},
         false,
         0,
         100,
         "Damage_Melee_Hard2_Swing",
         true},
        {"invulnerable blocker",
         true,
         false,
         true,
         {10, {0, 0, -1}, false, "Swing", 2},
         true,
         1,
         100,
         "",
         false},
        {"obstruct",
         false,
         false,
         false,
         {5, {0, 0, 1}, false, "Obstruct", 1},
         false,
         0,
         95,
         "Damage_Obstruct_Hit",
         false},
    };
    for (const Case& c : cases) {
        const Game::MeleeBlowOutcome out =
            Game::resolveMeleeBlow(player(c.blocking, c.knockedDown), 100.0f, c.invulnerable, c.blow);
        // The player is alive in every case, so each blow lands.
        EXPECT_TRUE(out.landed) << c.what;
        EXPECT_EQ(out.blocked, c.blocked) << c.what;
        EXPECT_EQ(out.blockReaction, c.reaction) << c.what;
        EXPECT_FLOAT_EQ(out.health, c.health) << c.what;
        EXPECT_EQ(out.damageClip, c.clip) << c.what;
        EXPECT_EQ(out.knockDown, c.knockDown) << c.what;
    }
}

TEST(HunterAttackRules, ObstructPushAndDeadPlayer) {
    Game::PlayerSnapshot p = player(false);
    p.position = {1, 0, 1};
    // The source is at {1,0,3} and the player at {1,0,1}, so the direction is (0,0,−2), normalised
    // to (0,0,−1). That gives a push of 0.6 toward −Z.
    Game::MeleeBlowOutcome out = Game::resolveMeleeBlow(p, 50, false, {5, {1, 0, 3}, false, "Obstruct", 1});
    ASSERT_TRUE(out.push.has_value());
    EXPECT_NEAR(out.push->x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.push->z, -0.6f, 1e-6f);
    // Standing on the player (within 0.001 m horizontally): no push.
    out = Game::resolveMeleeBlow(p, 50, false, {5, {1.0005f, 2, 1}, false, "Obstruct", 1});
    EXPECT_FALSE(out.push.has_value());
    EXPECT_EQ(out.damageClip, "Damage_Obstruct_Hit");
    // A dead player takes no blow at all.
    out = Game::resolveMeleeBlow(p, 0, false, {5, {1, 0, 3}, true, "Swing", 1});
    EXPECT_FALSE(out.landed);
    EXPECT_EQ(out.health, 0.0f);
    EXPECT_TRUE(out.damageClip.empty());
}

TEST(HunterAttackRules, ShotTargetScatterForMisses) {
    Game::PlayerSnapshot p = player(false);
    p.position = {2, 0, 3};
    // A fixed seed keeps the scatter run repeatable.
    std::mt19937 rng(5);
    // A hit aims at the player's position lifted to 1.2 m standing or 0.7 m crouched.
    EXPECT_EQ(Game::hunterShotTarget(p, true, rng), (Math::Vector3{2, 1.2f, 3}));
    p.crouched = 1;
    EXPECT_EQ(Game::hunterShotTarget(p, true, rng), (Math::Vector3{2, 0.7f, 3}));
    p.crouched = 0;
    float extreme[3] = {0, 0, 0};
    // Over 2000 misses, every offset around the standing target stays within ±0.6, ±0.3 and ±0.6.
    // The largest offsets must come close to those limits, showing the scatter spans the range.
    for (int i = 0; i < 2000; ++i) {
        const Math::Vector3 t = Game::hunterShotTarget(p, false, rng);
        const float offsets[3] = {t.x - 2, t.y - 1.2f, t.z - 3};
        const float limits[3] = {0.6f, 0.3f, 0.6f};
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(std::fabs(offsets[k]), limits[k] + 1e-6f);
            extreme[k] = std::max(extreme[k], std::fabs(offsets[k]));
        }
    }
    EXPECT_GT(extreme[0], 0.55f);
    EXPECT_GT(extreme[1], 0.27f);
    EXPECT_GT(extreme[2], 0.55f);
}

} // namespace
