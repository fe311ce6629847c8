/*
 * Checks the values a TypeData and its record types hold before any tuning file is read. A
 * constructed TypeData carries its own vision, hearing and stamina values, five built-in AI sounds
 * and built-in fists, with the listed per-record tables empty. AiBehaviour carries a fixed 5 by 5
 * transition table, and Firearm, KickType and HunterType each default to fixed values. The loading
 * tests compare against these numbers to show which fields a file changed.
 */
#include "Game/Tables/type_data.h"

#include <gtest/gtest.h>

using Game::TypeData;

TEST(TypeDataDefaults, ConstructedHoldsEveryDefault) {
    const TypeData data;
    // loaded stays false until some tuning file is counted.
    EXPECT_FALSE(data.loaded);
    EXPECT_FLOAT_EQ(data.safeZone, 0.06f);
    EXPECT_EQ(data.frustumRange, 30);
    EXPECT_EQ(data.peripheralWidth, 170);
    EXPECT_TRUE(data.useFaceLight && data.useDistance && data.useLight && data.useVisible);
    EXPECT_EQ(data.faceLightFactors, (std::array<float, 5>{0.1f, 0.08f, 0.06f, 0.04f, 0.02f}));
    EXPECT_EQ(data.visibleFactors, (std::array<float, 5>{0.9f, 0.75f, 0.55f, 0.35f, 0.1f}));
    EXPECT_EQ(data.volumeDistances, (std::array<float, 5>{5, 15, 30, 60, 200}));
    EXPECT_EQ(data.confusion, 2);
    EXPECT_EQ(data.hitPoints, 100);
    EXPECT_EQ(data.maxThrowVelocity, (std::array<float, 3>{0.8f, 10, 25}));
    EXPECT_EQ(data.staminaRecoveryMoving, 54);
    EXPECT_TRUE(data.meleeWeapons.empty() && data.kickTypes.empty() && data.firearms.empty() &&
                data.exploders.empty() && data.throwDamages.empty() && data.hunterTypes.empty() &&
                data.physicsTypes.empty() && data.entityPhysics.empty() && data.skinTextures.empty());

    // Expected volume and lure levels of the five built-in sounds. Each also has lureFalloff on,
    // and the size check rules out any other sound.
    struct Sound {
        const char* name;
        int volume, lure;
    } sounds[] = {
        {"WALKING", 0, 2}, {"RUNNING", 1, 2}, {"SPRINTING", 1, 2}, {"SNEAKING", 0, 0}, {"MELEE_SWIPE", 0, 2}};
    ASSERT_EQ(data.aiSounds.size(), 5u);
    for (const Sound& s : sounds) {
        ASSERT_TRUE(data.aiSounds.contains(s.name)) << s.name;
        EXPECT_EQ(data.aiSounds.at(s.name).volume, s.volume) << s.name;
        EXPECT_EQ(data.aiSounds.at(s.name).lure, s.lure) << s.name;
        EXPECT_TRUE(data.aiSounds.at(s.name).lureFalloff) << s.name;
    }

    // The built-in fists.
    EXPECT_EQ(data.fists.clipPrefix, "Fist");
    EXPECT_FLOAT_EQ(data.fists.quick.delay, 0.4f);
    EXPECT_FLOAT_EQ(data.fists.quick.damage, 7.5f);
    EXPECT_FLOAT_EQ(data.fists.hard.delay, 0.567f);
    EXPECT_FLOAT_EQ(data.fists.hard.chainPoint, 0.8f);
    EXPECT_EQ(data.fists.comboPauses, (std::array<float, 3>{0, 0.5f, 0.6f}));
    EXPECT_EQ(data.fists.grappleDamageTimes, (std::array<float, 3>{0.733f, 0.733f, 0.833f}));
}

// transitions is a flat array of 25 entries indexed by from * 5 + to over the five alert levels. A
// set entry carries two lure levels; an unset one holds -1 in both.
TEST(TypeDataDefaults, BehaviourTransitionTable) {
    const Game::AiBehaviour behaviour;
    EXPECT_EQ(behaviour.alertLure, (std::array<int, 5>{-1, -1, 1, 3, 4}));
    EXPECT_EQ(behaviour.sustainAction, (std::array<float, 5>{0, 0, 8, 3, 1}));
    EXPECT_TRUE(behaviour.investigateRuns);
    // from, to, lureA, lureB of the set entries; every other entry is unset with -1, -1.
    const int set[][4] = {{0, 2, 2, 2},  {0, 3, 3, -1}, {0, 4, 4, -1}, {1, 2, 1, 1},
                          {1, 3, 2, 2},  {1, 4, 3, -1}, {2, 2, 1, 1},  {2, 3, 3, 3},
                          {2, 4, 4, -1}, {3, 3, 1, 1},  {3, 4, 4, -1}, {4, 4, 1, -1}};
    // Walks all 25 pairs and checks each against the set rows. Twelve are set, all with to not
    // below from, so no default transition lowers the alert level.
    int setCount = 0;
    for (int from = 0; from < 5; ++from)
        for (int to = 0; to < 5; ++to) {
            const auto& t = behaviour.transitions[from * 5 + to];
            setCount += t.set;
            int lureA = -1, lureB = -1;
            bool expected = false;
            for (const auto& row : set)
                if (row[0] == from && row[1] == to) {
                    expected = true;
                    lureA = row[2];
                    lureB = row[3];
                }
            EXPECT_EQ(t.set, expected) << from << "->" << to;
            EXPECT_EQ(t.lureA, lureA) << from << "->" << to;
            EXPECT_EQ(t.lureB, lureB) << from << "->" << to;
        }
    EXPECT_EQ(setCount, 12);
    EXPECT_FALSE(behaviour.transitions[3 * 5 + 2].set); // chase -> investigate
}

// A default Firearm carries the nail gun's values. Default KickType and HunterType carry fixed
// numbers, and the hunter has no voice or skins.
TEST(TypeDataDefaults, DefaultFirearmIsTheNailGun) {
    const Game::Firearm gun;
    EXPECT_EQ(gun.numHeadShots, 3);
    EXPECT_EQ(gun.clipPrefix, "NailGun");
    EXPECT_EQ(gun.familyCode, "NAIL_GUN");
    EXPECT_EQ(gun.material, "PLASTIC");
    EXPECT_EQ(gun.handClass, 0);
    EXPECT_EQ(gun.clipAmmo, 30);
    EXPECT_FLOAT_EQ(gun.damage, 14.5f);
    EXPECT_TRUE(gun.flashFx.empty());

    const Game::KickType kick;
    EXPECT_FLOAT_EQ(kick.kickDelay, 0.3f);
    EXPECT_FLOAT_EQ(kick.stompDelay, 0.267f);
    EXPECT_FLOAT_EQ(kick.attack.delay, 0.3f);
    EXPECT_FLOAT_EQ(kick.attack.size, 0.75f);

    const Game::HunterType hunter;
    EXPECT_EQ(hunter.hideHealth, 30);
    EXPECT_EQ(hunter.stunTime, 60);
    EXPECT_TRUE(hunter.voice.empty() && hunter.skins.empty());
}
