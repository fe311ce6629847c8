/*
 * Checks how TypeData::load turns physics and entity-type records into tables: physics types,
 * entity physics with material indices, player values, and hunter types with hide health, heads
 * and skins. Each test builds record files in memory and passes them to load from tuning_pack.h,
 * keyed by file kind. Lookups use lower-cased names because the stored keys are lower case
 * whatever the record's spelling.
 */
#include "tuning_pack.h"

#include <random>

using namespace TuningPack;
using Game::TypeData;

namespace {

// Crate gives its class in lower case and has no MASS line; Barrel's centre of mass has only two
// components and its IMMOVABLE value is a word, not a number.
const std::vector<TestSupport::RecordSpec> kPhysicsFile = {
    {"Crate", {{"CLASS", "pc_rigid_cuboid"}, {"FRICTION_TYPE", "SLIDING"}, {"TURNED_ON"}, {"BOUNCE", "0.3"}}},
    {"Barrel",
     {{"CLASS", "PC_WOBBLY"},
      {"CENTRE_OF_MASS", "0", "0.5"},
      {"MASS", "40"},
      {"FRICTION_TYPE", "proper_friction"},
      {"IMMOVABLE", "yes"}}},
};

} // namespace

TEST(TypeDataPhysics, PhysicsTypes) {
    const TypeData data = load({{kPhysics, kPhysicsFile}});
    const Game::PhysicsType& crate = data.physicsTypes.at("crate");
    EXPECT_EQ(crate.physicsClass, Game::PC_RIGID_CUBOID);
    // No MASS line, so the mass stays 1.
    EXPECT_EQ(crate.mass, 1);
    // SLIDING is not proper friction, and TURNED_ON takes effect without a value.
    EXPECT_FALSE(crate.properFriction);
    EXPECT_TRUE(crate.turnedOn);
    EXPECT_FALSE(crate.immovable || crate.noGravity);
    EXPECT_FLOAT_EQ(crate.bounce, 0.3f);
    const Game::PhysicsType& barrel = data.physicsTypes.at("barrel");
    // PC_WOBBLY loads as PC_POINT_MASS, and the missing third centre-of-mass component stays 0.
    EXPECT_EQ(barrel.physicsClass, Game::PC_POINT_MASS);
    EXPECT_EQ(barrel.centreOfMass, (std::array<float, 3>{0, 0.5f, 0}));
    EXPECT_EQ(barrel.mass, 40);
    EXPECT_TRUE(barrel.properFriction);
    EXPECT_TRUE(barrel.immovable);
}

TEST(TypeDataPhysics, EntityPhysicsAndMaterials) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> lines;
        bool stored;
        int material;
        bool iron;
    } cases[] = {
        {"glass shard", {{"PHYSICS", "CRATE"}, {"MATERIAL", "material_glasshard"}}, true, 17, false},
        {"no material", {{"PHYSICS", "crate"}, {"MADEOFIRON"}}, true, 0, true},
        {"unknown material", {{"PHYSICS", "crate"}, {"MATERIAL", "MATERIAL_CHEESE"}}, true, 0, false},
        {"last material", {{"PHYSICS", "crate"}, {"MATERIAL", "MATERIAL_IRON_BAR_DOOR"}}, true, 62, false},
        {"physics type the file lacks", {{"PHYSICS", "anvil"}}, false, 0, false},
        {"physics line without a value", {{"PHYSICS"}}, false, 0, false},
    };
    // PHYSICS and MATERIAL values match regardless of case. An unknown material leaves 0 and
    // MATERIAL_IRON_BAR_DOOR is index 62. The record is dropped when its physics type is absent
    // from the file or the PHYSICS line has no value.
    for (const Case& c : cases) {
        const TypeData data = load({{kPhysics, kPhysicsFile}, {kEntityTypes, {{"Box_A", c.lines}}}});
        ASSERT_EQ(data.entityPhysics.contains("box_a"), c.stored) << c.what;
        if (!c.stored)
            continue;
        const Game::EntityPhysics& box = data.entityPhysics.at("box_a");
        EXPECT_EQ(box.material, c.material) << c.what;
        EXPECT_EQ(box.madeOfIron, c.iron) << c.what;
        // Every stored case refers to Crate, so its class is copied into the entity.
        EXPECT_EQ(box.type.physicsClass, Game::PC_RIGID_CUBOID) << c.what;
    }
    // Without the physics file nothing is stored; the entity file still counts.
    std::string summary;
    const TypeData alone = load({{kEntityTypes, {{"Box_A", {{"PHYSICS", "crate"}}}}}}, &summary);
    EXPECT_TRUE(alone.entityPhysics.empty());
    // The summary counts the entity file alone as one tuning file.
    EXPECT_TRUE(summary.starts_with("1 tuning files"));

    // materialIndex matches names regardless of case, as the lower-case trolley name shows.
    EXPECT_EQ(Game::materialIndex("MATERIAL_NONE"), 0);
    EXPECT_EQ(Game::materialIndex("material_shopping_trolley"), 56);
    EXPECT_EQ(Game::materialIndex("MATERIAL_BUSH_SOLID"), 58);
    EXPECT_EQ(Game::materialIndex(""), -1);
}

TEST(TypeDataPhysics, Player) {
    const TypeData data =
        load({{kEntityTypes,
               {{"Player",
                 {{"CLASS", "ec_player"},
                  {"HIT_POINTS", "150"},
                  {"MIN_THROW_VELOCITY", "3", "x"},
                  {"ZOOM_LEVELS", "4", "8"},
                  {"EXECUTE_STAGE_TIMES", "1.5"}}},
                {"PlayerExtra", {{"CLASS", "EC_PLAYER"}, {"HIT_POINTS", "120"}, {"KO_TIME", "3"}}}}}});
    EXPECT_EQ(data.hitPoints, 120); // a later player record applies after the first
    EXPECT_EQ(data.koTime, 3);
    // The x leaves the second component at its starting 2, and the third keeps 5.
    EXPECT_EQ(data.minThrowVelocity, (std::array<float, 3>{3, 2, 5}));
    EXPECT_EQ(data.zoomLevels, (std::array<float, 2>{4, 8}));
    // Only one value is given, so the second stays 5.
    EXPECT_EQ(data.executeStageTimes, (std::array<float, 2>{1.5f, 5}));
    EXPECT_TRUE(data.hunterTypes.empty());
}

TEST(TypeDataPhysics, HuntersHideHealthFromTheFixedSeed) {
    const Files files{{kEntityTypes,
                       {{"Thug", {{"CLASS", "EC_HUNTER"}, {"MODEL", "thug_body"}}},
                        {"Boss", {{"CLASS", "EC_HUNTER"}, {"HIDE_HEALTH", "42"}}},
                        {"Guard", {{"CLASS", "ec_hunter"}, {"VOICE", "smiley_big"}}}}}};
    // The reference: the standard generator with the same seed, one draw per hunter record in order.
    std::mt19937 reference(1212761157);
    float expected[3];
    for (float& value : expected)
        value = 30.0f + static_cast<float>(reference() >> 21) * 20.0f / 2047.0f;

    // Two passes show that each load restarts the generator from the same seed instead of
    // continuing its sequence.
    for (int pass = 0; pass < 2; ++pass) {
        std::string summary;
        const TypeData data = load(files, &summary);
        EXPECT_EQ(summary, "1 tuning files, 5 sounds, 3 hunter records; vision 30 m, fists 7.5/6 at 0.4 s");
        EXPECT_EQ(data.hunterTypes.at("thug").hideHealth, expected[0]) << pass;
        EXPECT_EQ(data.hunterTypes.at("boss").hideHealth, 42) << pass; // its draw still happens
        // Guard takes the third draw because Boss consumed the second, even though its HIDE_HEALTH
        // line overrode it.
        EXPECT_EQ(data.hunterTypes.at("guard").hideHealth, expected[2]) << pass;
        for (const char* name : {"thug", "guard"}) {
            EXPECT_GE(data.hunterTypes.at(name).hideHealth, 30) << name;
            EXPECT_LE(data.hunterTypes.at(name).hideHealth, 50) << name;
        }
        // The voice is stored upper-cased.
        EXPECT_EQ(data.hunterTypes.at("guard").voice, "SMILEY_BIG");
    }
}

TEST(TypeDataPhysics, HunterModelsHeadsAndSkins) {
    const TypeData data =
        load({{kEntityTypes,
               {{"Hunter_A",
                 {{"CLASS", "EC_HUNTER"},
                  {"MODEL", "Body_A"},
                  {"HEAD", "HEAD_LATER"},
                  {"SKIN_TEX", "a_skin1"},
                  {"SKIN_TEX", "a_skin2"},
                  {"SKIN_TEX"},
                  {"HARDHEAD"},
                  {"HIT_POINTS", "80"}}},
                {"Body_B", {{"SKIN_TEX", "b_own"}}},
                {"Hunter_B",
                 {{"CLASS", "EC_HUNTER"}, {"MODEL", "body_b"}, {"SKIN_TEX", "b_hunter"}, {"HEAD", "nobody"}}},
                {"Head_Later", {{"MODEL", "HeadModel_X"}}},
                {"Hunter_C", {{"CLASS", "EC_HUNTER"}, {"MODEL", "Body_C"}}}}}});
    // hunterType matches the name regardless of case.
    const Game::HunterType a = data.hunterType("HUNTER_A");
    EXPECT_EQ(a.model, "Body_A");
    EXPECT_EQ(a.headModel, "HeadModel_X"); // HEAD names a record later in the file
    // The bare SKIN_TEX line adds nothing.
    EXPECT_EQ(a.skins, (std::vector<std::string>{"a_skin1", "a_skin2"}));
    EXPECT_TRUE(a.hardHead);
    EXPECT_EQ(a.hitPoints, 80);
    // The model without skins of its own shares the hunter's.
    EXPECT_EQ(data.skinTextures.at("body_a"), (std::vector<std::string>{"a_skin1", "a_skin2"}));
    // A model with its own skins keeps them.
    EXPECT_EQ(data.skinTextures.at("body_b"), (std::vector<std::string>{"b_own"}));
    // A HEAD naming no record leaves the head model empty.
    EXPECT_EQ(data.hunterType("hunter_b").headModel, "");
    EXPECT_EQ(data.hunterType("hunter_b").skins, (std::vector<std::string>{"b_hunter"}));
    // A hunter without skins gives its model none.
    EXPECT_FALSE(data.skinTextures.contains("body_c"));
    EXPECT_FALSE(data.hunterType("hunter_c").hardHead);
}

// Records repeating one name collect their skins under it, but a model shares only the skins of the
// hunter record that names it: one copy per record, never the whole growing list.
TEST(TypeDataPhysics, RepeatedHunterNamesShareOnlyTheirOwnSkins) {
    // Three records share the name Thug, each with its own model and skin.
    std::vector<TestSupport::RecordSpec> records;
    for (int i = 0; i < 3; ++i)
        records.push_back({"Thug",
                           {{"CLASS", "EC_HUNTER"},
                            {"MODEL", "body" + std::to_string(i)},
                            {"SKIN_TEX", "skin" + std::to_string(i)}}});
    const TypeData data = load({{kEntityTypes, records}});
    // Under the hunter name the three records' skins accumulate in order, while body2 gets only
    // the skin of the record naming it.
    EXPECT_EQ(data.skinTextures.at("thug"), (std::vector<std::string>{"skin0", "skin1", "skin2"}));
    EXPECT_EQ(data.skinTextures.at("body2"), (std::vector<std::string>{"skin2"}));
    EXPECT_EQ(data.hunterType("thug").model, "body2");
    // The hunter type itself reflects only the last record.
    EXPECT_EQ(data.hunterType("thug").skins, (std::vector<std::string>{"skin2"}));
}
