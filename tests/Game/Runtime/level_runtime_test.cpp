/*
 * Tests LevelRuntime::load against a temporary game root holding a tuning pack, level splines and
 * a script-constants file. Each test captures the load's stderr and compares only the lines about
 * the pack, tables and constants. It then checks the type data, weather, camera splines and entity
 * types that load filled in. The cases cover a full load, a load missing splines and constants,
 * and a load where the pack is missing or is not a pack.
 */
#include "Game/Runtime/level_runtime.h"
#include "tests/support/qvpk_writer.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fills a Setup from its five paths and names; nothing else in the Setup is set.
Game::LevelRuntime::Setup setupOf(const std::string& level, const std::string& folder,
                                  const std::string& pack, const std::string& root,
                                  const std::string& constants) {
    Game::LevelRuntime::Setup setup;
    setup.levelName = level;
    setup.levelFolder = folder;
    setup.packPath = pack;
    setup.gameRoot = root;
    setup.constantsPath = constants;
    return setup;
}

// The load's lines about the tuning pack, the tables and the script constants: those before the
// level's objects (their first line counts the damageable props), and the constants' line after them.
std::string loadCapturingLog(Game::LevelRuntime& runtime, const Game::LevelRuntime::Setup& setup) {
    // Capture must begin before load, so that every line the load writes to stderr is caught.
    testing::internal::CaptureStderr();
    runtime.load(setup);
    const std::string log = testing::internal::GetCapturedStderr();
    // The tables' lines end where the level text's line (or, without one, the props') begins.
    const size_t text = std::min(log.find("text: "), log.find("runtime: level text"));
    // If the damageable-props line comes before any level-text line, the cut is made there
    // instead.
    std::string tables = log.substr(0, std::min(text, log.find("runtime: damageable props")));
    const size_t constants = log.find("runtime: script constants missing");
    // Adds the constants-missing line back, up to and including its newline, since it comes after
    // the level's object lines that were cut.
    if (constants != std::string::npos)
        tables += log.substr(constants, log.find('\n', constants) + 1 - constants);
    return tables;
}

} // namespace

TEST(LevelRuntime, LoadsTheTypeDataFromTheTuningPack) {
    TestSupport::TempDir root;
    const std::string level = "Sample07";
    const std::string pack =
        root.write("Data/Tune.Pak", TestSupport::writeQvpk(TestSupport::sampleTuningFiles(level),
                                                           TestSupport::sampleTuningPackScramble()));
    const std::string folder = root.str() + "levels/" + level + "/";
    root.write("levels/" + level + "/spl/splines.spl", TestSupport::writeSampleSplines());
    // Both spellings of the glock constant are given. The test expects 41, the lower-case entry.
    const std::string constants = root.write("config/script_constants.txt", "CT_GLOCK 40\nct_glock 41\n");
    Game::LevelRuntime runtime;
    const std::string log = loadCapturingLog(runtime, setupOf(level, folder, pack, root.str(), constants));
    EXPECT_EQ(log, "runtime: 5 tuning files, 7 sounds, 2 hunter records; vision 25 m, fists 8/6.5 at 0.35 s\n"
                   "runtime: particle effects 1\n"
                   "runtime: level setup: weather WINDY, fog 30..90 m, sky (96, 120, 160), shadow props 1\n"
                   "runtime: camera splines 2\n");
    EXPECT_TRUE(runtime.typeData.loaded);
    EXPECT_EQ(runtime.setup.levelName, level);

    // The sample crate: a sleeping rigid box of wood.
    ASSERT_TRUE(runtime.typeData.entityPhysics.contains("crate"));
    const Game::EntityPhysics& crate = runtime.typeData.entityPhysics.at("crate");
    EXPECT_EQ(crate.type.physicsClass, Game::PC_RIGID_CUBOID);
    EXPECT_FALSE(crate.type.turnedOn || crate.type.immovable);
    EXPECT_EQ(crate.material, Game::materialIndex("MATERIAL_WOOD"));
    EXPECT_EQ(runtime.typeData.hunterType("hunter").voice, "POLICE_SMALL");
    // A hunter type placed in the level by entity.inst, read back with its own hit points, KO time
    // and voice.
    const Game::HunterType placed = runtime.typeData.hunterType("hunter_test"); // hunter01 of entity.inst
    EXPECT_EQ(placed.hitPoints, 100);
    EXPECT_EQ(placed.koTime, 3);
    EXPECT_EQ(placed.voice, "POLICE_MEDIUM");
    ASSERT_NE(runtime.typeData.findFirearm("glock"), nullptr);
    EXPECT_EQ(runtime.typeData.findFirearm("glock")->flashFx, "gun_flash");
    EXPECT_EQ(runtime.typeData.staminaTotalSprintTime, 15);

    // The tables of this level: the weather's shadow casters, camera paths, the entity types with the
    // lower-cased collectable type's constant.
    EXPECT_EQ(runtime.weather.shadowProps, std::vector<std::string>{"crate"});
    ASSERT_NE(runtime.cameraSplines.find("INTRO_LOOK"), nullptr);
    EXPECT_FALSE(runtime.cameraSplines.find("INTRO_LOOK")->follow);
    EXPECT_EQ(runtime.cameraSplines.find("header"), nullptr);
    // Six entity types: the sample's three plus the gas can, the blade and the brick.
    ASSERT_EQ(runtime.entityTypes.types().size(), 6u); // with the gas can, the blade and the brick
    const Game::EntityType* glock = runtime.entityTypes.find("glock");
    ASSERT_NE(glock, nullptr);
    EXPECT_EQ(glock->number, 41);
    EXPECT_TRUE(glock->isWeapon);
    EXPECT_NE(glock->executionSet(1), nullptr);
    // Painkillers have no entry in the constants file, so their number is 0.
    EXPECT_EQ(runtime.entityTypes.find("painkillers")->number, 0);
}

TEST(LevelRuntime, MissingPiecesOfTheLevel) {
    TestSupport::TempDir root;
    const std::string level = "Sample07";
    const std::string folder = root.str() + "levels/" + level + "/";
    const std::string pack =
        root.write("Data/Tune.Pak", TestSupport::writeQvpk(TestSupport::sampleTuningFiles(level),
                                                           TestSupport::sampleTuningPackScramble()));
    // No splines.spl: no camera line. No constants: every number is 0.
    Game::LevelRuntime runtime;
    const std::string log =
        loadCapturingLog(runtime, setupOf(level, folder, pack, root.str(), root.file("none.txt")));
    EXPECT_EQ(log, "runtime: 5 tuning files, 7 sounds, 2 hunter records; vision 25 m, fists 8/6.5 at 0.35 s\n"
                   "runtime: particle effects 1\n"
                   "runtime: level setup: weather WINDY, fog 30..90 m, sky (96, 120, 160), shadow props 1\n"
                   "runtime: script constants missing (" +
                       root.file("none.txt") + ")\n");
    EXPECT_EQ(runtime.cameraSplines.size(), 0u);
    ASSERT_NE(runtime.entityTypes.find("glock"), nullptr);
    EXPECT_EQ(runtime.entityTypes.find("glock")->number, 0);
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
        // Rewrites the same constants file for each case, so constants still load when the pack
        // does not.
        const std::string constants = root.write("constants.txt", "ct_glock 41\n");
        EXPECT_EQ(loadCapturingLog(
                      runtime, setupOf("level", root.str() + "levels/level/", c.pack, root.str(), constants)),
                  "runtime: no tuning pak (" + c.error + "), shipped AI defaults\n")
            << c.what;
        // Without the pack, the weather and the tuning values keep their built-in defaults, and no
        // entity types are loaded.
        EXPECT_EQ(runtime.weather.describe(),
                  "weather none, fog off (far clip 120 m), sky (2.04, 2.04, 5.1), shadow props 0")
            << c.what;
        EXPECT_TRUE(runtime.entityTypes.types().empty()) << c.what;
        EXPECT_EQ(runtime.constants.at("ct_glock"), 41) << c.what;
        EXPECT_FALSE(runtime.typeData.loaded) << c.what;
        EXPECT_EQ(runtime.typeData.frustumRange, 30) << c.what;
    }
}
