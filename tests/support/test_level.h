#pragma once

#include "Game/AI/hunter.h"
#include "Game/AI/player_snapshot.h"
#include "Game/Characters/character.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Renderer/scene.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/inst_writer.h"
#include "tests/support/qls_writer.h"
#include "tests/support/qvpk_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// The files of the test level "TESTLVL" before they are written. Each part of the level runtime adds
// its own files through its own add...Files function (test_level_<part>.cpp); a test may change any of
// them before TestLevel::load writes them.
struct TestLevelFiles {
    std::vector<InstRecordDesc> instances; // entity.inst
    std::vector<QlsScriptChunk> scripts;   // scripts/TESTLVL.qls
    std::vector<TextRecord> aiTypes;       // the pack's aiTypeData.ini
    std::vector<TextRecord> entityTypes;   // the pack's entityTypeData.ini of the level
    std::optional<std::vector<PackedFile>> extraPackFiles = std::vector<PackedFile>{}; // nothing: no pack
    std::map<std::string, std::vector<uint8_t>> levelFiles; // by path below the level folder
    std::map<std::string, std::vector<uint8_t>> rootFiles;  // by path below the game root
    std::string constants;                                  // the script constants file
};

// The core level: the player's start, hunter01 ("Test_BodM1" at file (6, 0, 0), parameters
// [100, 0, 0, 0, 6, 7]), trig_a (radius 2 at file (0, -5, 0)), save point save01 (radius 1.5 at file
// (0, 5, 0)), switch01 and crate01; a floor at y 0 from -20 to 20 prelit 10/255 where x < 0 and white
// where x > 0; the graph d0 (-10, 0, 0), d1 (-10, 10, 0) in "area_dark", l0 (10, 0, 0), l1 (10, -10, 0)
// in "area_lit", chained, radius 2; the scripts of "TESTLVL", "player", "hunter01" and "ghost"; the
// tuning pack with SAFE_ZONE_% 20, DARKNODE_% 10, the volume distances and the hunter type Test_BodM1.
void addCoreFiles(TestLevelFiles& files);
// What the later parts of the runtime add (each in its own file).
void addViewFiles(TestLevelFiles& files);
void addEffectFiles(TestLevelFiles& files);
void addHunterFiles(TestLevelFiles& files);
void addTriggerFiles(TestLevelFiles& files);
void addObjectFiles(TestLevelFiles& files);
// The voice constants (voice_hooded1voice2 and voice_bunny2voice1 7, voice_hoodedvoice 8, voice_hooded1 9),
// a hunter-speech table whose voice SFX_H1V2_ says ALERT (two samples), SEE_YOU, CALL_FOR_BACKUP and O_K,
// and two floors beside the core one: class 2 ("steel_floor", x -5..5, z 40..60) and class 16, which has
// no footsteps ("soft_floor", z -60..-40); between them and the core floor lie gaps.
void addAudioFiles(TestLevelFiles& files);
// The gun effects' dictionary below the game root (test_level_gun_fx.cpp).
void addGunFxFiles(TestLevelFiles& files);
// The natives tests' second program of crate01 (Loop, Ping, Halt, OutArgs; test_level_natives.cpp);
// not part of testLevelFiles(), so only the tests that add it see its programs and level variables.
void addNativeFiles(TestLevelFiles& files);
// The door and inventory natives' part of it (test_level_natives_doors.cpp).
void addDoorAndInventoryNativeFiles(TestLevelFiles& files);
// What addNativeFiles adds for the HUD natives: the buddy program "crate01hud" and the wall at z 16
// (test_level_natives_hud.cpp).
void addHudNativeFiles(TestLevelFiles& files);
// Clips of the footstep tests: Sneak_Walk_Fwd 1.2 s, Walk_Fwd 1 s, Run_Fwd 0.8 s, Idle 2 s.
std::map<std::string, FakeBody::Clip> footstepClips();
// The hunter-speech table's file below the game root; the setup names it when the files hold it.
inline constexpr const char* kHunterSpeech = "hunter_speech.txt";
// A floor quad at y 0 over x0..x1, z0..z1, drawn with the named material.
struct FloorPatch {
    float x0, x1, z0, z1;
    std::string material;
};
// scene1.bsp: the core floor and the patches (in mirrored pairs, so the world's centre stays put).
std::vector<uint8_t> testLevelWorld(const std::vector<FloorPatch>& patches);
// The door, items, gas can and mover of the world-object tests.
void addObjectInstances(TestLevelFiles& files);
// A rigid upright quad model named by its top frame, for pak/modelspc.dff.
std::vector<uint8_t> boxClump(const char* name, float width, float height, const char* texture);
// Every part's files.
TestLevelFiles testLevelFiles();

// A hunter with a fake body (the locomotion clips) added to the runtime with its entity record; the
// body may be one of the caller's.
Game::Hunter& addFakeHunter(Game::LevelRuntime& runtime, const std::string& name, const Math::Vector3& feet,
                            float heading = 0.0f, std::unique_ptr<FakeBody> body = nullptr);

// A fake body whose full character has meshes, so the hunter counts as loaded (it can be locked on to).
class LoadedBody : public FakeBody {
public:
    LoadedBody() { full.hasMeshes = true; }
    Game::Character* character() override { return &full; }
    Game::Character full;
};

// The test level loaded headless: its files in a temporary game root, the level world in a scene that
// no renderer draws, the collision world and the level runtime.
class TestLevel {
public:
    static constexpr const char* kName = "TESTLVL";

    TestLevelFiles files = testLevelFiles();
    TempDir root;
    Renderer::Scene scene;
    Game::LevelWorld world;
    Game::CollisionWorld collision;
    std::unique_ptr<Game::LevelRuntime> runtime = std::make_unique<Game::LevelRuntime>();

    std::string levelFolder() const { return root.str() + "levels/" + kName + "/"; }
    std::string packPath() const { return root.str() + "tuning.pak"; }
    // Writes the files, loads the level world and the collision world (their lines are dropped) and
    // then the runtime; returns what the runtime's load wrote to std::cerr. So do start and update.
    std::string load();
    // The same with a setup of the test's own (made from setup()).
    std::string load(const Game::LevelRuntime::Setup& runtimeSetup);
    std::string start();
    Game::LevelRuntime::Setup setup() const;
    // One update.
    std::string update(float dt, const Game::PlayerSnapshot& snapshot);
    std::string update(float dt) { return update(dt, player); }

    // A hunter with a fake body (the locomotion clips) added to the runtime with its entity record.
    Game::Hunter& addHunter(const std::string& name, const Math::Vector3& feet, float heading = 0.0f);
    static FakeBody& body(Game::Hunter& hunter) { return HunterHarness::body(hunter); }

    // The snapshot that update(dt) passes: standing at the origin, lit.
    Game::PlayerSnapshot player = playerAt({0.0f, 0.0f, 0.0f}, 1.0f);
    static Game::PlayerSnapshot playerAt(const Math::Vector3& feet, float light);
    // A level variable of the level's program (its globals).
    int64_t levelInteger(const std::string& variable) const;
    // Calls the registered native as a task of the script engine would.
    Game::Script::Value callNative(const std::string& name, std::vector<Game::Script::Value> args);

    // Writes the level's files into the root (load does this first).
    void writeFiles() const;
};

} // namespace TestSupport
