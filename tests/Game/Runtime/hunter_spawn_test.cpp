/*
 * Drives LevelRuntime's hunter spawning through the TestLevel fixture: the load spawns the level's
 * own instances, and later hunters are spawned by hand while their stderr is captured. The checks
 * cover the Hunter fields, the entity records, the weapon and drop-ammo maps, and the log lines
 * each spawn prints. Further tests check the model library the runtime takes over from the level
 * world, the skin, ammo, mutilate and kill natives called through callNative, and the OnDeath
 * handler that runs one frame after a kill. load() has to come before any spawn; start() and
 * update() are called where scripts must run.
 */
#include "Game/Characters/character.h"
#include "Game/Characters/dff_library.h"
#include "Game/Runtime/hunter_spawn_rules.h"
#include "Game/Runtime/test_switches.h"
#include "Renderer/mesh.h"
#include "tests/support/call_native.h"
#include "tests/support/sample_character.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

namespace {

using Game::Script::Value;
using TestSupport::callNative;
using TestSupport::TestLevel;

// Every instance made here stands at {2, 2, 0} with the identity rotation and instance id 900. The
// parameters are read by position: the first is health, the fifth the melee weapon and the sixth
// the gun, so a shorter list leaves those out.
Assets::InstRecord hunterInstance(const std::string& type, const std::string& name,
                                  std::vector<int32_t> params) {
    return {type, name, "Hunter_Inst", {2, 2, 0}, {0, 0, 0, 1}, std::move(params), 900};
}

Game::Character& characterOf(Game::Hunter& hunter) {
    // Dereferences without a check, so it only suits hunters whose character was built.
    return *hunter.character->character();
}

// Spawns one hunter after the load and returns the handle with what the spawn printed.
std::pair<uint32_t, std::string> spawn(TestLevel& level, const Assets::InstRecord& instance) {
    // The capture has to end in GetCapturedStderr before any other capture starts, which is why it
    // starts and stops inside this helper.
    testing::internal::CaptureStderr();
    const uint32_t handle = level.runtime->spawnHunter(instance);
    return {handle, testing::internal::GetCapturedStderr()};
}

TEST(HunterSpawn, TheTestLevelSpawnsHunter01) {
    TestLevel level;
    const std::string log = level.load();
    // The spawn line gives the name, the body model, the skin letter and the voice. Skin A is the
    // base skin.
    EXPECT_NE(log.find("runtime: hunter hunter01 Test_BodM1 skin A voice none\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(" carries "), std::string::npos) << log; // melee 6 and gun 7 are none
    EXPECT_NE(log.find("runtime: entities 8, triggers 2, hunters 1,"), std::string::npos) << log;
    const std::string started = level.start();
    EXPECT_NE(started.find("programs waiting for their entity: ghost\n"), std::string::npos) << started;

    ASSERT_EQ(level.runtime->hunters.size(), 1u);
    Game::Hunter& hunter = *level.runtime->hunters[0];
    // The class is 0 because "Test_" is no known family prefix. The heading pi comes from the
    // identity rotation of the instance.
    EXPECT_EQ(hunter.bodyClass, 0);
    EXPECT_EQ(hunter.bodySize, 'M');
    EXPECT_FLOAT_EQ(hunter.heading, std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(hunter.health, 100.0f);
    EXPECT_EQ(hunter.heldItemType, nullptr);
    EXPECT_EQ(level.runtime->hunterModels.at(&hunter), "Test_BodM1");
    const auto* record = level.runtime->entity(level.runtime->findEntity("hunter01"));
    ASSERT_NE(record, nullptr);
    // The entity looked up by name points back at this same Hunter object and keeps the instance
    // id from the level's own record.
    EXPECT_EQ(record->kind, Game::LevelRuntime::EntityKind::Hunter);
    EXPECT_EQ(record->hunter, &hunter);
    EXPECT_EQ(record->instanceId, 1);
    EXPECT_TRUE(characterOf(hunter).hasMeshes);
}

TEST(HunterSpawn, WithoutTheModelFileNoHunterIsTried) {
    TestLevel level;
    // Without the model file the load reports the read failure, spawns no hunter and leaves the
    // runtime with no model library.
    level.files.levelFiles.erase("pak/modelspc.dff");
    const std::string log = level.load();
    EXPECT_NE(log.find("runtime: cannot read " + level.levelFolder() + "pak/modelspc.dff\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(", hunters 0,"), std::string::npos) << log;
    EXPECT_EQ(level.runtime->modelLibrary, nullptr);
}

// The runtime's model library is the file the level world placed its props from: the clumps found
// there for the props' model names are taken over, not searched again, and answer as a search would.
TEST(HunterSpawn, TheModelLibraryTakesOverTheWorldsPropLookups) {
    // rawSearches counts real searches through the clumps. The runtime's library must give the
    // same index for every prop name as a fresh load does, without adding a search. The fresh load
    // pays one search per prop name.
    TestLevel level;
    level.load();
    const Game::LevelWorld& world = level.world;
    EXPECT_EQ(world.propModelPath, level.levelFolder() + "pak/modelspc.dff");
    ASSERT_FALSE(world.propClumps.empty());

    Game::DffLibrary& library = *level.runtime->modelLibrary;
    Game::Character::LoadOptions options;
    options.modelPath = world.propModelPath;
    auto searched = Game::DffLibrary::load(options);
    ASSERT_NE(searched, nullptr);
    const uint32_t searchesBefore = library.rawSearches;
    for (const auto& [name, index] : world.propClumps) {
        SCOPED_TRACE(name);
        EXPECT_EQ(library.clumpIndexByName.at(name), index);
        const Assets::DffClump* found = searched->findClump(name);
        // A pointer difference into clumps gives the index, and -1 stands for not found.
        EXPECT_EQ(found ? found - searched->clumps.data() : -1, index);
        const Assets::DffClump* taken = library.findClump(name);
        EXPECT_EQ(taken ? taken - library.clumps.data() : -1, index);
    }
    EXPECT_EQ(library.rawSearches, searchesBefore);
    EXPECT_EQ(searched->rawSearches, world.propClumps.size());

    // A world placed from another file hands nothing over: every name in the memo was searched.
    level.world.propModelPath = level.root.str() + "elsewhere.dff";
    auto other = std::make_unique<Game::LevelRuntime>();
    testing::internal::CaptureStderr();
    // The second runtime loads the same files with the world's model path changed, and its log is
    // captured and thrown away.
    other->load(level.setup());
    testing::internal::GetCapturedStderr();
    ASSERT_NE(other->modelLibrary, nullptr);
    // Every name this library holds came from its own search. The first library holds more names
    // than it searched for, because the world's lookups were handed to it.
    EXPECT_EQ(other->modelLibrary->rawSearches, other->modelLibrary->clumpIndexByName.size());
    EXPECT_GT(library.clumpIndexByName.size(), library.rawSearches);
}

TEST(HunterSpawn, WeaponsByParameters) {
    TestLevel level;
    // Only these two weapon types exist in this level, so any other name from the weapon tables
    // resolves to no type.
    level.files.entityTypes.push_back(
        {"M_B_Bat_(CT)", {{"CLASS", "EC_WEAPON"}, {"MODEL", "revolver_gun"}, {"HOLSTER_SLOT", "BACK"}}});
    level.files.entityTypes.push_back(
        {"Glock_(CT)", {{"CLASS", "EC_WEAPON"}, {"MODEL", "revolver_gun"}, {"WEAPON", "6shooter"}}});
    // Items hang on bone 1075, so these hunters have the skinned figure as body.
    const auto figure = TestSupport::writeSampleFigure("Arm_BodM1");
    std::vector<uint8_t>& models = level.files.levelFiles["pak/modelspc.dff"];
    models.insert(models.end(), figure.begin(), figure.end());
    level.load();
    const Game::EntityType* bat = level.runtime->entityTypes.find("M_B_Bat_(CT)");
    const Game::EntityType* glock = level.runtime->entityTypes.find("Glock_(CT)");
    struct Case {
        std::vector<int32_t> params;
        const Game::EntityType* melee;
        const Game::EntityType* gun;
        const Game::EntityType* held;
    };
    const Case cases[] = {
        {{100, 0, 0, 0}, nullptr, nullptr, nullptr},   // four parameters: no weapon
        {{100, 0, 0, 0, 4}, bat, nullptr, bat},        // five: melee only
        {{100, 0, 0, 0, 5, 0}, bat, glock, bat},       // both: the melee weapon
        {{100, 0, 0, 0, 6, 0}, nullptr, glock, glock}, // melee 6 is none
        {{100, 0, 0, 0, 17, 7}, nullptr, nullptr, nullptr},
        {{100, 0, 0, 0, 14, 1}, bat, nullptr, bat},    // Glock_Torch_(CT) is no type of this level
        {{100, 0, 0, 0, 0, 0}, nullptr, glock, glock}, // no type Pipe_(CT): the gun
    };
    // Each case gets its own name, armed0 to armed6, so no spawn takes over an entity made by an
    // earlier one.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "armed" + std::to_string(n++);
        const auto [handle, log] = spawn(level, hunterInstance("Arm_BodM1", name, c.params));
        ASSERT_NE(handle, 0u) << name;
        Game::Hunter& hunter = *level.runtime->entity(handle)->hunter;
        EXPECT_EQ(level.runtime->hunterWeapons.at(&hunter).melee, c.melee) << name;
        EXPECT_EQ(level.runtime->hunterWeapons.at(&hunter).gun, c.gun) << name;
        EXPECT_EQ(hunter.heldItemType, c.held) << name;
        if (c.held)
            EXPECT_NE(log.find("runtime: hunter " + name + " carries " + c.held->name + "\n"),
                      std::string::npos)
                << log;
        else
            EXPECT_EQ(log.find(" carries "), std::string::npos) << log;
    }
    // The gun fills the clip and the firearm record; the bat is a plain item.
    Game::Hunter& gunman = *level.runtime->entity(level.runtime->findEntity("armed3"))->hunter;
    ASSERT_NE(gunman.firearm, nullptr);
    EXPECT_EQ(gunman.roundsInClip, 12);
    EXPECT_TRUE(characterOf(gunman).hasAttachment("revolver_gun", 1075));

    // The override arms every hunter, whatever its parameters.
    setenv("TAVOMIRE_HUNTER_WEAPON", "Glock_(CT)", 1);
    Game::TestSwitches::reset();
    const uint32_t forced = spawn(level, hunterInstance("Arm_BodM1", "forced", {100, 0, 0, 0})).first;
    unsetenv("TAVOMIRE_HUNTER_WEAPON");
    Game::TestSwitches::reset();
    EXPECT_EQ(level.runtime->entity(forced)->hunter->heldItemType, glock);

    // Taking the item out of the hand.
    level.runtime->unequipHunter(gunman);
    EXPECT_EQ(gunman.heldItemType, nullptr);
    EXPECT_EQ(gunman.firearm, nullptr);
    EXPECT_EQ(gunman.roundsInClip, 0);
    EXPECT_FALSE(characterOf(gunman).hasAttachment("revolver_gun", 1075));
}

TEST(HunterSpawn, BodiesHeadsHealthSkinsAndEntities) {
    TestLevel level;
    // Replaces the level's first entity type with a Test_BodM1 record that sets the health to 70
    // and lists two skin textures.
    level.files.entityTypes[0] = {"Test_BodM1",
                                  {{"CLASS", "EC_HUNTER"},
                                   {"HIT_POINTS", "70"},
                                   {"SKIN_TEX", "Test_BodM1B_128"},
                                   {"SKIN_TEX", "Test_BodM1C_128"}}};
    std::vector<uint8_t>& models = level.files.levelFiles["pak/modelspc.dff"];
    // The hostage body and the figure are appended to the model file before load(), so the
    // runtime's library can find them.
    const auto hostageBody = TestSupport::boxClump("Hos_Bod2", 0.5f, 1.6f, "skin");
    const auto figure = TestSupport::writeSampleFigure("Test_BodB1"); // with a head bone to try
    for (const auto* clump : {&hostageBody, &figure})
        models.insert(models.end(), clump->begin(), clump->end());
    level.load();
    Game::LevelRuntime& runtime = *level.runtime;
    // The two SKIN_TEX lines end up under the lower-cased model name.
    ASSERT_EQ(runtime.typeData.skinTextures.at("test_bodm1").size(), 2u);

    // Health: the first parameter when it is 1 or more, else the record's.
    struct HealthCase {
        int32_t first;
        float health;
    };
    // Parameters 0 and -1 both fall back to the record's 70.
    for (const HealthCase c : {HealthCase{0, 70}, HealthCase{-1, 70}, HealthCase{55, 55}}) {
        const uint32_t handle =
            spawn(level, hunterInstance("Test_BodM1", "hp" + std::to_string(c.first), {c.first})).first;
        EXPECT_FLOAT_EQ(runtime.entity(handle)->hunter->health, c.health) << c.first;
    }

    // The skin is drawn from the runtime's generator: with two SKIN_TEX textures one draw in [0, 2].
    std::mt19937 reference = runtime.random;
    const uint32_t expected = Game::drawSkinVariant(2, reference);
    auto [skinned, log] = spawn(level, hunterInstance("Test_BodM1", "skinned", {}));
    EXPECT_NE(log.find(std::string("runtime: hunter skinned Test_BodM1 skin ") + char('A' + expected) +
                       " voice none\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(runtime.random == reference);

    // A type without a record: its own name as body, the head by "Hed", one output used for no skin.
    reference = runtime.random;
    // A body with no type record has no skin list, yet its spawn still uses one generator output,
    // so the reference skips one.
    reference.discard(1);
    std::tie(skinned, log) = spawn(level, hunterInstance("Test_BodB1", "nobody", {}));
    ASSERT_NE(skinned, 0u);
    EXPECT_TRUE(runtime.random == reference);
    EXPECT_NE(log.find("[model] attach: no clump 'Test_HedB1'"), std::string::npos) << log;
    EXPECT_NE(log.find("runtime: hunter nobody Test_BodB1 skin A voice none\n"), std::string::npos) << log;

    const uint32_t hostage = spawn(level, hunterInstance("Hos_Bod2", "hostage", {})).first;
    // Family 3 and size '2' match the rules table for "Hos_Bod2".
    EXPECT_EQ(runtime.entity(hostage)->hunter->bodyClass, 3);
    EXPECT_EQ(runtime.entity(hostage)->hunter->bodySize, '2');

    // A missing body: nothing at all.
    const size_t before = runtime.hunters.size();
    // An unknown body model returns handle 0 and leaves both the hunter list and the entities
    // unchanged.
    EXPECT_EQ(spawn(level, hunterInstance("Nobody_Here", "ghost2", {})).first, 0u);
    EXPECT_EQ(runtime.hunters.size(), before);
    EXPECT_EQ(runtime.findEntity("ghost2"), 0u);

    // An entity of the name is reused.
    const uint32_t existing = runtime.addEntity("waiting", Game::LevelRuntime::EntityKind::Object, {});
    EXPECT_EQ(spawn(level, hunterInstance("Test_BodM1", "WAITING", {})).first, existing);
    EXPECT_EQ(runtime.entity(existing)->kind, Game::LevelRuntime::EntityKind::Hunter);
    EXPECT_EQ(runtime.entity(existing)->instanceId, 900);
}

TEST(HunterSpawn, SkinNativesSwapTheBodyTexture) {
    TestLevel level;
    // Adds one skin, B, to the level's own record, so variant 1 exists and variant 2 does not.
    level.files.entityTypes[0].lines.push_back({"SKIN_TEX", "Test_BodM1B_128"});
    level.load();
    Game::LevelRuntime& runtime = *level.runtime;
    const std::vector<uint8_t> pixel{10, 20, 30, 255};
    // Both pictures are added after load() and before the natives run, so they can be found when a
    // native changes the skin.
    level.world.textures.addPicture("Test_BodM1A_128", 1, 1, pixel, 0);
    level.world.textures.addPicture("Test_BodM1B_128", 1, 1, pixel, 0);
    const Renderer::RgbaImage* a = level.world.textures.find("Test_BodM1A_128");
    const Renderer::RgbaImage* b = level.world.textures.find("Test_BodM1B_128");
    Game::Character& body = characterOf(*runtime.hunters[0]);
    ASSERT_FALSE(body.meshes.empty());
    // The lambda reads the first body mesh's texture at the moment it is called, not once.
    const auto texture = [&] { return body.meshes[0]->material.texture; };

    // All three natives must change the body's first mesh in the same way. The upper-case name
    // still finds hunter01, and the real 1.9 is cut down to variant 1, which is B.
    for (const char* native : {"sethunterskin", "sethunterheadskin", "setpedskintextureid"}) {
        callNative(runtime, native, {Value::fromString("HUNTER01"), Value::fromReal(1.9)});
        EXPECT_EQ(texture(), b) << native;
        callNative(runtime, native, {Value::fromString("hunter01"), Value::fromInteger(0)});
        EXPECT_EQ(texture(), a) << native; // variant 0 restores the base skin
    }
    // Each of these two calls is made while the texture is A, so an unchanged A shows that nothing
    // happened.
    callNative(runtime, "sethunterskin", {Value::fromString("hunter01"), Value::fromInteger(2)});
    EXPECT_EQ(texture(), a); // beyond the SKIN_TEX count: nothing
    callNative(runtime, "sethunterskin", {Value::fromString("nobody"), Value::fromInteger(1)});
    EXPECT_EQ(texture(), a);

    // The real 7.8 is cut down to 7 drop rounds.
    callNative(runtime, "sethunterdropammo", {Value::fromString("hunter01"), Value::fromReal(7.8)});
    EXPECT_EQ(runtime.hunterDropAmmo.at(runtime.hunters[0].get()), 7);
    callNative(runtime, "sethunterdropammo", {Value::fromString("crate01"), Value::fromInteger(3)});
    // A name that is not a hunter adds no entry to the map.
    EXPECT_EQ(runtime.hunterDropAmmo.size(), 1u);
}

TEST(HunterSpawn, KillAndMutilate) {
    TestLevel level;
    level.load();
    level.start();
    Game::LevelRuntime& runtime = *level.runtime;
    // With aiLog on, the native prints its script trace line, which the capture below compares
    // exactly.
    runtime.aiLog = true;
    Game::Hunter& hunter = *runtime.hunters[0];

    testing::internal::CaptureStderr();
    callNative(runtime, "mutilatehunter", {Value::fromString("hunter01")});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[script] MutilateHunter hunter01\n");
    EXPECT_EQ(hunter.state, Game::HunterState::Dead);
    ASSERT_EQ(runtime.mutilatedHunters.size(), 1u);
    testing::internal::CaptureStderr();
    // A hunter that is already dead is neither traced nor recorded a second time.
    callNative(runtime, "mutilatehunter", {Value::fromString("hunter01")}); // dead: nothing
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(runtime.mutilatedHunters.size(), 1u);

    runtime.playerHealth = 80;
    callNative(runtime, "killentity", {Value::fromString("player")});
    EXPECT_EQ(runtime.playerHealth, 0.0f);
}

TEST(HunterSpawn, KilledHunterRunsOnDeathNextFrame) {
    TestLevel level;
    level.load();
    level.start();
    // This first update runs the scripts that start the level before the kill.
    level.update(0.1f);
    Game::LevelRuntime& runtime = *level.runtime;
    callNative(runtime, "killentity", {Value::fromString("hunter01")});
    EXPECT_EQ(runtime.hunters[0]->state, Game::HunterState::Dead);
    // The kill is counted at once, but the OnDeath handler that raises "deaths" only runs on the
    // next update.
    EXPECT_EQ(runtime.pendingKills, 1);
    level.update(0.1f);
    EXPECT_EQ(level.levelInteger("deaths"), 1);
}

} // namespace
