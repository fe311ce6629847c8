/*
 * Checks the pure spawn rules against fixed tables: weapon names by parameter, the family, size
 * letter and head name derived from a body model name, the heading taken from a rotation, the
 * skin-variant draw against a reference built on the raw generator, and the texture swaps built
 * from the TypeData skin lists. Each test loops over a local Case array and streams the case key
 * into the failure message, so a failing row names itself.
 */
#include "Game/Runtime/hunter_spawn_rules.h"
#include "Game/Tables/type_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Lets the tables write an absent weapon as "none": a null name becomes that string, and the
// comparison with the expected text is then done as std::string.
std::string orNone(const char* name) {
    return name ? name : "none";
}

TEST(HunterSpawnRules, WeaponTables) {
    struct Case {
        int32_t parameter;
        const char* melee;
        const char* gun;
    };
    // Parameters 17 and -1 fall outside both tables, so both names come back absent. Melee and gun
    // are looked up separately: 6 has a gun but no melee weapon, and 7, 13, 14 and 16 have a melee
    // weapon but no gun.
    const Case cases[] = {{0, "Pipe_(CT)", "Glock_(CT)"},
                          {4, "M_B_Bat_(CT)", "Uzi_(CT)"},
                          {5, "M_B_Bat_(CT)", "C_Commando_(CT)"},
                          {6, "none", "Sniper_Rifle_(CT)"},
                          {7, "Crowbar_(CT)", "none"},
                          {12, "Machete_(CT)", "Shotgun_Torch_(CT)"},
                          {13, "Sickle_(CT)", "none"},
                          {14, "M_B_Bat_(CT)", "none"},
                          {16, "Chainsaw_(CT)", "none"},
                          {17, "none", "none"},
                          {-1, "none", "none"}};
    for (const Case& c : cases) {
        EXPECT_EQ(orNone(Game::hunterMeleeWeaponName(c.parameter)), c.melee) << c.parameter;
        EXPECT_EQ(orNone(Game::hunterGunName(c.parameter)), c.gun) << c.parameter;
    }
}

TEST(HunterSpawnRules, BodyFamilySizeAndHead) {
    struct Case {
        const char* model;
        int32_t family;
        char size;
        const char* head;
    };
    // The family depends on the exact, case-sensitive prefix before "Bod" ("cop_" gives 0, "Cop_"
    // gives 1). The size is the character after the first "Bod", or 'M' when there is none. Only
    // that first "Bod" becomes "Hed": "BodBod" gives size 'B' and head "HedBod", "XBod" has
    // nothing after it and gets 'M', and "hunter_test" keeps its own name as head.
    const Case cases[] = {{"Hos_Bod2", 3, '2', "Hos_Hed2"},
                          {"Cop_BodB1", 1, 'B', "Cop_HedB1"},
                          {"Cer_BodS1x", 2, 'S', "Cer_HedS1x"},
                          {"Pig_BodF1", 6, 'F', "Pig_HedF1"},
                          {"Bun_BodM", 4, 'M', "Bun_HedM"},
                          {"Hel_BodB", 5, 'B', "Hel_HedB"},
                          {"cop_BodB1", 0, 'B', "cop_HedB1"},
                          {"Test_BodM1", 0, 'M', "Test_HedM1"},
                          {"hunter_test", 0, 'M', "hunter_test"},
                          {"XBod", 0, 'M', "XHed"},
                          {"BodBod", 0, 'B', "HedBod"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Game::hunterBodyFamily(c.model), c.family) << c.model;
        EXPECT_EQ(Game::hunterSizeLetter(c.model), c.size) << c.model;
        EXPECT_EQ(Game::hunterHeadName(c.model), c.head) << c.model;
    }
    // The identity rotation faces pi. The second rotation has sin and cos of 0.25 in its last two
    // components, a 0.5 rad turn, and the heading drops by that turn to pi - 0.5.
    EXPECT_NEAR(Game::hunterSpawnHeading({0, 0, 0, 1}), std::numbers::pi_v<float>, 1e-6f);
    EXPECT_NEAR(Game::hunterSpawnHeading({0, 0, std::sin(0.25f), std::cos(0.25f)}),
                std::numbers::pi_v<float> - 0.5f, 1e-6f);
}

// The draw against the generator's raw outputs: range n + 1, multiply, reject the biased low part.
TEST(HunterSpawnRules, SkinVariantDrawMatchesTheGenerator) {
    // The reference rejects a product whose low 32 bits fall below (2^32 - range) % range. For
    // range 3 that bound is 1, so only a low part of 0 is redrawn. For n = 0 the range is 1, the
    // bound is 0 and every draw is 0.
    for (uint32_t n : {0u, 1u, 2u, 6u}) {
        std::mt19937 rng(20822), reference(20822);
        for (int i = 0; i < 500; ++i) {
            const uint32_t range = n + 1;
            uint64_t m = 0;
            do
                m = uint64_t(range) * reference();
            while (uint32_t(m) < (uint32_t(0) - range) % range);
            ASSERT_EQ(Game::drawSkinVariant(n, rng), uint32_t(m >> 32)) << n << " draw " << i;
        }
        // After 500 draws the next outputs must match, so drawSkinVariant used exactly as many
        // generator outputs as the reference did, rejected ones included.
        EXPECT_EQ(rng(), reference());
    }
}

TEST(HunterSpawnRules, SkinSwapsForBodyAndHead) {
    Game::TypeData types;
    // Skin lists are keyed by the lower-cased model name and hold the variants after the base one:
    // entry 0 is variant B, entry 1 is variant C.
    types.skinTextures["test_bodm1"] = {"Test_BodM1B_128", "Test_BodM1C_128"};
    types.skinTextures["test_hedm1"] = {"Test_HedM1B_128"};
    struct Case {
        int32_t variant;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    // Variant v swaps the base A texture for list entry v - 1, and 0 or a negative number keeps A
    // as an identity swap. Variant 2 still has a body entry but no head entry, so only the body
    // swap is left. Variant 3 is past both lists and gives no swaps.
    const Case cases[] = {
        {0, {{"Test_BodM1A_128", "Test_BodM1A_128"}, {"Test_HedM1A_128", "Test_HedM1A_128"}}},
        {-3, {{"Test_BodM1A_128", "Test_BodM1A_128"}, {"Test_HedM1A_128", "Test_HedM1A_128"}}},
        {1, {{"Test_BodM1A_128", "Test_BodM1B_128"}, {"Test_HedM1A_128", "Test_HedM1B_128"}}},
        {2, {{"Test_BodM1A_128", "Test_BodM1C_128"}}},
        {3, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const Game::TextureSwap& swap : Game::hunterSkinSwaps(types, "Test_BodM1", c.variant))
            got.emplace_back(swap.from, swap.to);
        EXPECT_EQ(got, c.pairs) << c.variant;
    }
    // A body without "Bod" is its own head name.
    EXPECT_EQ(Game::hunterSkinSwaps(types, "hunter_test", 0).size(), 2u);
    // With no skin list the name plus "A_128" serves as the base for both swaps, and the list
    // keeps two entries even though the body and head names are the same.
    EXPECT_EQ(Game::hunterSkinSwaps(types, "hunter_test", 0)[1].from, "hunter_testA_128");
}

} // namespace
