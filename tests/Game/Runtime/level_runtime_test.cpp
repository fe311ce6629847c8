#include "Game/Runtime/level_runtime.h"
#include "tests/support/qvpk_writer.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

std::string loadCapturingLog(Game::LevelRuntime& runtime, const Game::LevelRuntime::Setup& setup) {
    testing::internal::CaptureStderr();
    runtime.load(setup);
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(LevelRuntime, LoadsTheTypeDataFromTheTuningPack) {
    TestSupport::TempDir root;
    const std::string level = "Sample07";
    const std::string pack =
        root.write("Data/Tune.Pak", TestSupport::writeQvpk(TestSupport::sampleTuningFiles(level),
                                                           TestSupport::sampleTuningPackScramble()));
    Game::LevelRuntime runtime;
    const std::string log =
        loadCapturingLog(runtime, {level, root.str() + "levels/" + level + "/", pack, root.str()});
    EXPECT_EQ(log,
              "runtime: 5 tuning files, 7 sounds, 2 hunter records; vision 25 m, fists 8/6.5 at 0.35 s\n");
    EXPECT_TRUE(runtime.typeData.loaded);
    EXPECT_EQ(runtime.setup.levelName, level);

    // The sample crate: a sleeping rigid box of wood.
    ASSERT_TRUE(runtime.typeData.entityPhysics.contains("crate"));
    const Game::EntityPhysics& crate = runtime.typeData.entityPhysics.at("crate");
    EXPECT_EQ(crate.type.physicsClass, Game::PC_RIGID_CUBOID);
    EXPECT_FALSE(crate.type.turnedOn || crate.type.immovable);
    EXPECT_EQ(crate.material, Game::materialIndex("MATERIAL_WOOD"));
    EXPECT_EQ(runtime.typeData.hunterType("hunter").voice, "POLICE_SMALL");
    const Game::HunterType placed = runtime.typeData.hunterType("hunter_test"); // hunter01 of entity.inst
    EXPECT_EQ(placed.hitPoints, 100);
    EXPECT_EQ(placed.koTime, 3);
    EXPECT_EQ(placed.voice, "POLICE_MEDIUM");
    ASSERT_NE(runtime.typeData.findFirearm("glock"), nullptr);
    EXPECT_EQ(runtime.typeData.findFirearm("glock")->flashFx, "gun_flash");
    EXPECT_EQ(runtime.typeData.staminaTotalSprintTime, 15);
}

TEST(LevelRuntime, WithoutThePackKeepsTheShippedDefaults) {
    TestSupport::TempDir root;
    struct Case {
        const char* what;
        std::string pack;
        std::string error;
    } cases[] = {
        {"missing", root.str() + "Data/None.Pak", "cannot open " + root.str() + "Data/None.Pak"},
        {"not a pack", root.write("Data/Text.Pak", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}),
         "not an QVPK file"},
    };
    for (const Case& c : cases) {
        Game::LevelRuntime runtime;
        EXPECT_EQ(loadCapturingLog(runtime, {"level", root.str() + "levels/level/", c.pack, root.str()}),
                  "runtime: no tuning pak (" + c.error + "), shipped AI defaults\n")
            << c.what;
        EXPECT_FALSE(runtime.typeData.loaded) << c.what;
        EXPECT_EQ(runtime.typeData.frustumRange, 30) << c.what;
    }
}
