#include "Assets/bsp_world.h"
#include "Assets/collision_file.h"
#include "Assets/dff_reader.h"
#include "Assets/instance_file.h"
#include "Assets/read_file.h"
#include "Assets/txd_reader.h"
#include "tests/support/sample_root.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(SampleLevel, EveryLevelFileReads) {
    TestSupport::TempDir root;
    TestSupport::writeSampleRoot(root.path());
    std::string level = root.str() + "levels/" + TestSupport::sampleLevelName() + "/";

    auto textures = Assets::loadTxdForLevel(level + "pak/scene1pc.txd");
    ASSERT_TRUE(textures.has_value()) << textures.error().message;
    ASSERT_EQ(textures.value().size(), 5u); // floor, wall, crate_shadow, sky and exit
    for (const auto& image : textures.value())
        EXPECT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height) * 4) << image.name;

    auto world = Assets::readBspWorld(level + "scene1.bsp");
    ASSERT_TRUE(world.has_value()) << world.error().message;
    EXPECT_EQ(world.value().sectors.size(), 5u);
    // The floor's three quads, the rats' yard and the strip beside it, four walls, the ladder's landing.
    EXPECT_EQ(world.value().triangleCount, 20u);
    EXPECT_EQ(world.value().layoutMatches, 5u);
    EXPECT_EQ(world.value().materials, (std::vector<std::string>{"floor", "wall", "INV_barrier.tga"}));
    auto decals = Assets::readBspWorld(level + "scene2.bsp");
    ASSERT_TRUE(decals.has_value()) << decals.error().message;
    EXPECT_EQ(decals.value().materials, (std::vector<std::string>{"crate_shadow", "sky", "exit"}));
    auto propTextures = Assets::loadTxd(level + "pak/modelspc.txd");
    ASSERT_TRUE(propTextures.has_value()) << propTextures.error().message;
    EXPECT_EQ(propTextures.value().size(), 1u);

    auto models = Assets::readDff(level + "pak/modelspc.dff");
    ASSERT_TRUE(models.has_value()) << models.error().message;
    // The props, the hunters' figure, their pistol, the lever, the items, the radio, the blade, the gas
    // can held while pouring, the pistol's shell casing and the brick.
    ASSERT_EQ(models.value().size(), 14u);
    ASSERT_EQ(models.value()[0].atomics.size(), 2u); // the crate's damage stages
    EXPECT_EQ(models.value()[0].atomics[0].name, "crate_L0");
    EXPECT_EQ(models.value()[0].atomics[1].name, "crate_L1");
    EXPECT_EQ(models.value()[0].atomics[0].geometry->triangles.size(), 4u);
    ASSERT_EQ(models.value()[2].atomics.size(), 2u);
    EXPECT_EQ(models.value()[2].atomics[1].name, "lamp_L1");
    EXPECT_EQ(models.value()[3].atomics.at(0).geometry->triangles.size(), 12u); // the closed barrel
    auto bytes = Assets::readFile(level + "pak/modelspc.dff");
    ASSERT_TRUE(bytes.has_value());
    const auto clumps =
        Assets::indexClumps(bytes.value(), {"crate", "door", "lamp", "barrel", "hunter_test", "glock_gun",
                                            "Gen_Switch", "Glock_(CT)", "GasCan"});
    EXPECT_EQ(clumps, (std::unordered_map<std::string, int32_t>{{"crate", 0},
                                                                {"door", 1},
                                                                {"lamp", 2},
                                                                {"barrel", 3},
                                                                {"hunter_test", 4},
                                                                {"glock_gun", 5},
                                                                {"Gen_Switch", 6},
                                                                {"Glock_(CT)", 7},
                                                                {"GasCan", 8}}));
    EXPECT_EQ(Assets::indexClumps(bytes.value(), {"Gas_Can"}).size(), 1u); // the can held while pouring

    auto collisions = Assets::parseCol(level + "collisions.col");
    ASSERT_TRUE(collisions.has_value()) << collisions.error().message;
    EXPECT_EQ(collisions.value().entries.size(), 5u);

    auto instances = Assets::parseInst(level + "entity.inst");
    ASSERT_TRUE(instances.has_value()) << instances.error().message;
    ASSERT_EQ(instances.value().size(), 7u);
    EXPECT_EQ(instances.value()[1].typeName, "crate");
    EXPECT_EQ(instances.value()[1].className, "Base_Inst");
    EXPECT_EQ(instances.value()[3].className, "Light_Inst");
    EXPECT_EQ(instances.value()[5].className, "Hunter_Inst");
    EXPECT_EQ(instances.value()[5].typeName, "hunter_test");
    EXPECT_EQ(instances.value()[5].name, "hunter01");
    EXPECT_EQ(instances.value()[6].name, "hunter02");
    auto more = Assets::parseInst(level + "entity2.inst");
    ASSERT_TRUE(more.has_value()) << more.error().message;
    // crate02, the cart, the barrel, the trigger, the switch, the ladder, the pistol, the gas can, save01,
    // the brick, the radio, the generator the can is poured into, lamp03, the cut-scene zone trig_cut and
    // the exit.
    EXPECT_EQ(more.value().size(), 16u);
    EXPECT_TRUE(std::ranges::any_of(more.value(), [](const auto& r) { return r.name == "generator01"; }));
}
