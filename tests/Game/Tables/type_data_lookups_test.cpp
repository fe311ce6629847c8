/*
 * Checks TypeData's lookup helpers and static naming functions. Name lookups match regardless of
 * case and fall back in fixed ways. Kick types fall back to the kick_fists record or a constant
 * kick, and melee weapons to the built-in fists. Sounds and hunters fall back to default values,
 * while firearms and throw damages give null. The static helpers derive clip names from a
 * firearm's hand class, a hit probability from range, and voice names from a hunter group and
 * number.
 */
#include "tuning_pack.h"

using namespace TuningPack;
using Game::TypeData;

TEST(TypeDataLookups, Weapons) {
    const TypeData data = load({{kWeapons,
                                 {{"kick_fists", {{"CLASS", "WC_MELEE_KICK"}, {"COMBAT_DELAYS", "0.5"}}},
                                  {"kick_boot", {{"CLASS", "WC_MELEE_KICK"}, {"COMBAT_DELAYS", "0.1"}}},
                                  {"Glock", {{"CLASS", "WC_AMMO"}}},
                                  {"Bottle", {{"CLASS", "WC_THROWING"}}},
                                  {"Bat", {{"CLASS", "WC_MELEE"}, {"COMBAT_DELAYS", "0.2"}}}}}});
    // Both an empty name and an unknown one fall back to the kick_fists record, 0.5 s.
    EXPECT_FLOAT_EQ(data.findKickType("").kickDelay, 0.5f);
    EXPECT_FLOAT_EQ(data.findKickType("KICK_BOOT").kickDelay, 0.1f);
    EXPECT_FLOAT_EQ(data.findKickType("kick_none").kickDelay, 0.5f);
    ASSERT_NE(data.findFirearm("GLOCK"), nullptr);
    // The firearm keeps its record name as written, Glock, as its clip prefix.
    EXPECT_EQ(data.findFirearm("GLOCK")->clipPrefix, "Glock");
    EXPECT_EQ(data.findFirearm("uzi"), nullptr);
    EXPECT_NE(data.findThrowDamage("BOTTLE"), nullptr);
    EXPECT_EQ(data.findThrowDamage("brick"), nullptr);
    EXPECT_FLOAT_EQ(data.findMeleeWeapon("BAT").quick.delay, 0.2f);
    // An unknown melee weapon returns a reference to the fists member itself.
    EXPECT_EQ(&data.findMeleeWeapon("Knife"), &data.fists);

    // Without a kick_fists record: the constant kick.
    const TypeData none;
    // Without a kick_fists record the fallback is a constant kick with fixed delays and 5 damage.
    const Game::KickType& kick = none.findKickType("");
    EXPECT_FLOAT_EQ(kick.kickDelay, 0.3f);
    EXPECT_FLOAT_EQ(kick.stompDelay, 0.267f);
    EXPECT_FLOAT_EQ(kick.attack.delay, 0.3f);
    EXPECT_EQ(kick.attack.damage, 5);
    EXPECT_EQ(kick.attack.playerDamage, 5);
    EXPECT_FLOAT_EQ(kick.attack.size, 0.75f);
}

TEST(TypeDataLookups, SoundsAndHunters) {
    const TypeData data;
    EXPECT_EQ(data.findAiSound("walking").volume, 0);
    EXPECT_EQ(data.findAiSound("walking").lure, 2);
    // An unknown sound gives volume and lure -1 with falloff on. An unknown hunter gives a
    // HunterType with default health and no model or skins.
    const Game::AiSound unknown = data.findAiSound("whistle");
    EXPECT_EQ(unknown.volume, -1);
    EXPECT_EQ(unknown.lure, -1);
    EXPECT_TRUE(unknown.lureFalloff);
    const Game::HunterType hunter = data.hunterType("nobody");
    EXPECT_EQ(hunter.hitPoints, 100);
    EXPECT_EQ(hunter.hideHealth, 30);
    EXPECT_TRUE(hunter.model.empty() && hunter.skins.empty());
}

TEST(TypeDataLookups, ClipNamesAndRangeFalloff) {
    Game::Firearm pistol, shotgun, sniper;
    shotgun.handClass = 1;
    sniper.handClass = 2;
    pistol.handClass = 7;
    // Hand class 2 picks the sniper clips and 1 the two-handed ones; any other value, such as 7,
    // picks the one-handed ones. Class 2 has no zoom-aim move clip, so its name is empty.
    EXPECT_EQ(TypeData::aimClipName(sniper, true), "Sniper_ZoomAim_T");
    EXPECT_EQ(TypeData::aimClipName(shotgun, false), "2Handed_Aim_T");
    EXPECT_EQ(TypeData::aimClipName(pistol, false), "1Handed_Aim_T");
    EXPECT_EQ(TypeData::zoomAimMoveClipName(sniper), "");
    EXPECT_EQ(TypeData::zoomAimMoveClipName(shotgun), "2Handed_ZoomAim_Move_T");
    EXPECT_EQ(TypeData::zoomAimMoveClipName(pistol), "1Handed_ZoomAim_Move_T");

    const Game::Firearm gun;
    struct Case {
        float metres, probability;
    } cases[] = {{0, 1}, {14, 1}, {15, 0.5625f}, {16, 0.125f}, {16.1f, 0}, {1000, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TypeData::rangeFalloff(gun, c.metres), c.probability) << c.metres;
    Game::Firearm point = gun; // equal ranges: no division by zero
    point.maxFireRange = point.minFireRange;
    // With both ranges equal, the result steps from 1 at 14 m to 0 at 14.5 m.
    EXPECT_EQ(TypeData::rangeFalloff(point, 14), 1);
    EXPECT_EQ(TypeData::rangeFalloff(point, 14.5f), 0);
}

TEST(TypeDataLookups, VoicesAndScaleNames) {
    struct Case {
        const char* group;
        int number;
        const char* voice;
    } cases[] = {
        {"police_medium", 4, "SFX_P1V2_"},
        {"POLICE_MEDIUM", 0, "SFX_P1V1_"},
        {"TRAMP", 12345, "SFX_T1V1_"},
        {"hooded_small", 1, "SFX_H3V2_"},
        {"CERBERUS", 5, "SFX_C2V1_"},
        {"DIRECTOR", 0, "SFX_D1V1_"},
        {"CERBERUS", -1, "SFX_C1V1_"}, // -1 is 4294967295 unsigned: 4294967295 mod 3 = 0
        {"NOBODY", 0, ""},
        {"", 0, ""},
    };
    // Group names match regardless of case, and an unknown or empty group gives an empty name.
    // Large numbers such as 12345 still give a valid voice.
    for (const Case& c : cases)
        EXPECT_EQ(TypeData::hunterVoiceName(c.group, c.number), c.voice) << c.group << " " << c.number;

    // Out-of-range lure levels print none and out-of-range alert levels print ?, at either end of
    // the range.
    EXPECT_STREQ(Game::lureLevelName(-1), "none");
    EXPECT_STREQ(Game::lureLevelName(5), "none");
    EXPECT_STREQ(Game::lureLevelName(3), "high");
    EXPECT_STREQ(Game::alertLevelName(5), "?");
    EXPECT_STREQ(Game::alertLevelName(-1), "?");
    EXPECT_STREQ(Game::alertLevelName(2), "investigate");
}
