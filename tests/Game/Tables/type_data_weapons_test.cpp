/*
 * Checks how TypeData::load sorts weapon records by class into firearms, melee weapons, kick
 * types, throw damages and exploders. Attack values are filled from the shot record each SHOT_TYPE
 * line names. The helper weapons builds a weapon file and, unless told otherwise, a shot file,
 * then loads both. Fields a record or shot lacks keep the starting values the expectations spell
 * out, such as 14.5 damage for a firearm.
 */
#include "tuning_pack.h"

#include <cmath>

using namespace TuningPack;
using Game::TypeData;
using Lines = std::vector<std::vector<std::string>>;

namespace {

// A weapon file of the given records and a shot file with two shot types.
TypeData weapons(const std::vector<TestSupport::RecordSpec>& records, bool withShots = true) {
    Files files{{kWeapons, records}};
    // shot_glock has a CHARACTER_HIT_FX line without a value and a fractional BODIES_HIT;
    // shot_heavy has no PLAYER_DAMAGE, so targets keep their own.
    if (withShots)
        files.push_back({kShots,
                         {{"shot_glock",
                           {{"DAMAGE", "22"},
                            {"PLAYER_DAMAGE", "11"},
                            {"SIZE", "2"},
                            {"FLASH_FX", "muzzle_small"},
                            {"CHARACTER_HIT_FX"},
                            {"BODIES_HIT", "2.7"}}},
                          {"shot_heavy", {{"DAMAGE", "40"}, {"SIZE", "3"}}}}});
    return load(files);
}

} // namespace

TEST(TypeDataWeapons, Firearms) {
    const TypeData data =
        weapons({{"Glock", {{"CLASS", "WC_AMMO"}, {"SHOT_TYPE_1", "SHOT_GLOCK"}, {"CLIP_AMMO", "17"}}},
                 {"Pistol", {{"CLASS", "wc_ammo"}}},
                 {"SniperRifle", {{"CLASS", "WC_AMMO"}, {"NUM_HEAD_SHOTS", "4"}}}});
    ASSERT_TRUE(data.firearms.contains("glock"));
    const Game::Firearm& glock = data.firearms.at("glock");
    // Prefix, codes, material and hand class come from the built-in table for this name, not from
    // the record.
    EXPECT_EQ(glock.clipPrefix, "Glock");
    EXPECT_EQ(glock.familyCode, "GLOCK");
    EXPECT_EQ(glock.weaponCode, "GLOCK");
    EXPECT_EQ(glock.material, "METAL");
    EXPECT_EQ(glock.handClass, 0);
    EXPECT_EQ(glock.clipAmmo, 17);
    EXPECT_EQ(glock.numHeadShots, 1); // the loader's start, not the constructor's 3
    EXPECT_EQ(glock.damage, 22);
    EXPECT_EQ(glock.playerDamage, 11);
    EXPECT_EQ(glock.size, 2);
    EXPECT_EQ(glock.flashFx, "muzzle_small");
    EXPECT_EQ(glock.characterHitFx, ""); // the line has no field 1
    // BODIES_HIT 2.7 is truncated to 2.
    EXPECT_EQ(glock.bodiesHit, 2);

    // Stored under its name, but unknown to the built-in table and so never found.
    ASSERT_TRUE(data.firearms.contains("pistol"));
    EXPECT_EQ(data.firearms.at("pistol").clipPrefix, "");
    EXPECT_EQ(data.firearms.at("pistol").material, "");
    EXPECT_EQ(data.findFirearm("Pistol"), nullptr);

    // handClass 2 comes from the built-in entry, since the record has no such line.
    EXPECT_EQ(data.firearms.at("sniperrifle").handClass, 2);
    EXPECT_EQ(data.firearms.at("sniperrifle").numHeadShots, 4);
    // No shot line: the constructor's shot values.
    EXPECT_EQ(data.firearms.at("sniperrifle").damage, 14.5f);
}

TEST(TypeDataWeapons, WithoutShotFileShotValuesStay) {
    const TypeData data = weapons({{"Glock", {{"CLASS", "WC_AMMO"}, {"SHOT_TYPE_1", "shot_glock"}}},
                                   {"Rock", {{"CLASS", "WC_THROWING"}, {"SHOT_TYPE_1", "shot_glock"}}}},
                                  false);
    const Game::Firearm& glock = data.firearms.at("glock");
    // With no shot file, the SHOT_TYPE_1 lines change nothing: the firearm keeps 14.5, 9.5 and 16,
    // and the throw keeps damage 20.
    EXPECT_EQ(glock.damage, 14.5f);
    EXPECT_EQ(glock.playerDamage, 9.5f);
    EXPECT_EQ(glock.size, 16);
    EXPECT_TRUE(glock.flashFx.empty() && glock.smokeBspHitFx.empty());
    EXPECT_EQ(data.throwDamages.at("rock").damage, 20);
}

// The integer rule: truncated toward zero, raised to the minimum; out-of-range values are clamped and
// NaN keeps the value before the line.
TEST(TypeDataWeapons, IntegerRule) {
    struct Case {
        const char* key;
        const char* value;
        int Game::Firearm::*field;
        int expected;
    } cases[] = {
        {"CLIP_AMMO", "0", &Game::Firearm::clipAmmo, 1},
        {"CLIP_AMMO", "2.9", &Game::Firearm::clipAmmo, 2},
        {"CLIP_AMMO", "x", &Game::Firearm::clipAmmo, 30},
        {"MAX_CLIPS", "-3", &Game::Firearm::maxClips, 0},
        {"MAX_CLIPS", "-0.5", &Game::Firearm::maxClips, 0},
        {"DROPPED_AMMO", "1e20", &Game::Firearm::droppedAmmo, 2147483647},
        {"DROPPED_AMMO", "-1e20", &Game::Firearm::droppedAmmo, 0},
        {"DROPPED_AMMO", "infinity", &Game::Firearm::droppedAmmo, 2147483647},
        {"DROPPED_AMMO", "2147483520", &Game::Firearm::droppedAmmo, 2147483520},
        {"DROPPED_AMMO", "nan", &Game::Firearm::droppedAmmo, 10},
        {"MAX_SHOTS", "-infinity", &Game::Firearm::maxShots, 1},
        {"MAX_SHOTS", "8", &Game::Firearm::maxShots, 8},
        {"NUM_HEAD_SHOTS", "nan", &Game::Firearm::numHeadShots, 1},
        {"NUM_HEAD_SHOTS", "0", &Game::Firearm::numHeadShots, 0},
    };
    // Worked cases: 2.9 truncates to 2. CLIP_AMMO 0 rises to its minimum 1, while MAX_CLIPS and
    // NUM_HEAD_SHOTS go down to 0 and MAX_SHOTS stops at 1. 1e20 and infinity clamp to 2147483647,
    // and 2147483520, the largest float below 2^31, stays exact. x and nan keep 30, 10 and 1.
    for (const Case& c : cases) {
        const TypeData data = weapons({{"Uzi", {{"CLASS", "WC_AMMO"}, {c.key, c.value}}}});
        // The member pointer picks which Firearm field the case checks.
        EXPECT_EQ(data.firearms.at("uzi").*c.field, c.expected) << c.key << " " << c.value;
    }
}

TEST(TypeDataWeapons, MeleeClassesAndRecords) {
    struct Case {
        const char* meleeClass; // null: no line
        const char* prefix;
    } cases[] = {{"blade", "Blade"},  {"BEATER2", "Beater2"}, {"beaterx", "Beater"}, {"BAT", "Fist"},
                 {"BLADEX", "Blade"}, {"Beater", "Beater"},   {"HAMMERS", "Fist"},   {nullptr, "Fist"}};
    // By the cases, classes matched regardless of case that start with blade or beater give Blade
    // or Beater, BEATER2 gives Beater2, and any other class or no line gives Fist.
    for (const Case& c : cases) {
        Lines lines{{"CLASS", "WC_MELEE"}};
        if (c.meleeClass)
            lines.push_back({"MELEE_CLASS", c.meleeClass});
        const TypeData data = weapons({{"Club", lines}});
        EXPECT_EQ(data.meleeWeapons.at("club").clipPrefix, c.prefix)
            << (c.meleeClass ? c.meleeClass : "none");
    }

    const TypeData data = weapons({{"Machete",
                                    {{"CLASS", "WC_MELEE"},
                                     {"COMBAT_DELAYS", "0.3", "0.7"},
                                     {"CHAIN_POINTS", "0.45"},
                                     {"COMBO_PAUSES", "0.1", "x", "0.9"},
                                     {"GRAPPLE_DAMAGE", "1", "2"},
                                     {"SHOT_TYPE_1", "shot_glock"},
                                     {"SHOT_TYPE_2", "shot_heavy"}}},
                                   {"FISTS", {{"CLASS", "WC_MELEE"}, {"COMBAT_DELAYS", "0.25"}}}});
    const Game::MeleeWeapon& machete = data.meleeWeapons.at("machete");
    EXPECT_FLOAT_EQ(machete.quick.delay, 0.3f);
    EXPECT_FLOAT_EQ(machete.hard.delay, 0.7f);
    EXPECT_FLOAT_EQ(machete.quick.chainPoint, 0.45f);
    // CHAIN_POINTS has one value, so hard keeps its chain point 0.8.
    EXPECT_FLOAT_EQ(machete.hard.chainPoint, 0.8f);
    // The x in the middle keeps that pause's 0.5.
    EXPECT_EQ(machete.comboPauses, (std::array<float, 3>{0.1f, 0.5f, 0.9f}));
    // Two values are given, so the third keeps 10.5.
    EXPECT_EQ(machete.grappleDamage, (std::array<float, 3>{1, 2, 10.5f}));
    // SHOT_TYPE_1 fills the quick attack from shot_glock and SHOT_TYPE_2 the hard one from
    // shot_heavy.
    EXPECT_EQ(machete.quick.damage, 22);
    EXPECT_EQ(machete.quick.size, 2);
    EXPECT_EQ(machete.hard.damage, 40);
    EXPECT_EQ(machete.hard.playerDamage, 10); // the shot record has no PLAYER_DAMAGE
    // A record named FISTS replaces the built-in fists.
    EXPECT_FLOAT_EQ(data.fists.quick.delay, 0.25f);
    // knife has no record here, yet its lookup returns the replaced fists' quick delay 0.25.
    EXPECT_EQ(data.findMeleeWeapon("knife").quick.delay, 0.25f);
}

TEST(TypeDataWeapons, KicksThrowingExploders) {
    const TypeData data = weapons(
        {{"kick_fists", {{"CLASS", "WC_MELEE_KICK"}, {"COMBAT_DELAYS", "0.5"}}},
         {"kick_boot",
          {{"CLASS", "WC_MELEE_KICK"}, {"COMBAT_DELAYS", "0.2", "0.4"}, {"SHOT_TYPE_1", "shot_heavy"}}},
         {"Brick", {{"CLASS", "WC_THROWING"}, {"SHOT_TYPE_1", "no_such_shot"}}},
         {"Bottle", {{"CLASS", "WC_THROWING"}, {"SHOT_TYPE_1", "shot_glock"}}},
         {"GasCan", {{"CLASS", "WC_EXPLODER"}, {"SHOT_TYPE_1", "shot_glock"}}},
         {"Flare", {{"CLASS", "WC_EXPLODER"}}},
         {"Thing", {{"CLASS", "WC_MELEE_KICKS"}}},
         {"NoClass", {{"DAMAGE", "4"}}}});
    // One COMBAT_DELAYS value sets both the kick delay and the attack delay; stomp delay 0.267 and
    // damage 5 are the starting values.
    const Game::KickType& kick = data.kickTypes.at("kick_fists");
    EXPECT_FLOAT_EQ(kick.kickDelay, 0.5f);
    EXPECT_FLOAT_EQ(kick.stompDelay, 0.267f);
    EXPECT_FLOAT_EQ(kick.attack.delay, 0.5f);
    EXPECT_EQ(kick.attack.damage, 5);
    const Game::KickType& boot = data.kickTypes.at("kick_boot");
    // With two values, the first is the kick and attack delay and the second the stomp delay.
    EXPECT_FLOAT_EQ(boot.stompDelay, 0.4f);
    EXPECT_FLOAT_EQ(boot.attack.delay, 0.2f);
    EXPECT_EQ(boot.attack.damage, 40);
    // shot_heavy has no PLAYER_DAMAGE, so 5 stays, and kicks leave the chain point 0.
    EXPECT_EQ(boot.attack.playerDamage, 5);
    EXPECT_EQ(boot.attack.size, 3);
    EXPECT_EQ(boot.attack.chainPoint, 0);

    // An unknown shot name leaves the throw's starting 20 and 11.
    EXPECT_EQ(data.throwDamages.at("brick").damage, 20);
    EXPECT_EQ(data.throwDamages.at("brick").playerDamage, 11);
    EXPECT_EQ(data.throwDamages.at("bottle").damage, 22);
    EXPECT_EQ(data.exploders.at("gascan").damage, 22);
    EXPECT_EQ(data.exploders.at("gascan").size, 2);
    EXPECT_EQ(data.exploders.at("gascan").flashFx, "muzzle_small");
    // An exploder without a shot line keeps 100 and 80.
    EXPECT_EQ(data.exploders.at("flare").damage, 100);
    EXPECT_EQ(data.exploders.at("flare").playerDamage, 80);
    // Unknown classes and records without a class are skipped.
    EXPECT_EQ(data.kickTypes.size() + data.throwDamages.size() + data.exploders.size() +
                  data.meleeWeapons.size() + data.firearms.size(),
              6u);
}

TEST(TypeDataWeapons, LaterRecordOfTheSameNameWins) {
    const TypeData data = weapons({{"Uzi", {{"CLASS", "WC_AMMO"}, {"CLIP_AMMO", "20"}}},
                                   {"UZI", {{"CLASS", "WC_AMMO"}, {"CLIP_AMMO", "40"}}}});
    // Keys are lower-cased, so Uzi and UZI collide and the second record replaces the first.
    EXPECT_EQ(data.firearms.size(), 1u);
    EXPECT_EQ(data.firearms.at("uzi").clipAmmo, 40);
}

TEST(TypeDataWeapons, ReadShotType) {
    // SIZE 3f reads as 3, as the first case shows.
    const Assets::RecordFile shots = Assets::RecordFile::parse("RECORD Heavy\nDAMAGE 40\nSIZE 3f\nEND\n");
    const Assets::RecordFile weapons =
        Assets::RecordFile::parse("RECORD w\nSHOT_TYPE_1 heavy\nSHOT_TYPE_2\nSHOT_TYPE_3 light\nEND\n");
    // readShotType is called directly on the one weapon record, with the shot file or null.
    const auto& weapon = weapons.records[0];
    struct Case {
        const char* key;
        const Assets::RecordFile* shots;
        float damage, playerDamage, size;
    } cases[] = {
        {"SHOT_TYPE_1", &shots, 40, 2, 3},   {"SHOT_TYPE_1", nullptr, 1, 2, 3.5f},
        {"SHOT_TYPE_2", &shots, 1, 2, 3.5f}, {"SHOT_TYPE_3", &shots, 1, 2, 3.5f},
        {"SHOT_TYPE_4", &shots, 1, 2, 3.5f},
    };
    // Only SHOT_TYPE_1 with the shot file changes the attack. A null shot file, an empty value, an
    // unknown shot name and an absent key each leave it as it was. PLAYER_DAMAGE stays 2 because
    // Heavy has none.
    for (const Case& c : cases) {
        // The attack starts from damage 1, player damage 2 and size 3.5, the values the unchanged
        // cases expect.
        Game::MeleeAttack attack{0, 1, 2, 3.5f, 0, 0, 0};
        TypeData::readShotType(weapon, c.shots, c.key, attack);
        EXPECT_EQ(attack.damage, c.damage) << c.key;
        EXPECT_EQ(attack.playerDamage, c.playerDamage) << c.key;
        EXPECT_EQ(attack.size, c.size) << c.key;
    }
}
