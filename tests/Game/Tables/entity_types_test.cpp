/*
 * Checks how EntityTypes::load turns record text into entity types. It covers which records count
 * as types and weapons, the defaults, how numbers, vectors and flags are read, and execution sets.
 * It also covers numbers taken from the script constant table, the name and number lookups, and
 * the holster slot names. Each test writes TextRecord values out with writeRecordText, parses the
 * text with RecordFile::parse and loads it with a constant table, so the whole text path runs. The
 * helper one wraps a single record named thing that already has CLASS EC_WEAPON, so each case adds
 * only the lines it checks.
 */
#include "Game/Tables/entity_types.h"
#include "tests/support/record_text_writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Game::EntityType;
using Game::EntityTypes;
using TestSupport::TextRecord;

// Most keys are lower case, and the tests expect written types of any case to find them, as
// CT_PainKillers finds 8. The upper-case CT_GLOCK key is never found, so glock and mixed get 0.
// ct_wide holds 0x1'0000'0005, above 32 bits, and the tests expect only its low part, 5.
Game::Script::ConstantTable constants() {
    return {{"ct_knife", 18},
            {"ct_painkillers", 8},
            {"CT_GLOCK", 40},
            {"ct_shells", 103},
            {"ct_wide", 0x1'0000'0005LL}};
}

// The default argument calls constants() afresh on every call, so most tests pass records alone.
EntityTypes loadEntityTypes(const std::vector<TextRecord>& records,
                            const Game::Script::ConstantTable& table = constants()) {
    EntityTypes types;
    types.load(Assets::RecordFile::parse(TestSupport::writeRecordText(records)), table);
    return types;
}

// The class line is prepended so the record is always kept as a type. EXPECT_EQ is used rather
// than ASSERT so the helper can still return a value. On a count mismatch it returns a default
// EntityType, so the caller's field checks fail instead of reading an empty vector.
EntityType one(const std::vector<std::vector<std::string>>& lines) {
    std::vector<std::vector<std::string>> withClass = {{"CLASS", "EC_WEAPON"}};
    withClass.insert(withClass.end(), lines.begin(), lines.end());
    const EntityTypes types = loadEntityTypes({{"thing", withClass}});
    EXPECT_EQ(types.types().size(), 1u);
    return types.types().empty() ? EntityType{} : types.types()[0];
}

// A record becomes a type for CLASS EC_WEAPON in any case or EC_COLLECTABLE, and for EC_RESPONDER
// only when COLLECTABLE_TYPE has a value. EC_PLAYER, no CLASS line, or a CLASS line without a
// value give nothing. Of the kept types, knife and gun_responder are weapons, while pills is not
// despite its WEAPON line.
TEST(EntityTypes, WhichRecordsAreTypesAndWhichAreWeapons) {
    const EntityTypes types = loadEntityTypes({
        {"knife", {{"CLASS", "ec_weapon"}}},
        {"pills", {{"CLASS", "EC_COLLECTABLE"}, {"COLLECTABLE_TYPE", "CT_PAINKILLERS"}, {"WEAPON", "Knife"}}},
        {"key_responder", {{"CLASS", "EC_RESPONDER"}}},
        {"pick_responder", {{"CLASS", "EC_RESPONDER"}, {"COLLECTABLE_TYPE", "CT_KEY"}}},
        {"gun_responder", {{"CLASS", "EC_RESPONDER"}, {"COLLECTABLE_TYPE", "CT_GLOCK"}, {"WEAPON", "Glock"}}},
        {"bare_responder", {{"CLASS", "EC_RESPONDER"}, {"COLLECTABLE_TYPE"}}},
        {"player", {{"CLASS", "EC_PLAYER"}}},
        {"crate", {{"MODEL", "crate"}}},
        {"no_class_value", {{"CLASS"}}},
    });
    // present says whether find should return a type; weapon is checked only when it does.
    struct Case {
        const char* name;
        bool present;
        bool weapon;
    } cases[] = {
        {"knife", true, true},           {"pills", true, false},        {"key_responder", false, false},
        {"pick_responder", true, false}, {"gun_responder", true, true}, {"bare_responder", false, false},
        {"player", false, false},        {"crate", false, false},       {"no_class_value", false, false},
    };
    for (const Case& c : cases) {
        const EntityType* type = types.find(c.name);
        // ASSERT ends the test at the first wrong presence, so the find results dereferenced below
        // are never null.
        ASSERT_EQ(type != nullptr, c.present) << c.name;
        if (type) {
            EXPECT_EQ(type->isWeapon, c.weapon) << c.name;
        }
    }
    // A collectable that names a weapon is no weapon, but the weapon field is filled.
    EXPECT_EQ(types.find("pills")->weapon, "Knife");
    // The four kept records are knife, pills, pick_responder and gun_responder, in file order.
    ASSERT_EQ(types.types().size(), 4u);
    EXPECT_EQ(types.types()[3].name, "gun_responder"); // file order
}

// The model falls back to the record's name. executions already holds one set without any
// NEXT_EXECUTION line, but that set names no EXECUTE_TVP, so neither executionSet(0) nor
// executionSet(1) returns it.
TEST(EntityTypes, DefaultsOfATypeWithoutValues) {
    const EntityType type = one({});
    EXPECT_EQ(type.name, "thing");
    EXPECT_EQ(type.model, "thing");
    EXPECT_EQ(type.number, 0);
    EXPECT_FLOAT_EQ(type.hotspotRadius, 0.75f);
    EXPECT_FLOAT_EQ(type.displayScale, 1.0f);
    EXPECT_FLOAT_EQ(type.boundSphereBoost, 1.0f);
    EXPECT_EQ(type.holsterRotation, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(type.shellNumber, 1);
    EXPECT_FLOAT_EQ(type.shellEjectDelayFire, -1.0f);
    EXPECT_FLOAT_EQ(type.shellEjectDelayReload, -1.0f);
    EXPECT_FLOAT_EQ(type.shellRadius, 0.01f);
    EXPECT_FALSE(type.smashable || type.torchLight || type.shellsFired);
    EXPECT_FALSE(type.glow.enabled);
    ASSERT_EQ(type.executions.size(), 1u);
    EXPECT_FLOAT_EQ(type.executions[0].playerWeaponDestroyTime, -1.0f);
    EXPECT_EQ(type.executionSet(0), nullptr);
    EXPECT_EQ(type.executionSet(1), nullptr);
    EXPECT_FALSE(type.hasExecutions());
}

// Untouched defaults are 0.75, a zero vector, rotation (0,0,0,1) and 1 shell. Floats accept a
// trailing f, and bad text keeps the default. Only a key's first line counts, even when it has no
// value. A bad vector component stays 0 while later ones still parse, and a rotation without a
// valid w keeps w at 1. SHELL_NUMBER drops the fraction toward zero (2.9 to 2, -1.5 to -1), clamps
// huge values and infinity to the int32 limits, and keeps 1 for NaN or text.
TEST(EntityTypes, FieldValues) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> lines;
        float hotspot;
        Math::Vector3 torchPos;
        std::array<float, 4> rotation;
        int32_t shells;
    } cases[] = {
        {"2f parses", {{"HOTSPOT_RADIUS", "2f"}}, 2.0f, {}, {0, 0, 0, 1}, 1},
        {"abc does not", {{"HOTSPOT_RADIUS", "abc"}}, 0.75f, {}, {0, 0, 0, 1}, 1},
        {"only the first line counts",
         {{"HOTSPOT_RADIUS"}, {"HOTSPOT_RADIUS", "3"}},
         0.75f,
         {},
         {0, 0, 0, 1},
         1},
        {"one vector value", {{"TORCH_LIGHT_POS", "1"}}, 0.75f, {1, 0, 0}, {0, 0, 0, 1}, 1},
        {"bad vector component", {{"TORCH_LIGHT_POS", "1", "x", "3"}}, 0.75f, {1, 0, 3}, {0, 0, 0, 1}, 1},
        {"rotation without w", {{"HOLSTER_ROTATION", "0", "1", "0"}}, 0.75f, {}, {0, 1, 0, 1}, 1},
        {"rotation with a bad w",
         {{"HOLSTER_ROTATION", "0.5", "0", "0", "w"}},
         0.75f,
         {},
         {0.5f, 0, 0, 1},
         1},
        {"rotation alone", {{"HOLSTER_ROTATION"}}, 0.75f, {}, {0, 0, 0, 1}, 1},
        {"full rotation", {{"HOLSTER_ROTATION", "0", "0", "0.6", "0.8"}}, 0.75f, {}, {0, 0, 0.6f, 0.8f}, 1},
        {"shells 2.9", {{"SHELL_NUMBER", "2.9"}}, 0.75f, {}, {0, 0, 0, 1}, 2},
        {"shells -1.5", {{"SHELL_NUMBER", "-1.5"}}, 0.75f, {}, {0, 0, 0, 1}, -1},
        {"shells 1e20", {{"SHELL_NUMBER", "1e20"}}, 0.75f, {}, {0, 0, 0, 1}, 2147483647},
        {"shells -1e20", {{"SHELL_NUMBER", "-1e20"}}, 0.75f, {}, {0, 0, 0, 1}, -2147483647 - 1},
        {"shells infinity", {{"SHELL_NUMBER", "infinity"}}, 0.75f, {}, {0, 0, 0, 1}, 2147483647},
        {"shells NaN", {{"SHELL_NUMBER", "nan"}}, 0.75f, {}, {0, 0, 0, 1}, 1},
        {"shells bad", {{"SHELL_NUMBER", "many"}}, 0.75f, {}, {0, 0, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        const EntityType type = one(c.lines);
        EXPECT_FLOAT_EQ(type.hotspotRadius, c.hotspot) << c.what;
        EXPECT_EQ(type.torchLightPos, c.torchPos) << c.what;
        EXPECT_EQ(type.holsterRotation, c.rotation) << c.what;
        EXPECT_EQ(type.shellNumber, c.shells) << c.what;
    }
}

// Bare flag lines such as SMASHABLE2, TORCH_LIGHT and SHELLS_FIRED set their booleans.
// SHELL_EJECT_POS is a list: each line appends, the bare second line adds a zero vector, and the
// third position lands at index 2.
TEST(EntityTypes, StringsFlagsAndLists) {
    const EntityType type = one({{"MODEL", "knife_model"},
                                 {"SMASHABLE2"},
                                 {"MATERIAL", "material_metal"},
                                 {"KICK_WEAPON", "kick_knife"},
                                 {"OBSTRUCT_WEAPON", "obstruct"},
                                 {"TORCH_LIGHT"},
                                 {"HOLSTER_SLOT", "belt_left"},
                                 {"HOLSTER_TRANSLATION", "0.1", "0.2", "0.3"},
                                 {"SHELL_EJECT_POS", "1", "2", "3"},
                                 {"SHELL_EJECT_POS"},
                                 {"SHELL_EJECT_POS", "4", "5", "6"},
                                 {"SHELL_VELOCITY", "0", "2", "-1"},
                                 {"SHELLS_FIRED"},
                                 {"FLASH_MODEL", "flash"},
                                 {"FLASH_POS", "0", "0.1", "0.5"}});
    EXPECT_EQ(type.model, "knife_model");
    EXPECT_TRUE(type.smashable);
    EXPECT_EQ(type.material, "material_metal");
    EXPECT_EQ(type.kickWeapon, "kick_knife");
    EXPECT_EQ(type.obstructWeapon, "obstruct");
    EXPECT_TRUE(type.torchLight);
    EXPECT_EQ(type.holsterSlotName, "belt_left");
    EXPECT_EQ(type.holsterTranslation, Math::Vector3(0.1f, 0.2f, 0.3f));
    ASSERT_EQ(type.shellEjectPositions.size(), 3u);
    EXPECT_EQ(type.shellEjectPositions[0], Math::Vector3(1, 2, 3));
    EXPECT_EQ(type.shellEjectPositions[1], Math::Vector3());
    EXPECT_EQ(type.shellEjectPositions[2], Math::Vector3(4, 5, 6));
    EXPECT_EQ(type.shellVelocity, Math::Vector3(0, 2, -1));
    EXPECT_TRUE(type.shellsFired);
    EXPECT_EQ(type.flashModel, "flash");
    EXPECT_EQ(type.flashPos, Math::Vector3(0, 0.1f, 0.5f));
    // The slot's glow, since no number applies.
    EXPECT_EQ(type.glow, (Game::ItemGlow{true, 0, 80, 0, 0.9f, false}));
    EXPECT_EQ(EntityTypes::holsterSlot(type.holsterSlotName), 3);
}

// NEXT_EXECUTION adds a set after the one every type starts with, so three such lines give four
// sets. executionSet(n) yields executions[n - 1] only when that set names an EXECUTE_TVP.
// EXECUTE_BONE truncates: 3.7 gives 3, NaN leaves 0 and -1e20 clamps to the int32 minimum.
TEST(EntityTypes, Executions) {
    const EntityType type = one({{"NEXT_EXECUTION"},
                                 {"EXECUTE_TVP", "knife_exec_2"},
                                 {"EXECUTE_MODEL", "blade"},
                                 {"EXECUTE_MODEL"},
                                 {"EXECUTE_BONE", "3.7"},
                                 {"EXECUTE_PLAYER_WEAPON_DESTROY_TIME"},
                                 {"EXECUTE_HEAD_SEVER_TIME", "1.5"},
                                 {"NEXT_EXECUTION"},
                                 {"EXECUTE_TVP", "first"},
                                 {"EXECUTE_TVP", "knife_exec_3"},
                                 {"EXECUTE_BONE", "nan"},
                                 {"EXECUTE_HUNTER_WEAPON_DROP_TIME", "0.4f"},
                                 {"EXECUTE_HEAD_EXPLODE_TIME", "x"},
                                 {"NEXT_EXECUTION"},
                                 {"EXECUTE_BONE", "-1e20"}});
    ASSERT_EQ(type.executions.size(), 4u);
    EXPECT_EQ(type.executionSet(1), nullptr); // NEXT_EXECUTION came before any EXECUTE_TVP
    ASSERT_NE(type.executionSet(2), nullptr);
    EXPECT_TRUE(type.hasExecutions());
    const EntityType::Execution& second = *type.executionSet(2);
    EXPECT_EQ(second.tvpName, "knife_exec_2");
    EXPECT_EQ(second.model, "blade"); // a line without a value changes nothing
    EXPECT_EQ(second.bone, 3);
    EXPECT_FLOAT_EQ(second.playerWeaponDestroyTime, 0.0f); // a bare line turns -1 into 0
    EXPECT_FLOAT_EQ(second.headSeverTime, 1.5f);
    const EntityType::Execution& third = type.executions[2];
    EXPECT_EQ(third.tvpName, "knife_exec_3"); // a later line overwrites
    EXPECT_EQ(third.bone, 0);                 // NaN keeps 0
    EXPECT_FLOAT_EQ(third.hunterWeaponDropTime, 0.4f);
    EXPECT_FLOAT_EQ(third.headExplodeTime, 0.0f);
    EXPECT_FLOAT_EQ(third.playerWeaponDestroyTime, -1.0f);
    EXPECT_EQ(type.executions[3].bone, -2147483647 - 1); // clamped, not wrapped
    EXPECT_EQ(type.executionSet(4), nullptr);            // no timed vector pairs named
    EXPECT_EQ(type.executionSet(5), nullptr);
    EXPECT_EQ(type.executionSet(-1), nullptr);
}

// Each COLLECTABLE_TYPE is looked up in the constant table regardless of case, and the value found
// sets both number and initialNumber. Both knife records are loaded, even though their names
// differ only in case.
TEST(EntityTypes, NumbersFromTheScriptConstants) {
    const EntityTypes types = loadEntityTypes({
        {"pills", {{"CLASS", "EC_COLLECTABLE"}, {"COLLECTABLE_TYPE", "CT_PainKillers"}}},
        {"glock", {{"CLASS", "EC_WEAPON"}, {"COLLECTABLE_TYPE", "ct_glock"}}}, // only CT_GLOCK is stored
        {"mixed", {{"CLASS", "EC_WEAPON"}, {"COLLECTABLE_TYPE", "CT_GLOCK"}}},
        {"shells",
         {{"CLASS", "EC_COLLECTABLE"}, {"COLLECTABLE_TYPE", "ct_shells"}, {"HOLSTER_SLOT", "BACK"}}},
        {"wide", {{"CLASS", "EC_COLLECTABLE"}, {"COLLECTABLE_TYPE", "ct_wide"}}},
        {"KNIFE", {{"CLASS", "EC_WEAPON"}, {"COLLECTABLE_TYPE", "ct_knife"}}},
        {"knife", {{"CLASS", "EC_WEAPON"}, {"COLLECTABLE_TYPE", "ct_knife"}, {"MODEL", "second"}}},
    });
    struct Case {
        const char* name;
        int32_t number;
    } cases[] = {{"pills", 8}, {"glock", 0}, {"mixed", 0}, {"shells", 103}, {"wide", 5}, {"knife", 18}};
    for (const Case& c : cases) {
        const EntityType* type = types.find(c.name);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->number, c.number) << c.name;
        EXPECT_EQ(type->initialNumber, c.number) << c.name;
    }
    EXPECT_EQ(types.find("pills")->collectableType, "CT_PainKillers"); // kept as written
    // pills gets its glow from number 8 without any HOLSTER_SLOT line.
    EXPECT_EQ(types.find("pills")->glow, (Game::ItemGlow{true, 80, 80, 80, 0.9f, true}));
    EXPECT_EQ(types.find("shells")->glow, (Game::ItemGlow{true, 60, 30, 0, 0.8f, false})); // number first

    // Lookups: any case by name, the first of two of one name, the first of a number.
    EXPECT_EQ(types.find("Knife")->model, "KNIFE");
    EXPECT_EQ(types.find("PILLS"), types.find("pills"));
    EXPECT_EQ(types.find("pill"), nullptr);
    // Name and number lookups both return the first match in file order. glock precedes mixed,
    // both 0, and KNIFE precedes knife, both 18. KNIFE has no MODEL line, so the model found for
    // Knife is its own name.
    EXPECT_EQ(types.findByNumber(0), types.find("glock"));
    EXPECT_EQ(types.findByNumber(18), types.find("KNIFE"));
    EXPECT_EQ(types.findByNumber(103), types.find("shells"));
    EXPECT_EQ(types.findByNumber(77), nullptr);

    // Without constants every number is 0; a second load replaces the table.
    EntityTypes reloaded = types;
    // The reload runs on a copy, leaving types untouched. It drops every old type, knife included,
    // and with an empty table the number is 0.
    reloaded.load(Assets::RecordFile::parse(TestSupport::writeRecordText(
                      {{"pills", {{"CLASS", "EC_COLLECTABLE"}, {"COLLECTABLE_TYPE", "CT_PAINKILLERS"}}}})),
                  {});
    ASSERT_EQ(reloaded.types().size(), 1u);
    EXPECT_EQ(reloaded.find("pills")->number, 0);
    EXPECT_EQ(reloaded.find("knife"), nullptr);
    EXPECT_EQ(reloaded.findByNumber(18), nullptr);
}

// Slot names match in any case but only in full: BACK is 1 through SPECIAL 5, while empty, shorter
// and longer names give 0.
TEST(EntityTypes, HolsterSlots) {
    struct Case {
        const char* name;
        int32_t slot;
    } cases[] = {{"BACK", 1},    {"belt_right", 2}, {"belt_left", 3}, {"Belt_Rear", 4},
                 {"SPECIAL", 5}, {"", 0},           {"BELT", 0},      {"BACKPACK", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(EntityTypes::holsterSlot(c.name), c.slot) << c.name;
}

} // namespace
