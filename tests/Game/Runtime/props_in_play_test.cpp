/*
 * Exercises damageable props, explosions and the glue between physics props and the level.
 * PropLevel adds a damageable crate, a "blast" weapon with its shot, and a crate01 script counting
 * OnStartExploding to the test level's files. An optional hook may change those files before
 * loading and starting the level. Tests then call damageProp, playerAttackProps, explode and
 * updatePhysicsProps on the runtime. They check health, stages, AI sounds, world items, collision
 * sets, the random stream and the stderr text captured by stderrOf.
 */
#include "Game/Characters/character.h"
#include "Game/Runtime/physics_props.h"
#include "Game/World/level_world.h"
#include "tests/support/call_native.h"
#include "tests/support/col_writer.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

using Game::LevelRuntime;
using Game::Script::Value;
using Math::Vector3;
using TestSupport::TestLevel;
using TestSupport::TestLevelFiles;

// crate01 of the test level stands at the world's (-3, 0, -3).
constexpr Vector3 kCrate{-3, 0, -3};

// Appends RECORD text to a pack file of the test level, creating the file when it is missing.
void addPackText(TestLevelFiles& files, const std::string& path, const std::string& text) {
    // A file already queued under the same stored name gets the text appended, so several records
    // can share one pack file; otherwise a new packed file is added.
    for (TestSupport::PackedFile& file : *files.extraPackFiles)
        if (file.storedName == path) {
            file.data += text;
            return;
        }
    files.extraPackFiles->push_back({path, text});
}

// The crate becomes damageable (100 hit points, stage 0 down to 50 %, then stage 1) and the pack gains
// the explosion "blast" (radius 0.2, damage 10, player damage 8); crate01 counts its explosions.
void addPropFiles(TestLevelFiles& files) {
    // The crate type is pushed last, so hooks can edit or replace it through entityTypes.back().
    files.entityTypes.push_back(
        {"crate", {{"HIT_POINTS", "100"}, {"LOD_DATA", "0", "x", "50"}, {"LOD_DATA", "1", "x", "0"}}});
    addPackText(
        files, "levels\\global\\data\\WeaponTypeData.ini",
        TestSupport::writeRecordText({{"Blast", {{"CLASS", "WC_EXPLODER"}, {"SHOT_TYPE_1", "blast_shot"}}}}));
    addPackText(files, "levels\\global\\data\\ShotTypeData.ini",
                TestSupport::writeRecordText(
                    {{"blast_shot", {{"SIZE", "0.2"}, {"DAMAGE", "10"}, {"PLAYER_DAMAGE", "8"}}}}));
    // The script is named after crate01, and a prop that a script program is named after never
    // drops its DAMAGE_SPAWN item.
    TestSupport::QlsScriptChunk crate;
    crate.name = crate.entityName = "crate01";
    crate.source = "scriptmain crate01;\nentity crate01 : et_name;\n"
                   "var blasts : level_var integer;\n"
                   "script OnStartExploding;\nbegin blasts := blasts + 1; end;\n"
                   "end\n";
    files.scripts.push_back(crate);
}

struct PropLevel {
    TestLevel level;
    LevelRuntime& runtime = *level.runtime;
    std::string loadLog;
    // The hook runs after the default files are added, so it can edit or remove them. The load log
    // is kept for the prop count checks.
    explicit PropLevel(void (*change)(TestLevelFiles&) = nullptr) {
        addPropFiles(level.files);
        if (change)
            change(level.files);
        loadLog = level.load();
        level.start();
    }
    // at(0) throws when no damageable prop was loaded instead of reading an empty list.
    Game::DamageableProp& crate() { return runtime.damageableProps.at(0); }
};

// A body whose character has no meshes: a hunter whose model is not loaded.
class MeshlessBody : public TestSupport::FakeBody {
public:
    // Returning a character without meshes is what makes the blow pass this body by.
    Game::Character* character() override { return &meshless; }
    Game::Character meshless;
};

using TestSupport::stderrOf;

// 51 points from 100 leave 49 %, below stage 0's 50 %, so the crate moves to stage 1 and logs
// once. Later blows stay silent, and health stops at 0 rather than going negative.
TEST(DamageableProps, StagesFollowHealthAndTheFirstLoweringIsReportedOnce) {
    PropLevel s;
    EXPECT_NE(s.loadLog.find("runtime: damageable props 1\n"), std::string::npos) << s.loadLog;
    Game::DamageableProp& crate = s.crate();
    EXPECT_EQ(crate.stage, 0);
    EXPECT_FLOAT_EQ(crate.health, 100.0f);
    const std::string first = stderrOf([&] { s.runtime.damageProp(crate, 51, false); });
    EXPECT_EQ(first, "[runtime] crate01 damaged (49%)\n");
    EXPECT_EQ(crate.stage, 1);
    EXPECT_TRUE(crate.damaged);
    EXPECT_EQ(stderrOf([&] { s.runtime.damageProp(crate, 10, false); }), "");
    EXPECT_EQ(stderrOf([&] { s.runtime.damageProp(crate, 1000, false); }), "");
    EXPECT_EQ(crate.health, 0.0f);
    EXPECT_EQ(crate.stage, 1);
    // A NaN blow changes nothing.
    s.runtime.damageProp(crate, std::nanf(""), false);
    EXPECT_EQ(crate.health, 0.0f);
}

TEST(DamageableProps, StartPercentagesQuietHitsAndOrderOfTheStages) {
    // The instance's first param becomes the starting health: 40 gives 40 of the 100 hit points.
    PropLevel started([](TestLevelFiles& files) {
        for (TestSupport::InstRecordDesc& instance : files.instances)
            if (instance.name == "crate01")
                instance.params = {40};
    });
    EXPECT_FLOAT_EQ(started.crate().health, 40.0f);
    EXPECT_EQ(started.crate().stage, 0); // shown as placed until damaged
    // A quiet blow of 0.5 takes health to 39.5, below 50 %, so the stage lowers without a log
    // line.
    EXPECT_EQ(stderrOf([&] { started.runtime.damageProp(started.crate(), 0.5f, true); }), "");
    EXPECT_EQ(started.crate().stage, 1);
    EXPECT_TRUE(started.crate().damaged);

    // The LOD_DATA lines are out of order, plus one whose stage is not a number. The test expects
    // the two valid stages and stage 1 after a 1-point blow.
    PropLevel reversed([](TestLevelFiles& files) {
        files.entityTypes.back() = {"crate",
                                    {{"HIT_POINTS", "100"},
                                     {"LOD_DATA", "1", "x", "0"},
                                     {"LOD_DATA", "0", "x", "50"},
                                     {"LOD_DATA", "two", "x", "7"}}};
    });
    ASSERT_EQ(reversed.crate().stages.size(), 2u); // the line whose stage is no number is skipped
    reversed.runtime.damageProp(reversed.crate(), 1, false);
    EXPECT_EQ(reversed.crate().stage, 1);

    // A type with zero hit points makes no damageable prop, and the load log reports a count of 0.
    PropLevel none([](TestLevelFiles& files) {
        files.entityTypes.back() = {
            "crate", {{"HIT_POINTS", "0"}, {"LOD_DATA", "0", "x", "50"}, {"LOD_DATA", "1", "x", "0"}}};
    });
    EXPECT_TRUE(none.runtime.damageableProps.empty());
    EXPECT_NE(none.loadLog.find("runtime: damageable props 0\n"), std::string::npos);
}

// playerAttackProps takes the attacker's position and yaw first. A blow reaches only what lies in
// front of the attacker, and a prop it hits emits LURE_MEDIUM unless a hunter is hit by the same
// blow.
TEST(DamageableProps, ThePlayersBlowOnAPropOnlyMakesAMediumNoise) {
    PropLevel s;
    s.runtime.aiSounds.clear();
    // Facing the crate (yaw 0 faces -z) from 1 m south of it.
    s.runtime.playerAttackProps(kCrate + Vector3{0, 0, 1}, 0.0f, 60, 1.1f, 0, "Fists");
    ASSERT_EQ(s.runtime.aiSounds.size(), 1u);
    EXPECT_EQ(s.runtime.aiSounds[0].name, "LURE_MEDIUM");
    EXPECT_LT(s.crate().health, 100.0f);
    // Turned away: a blow into the air makes no noise and leaves the crate alone.
    s.runtime.aiSounds.clear();
    const float health = s.crate().health;
    s.runtime.playerAttackProps(kCrate + Vector3{0, 0, 1}, std::numbers::pi_v<float>, 60, 1.1f, 0, "Fists");
    EXPECT_TRUE(s.runtime.aiSounds.empty());
    EXPECT_EQ(s.crate().health, health);

    // A blow that reaches a hunter makes no noise of its own, even when a prop is hit with it.
    Game::Hunter* hunter = nullptr;
    for (const std::unique_ptr<Game::Hunter>& h : s.runtime.hunters)
        if (h->name == "hunter01")
            hunter = h.get();
    ASSERT_NE(hunter, nullptr);
    ASSERT_NE(hunter->character, nullptr);
    // Half a metre beyond the crate on the line of the blow, the hunter is hit together with the
    // crate.
    hunter->position = kCrate + Vector3{0, hunter->groundOffset, -0.5f};
    const float hunterHealth = hunter->health;
    s.runtime.playerAttackProps(kCrate + Vector3{0, 0, 1}, 0.0f, 60, 1.1f, 0, "Fists");
    EXPECT_TRUE(s.runtime.aiSounds.empty());
    EXPECT_LT(hunter->health, hunterHealth);
    EXPECT_LT(s.crate().health, health);

    // A hunter whose model is not loaded is passed by: the blow meets the prop alone.
    hunter->position = kCrate + Vector3{20, hunter->groundOffset, 0};
    // The meshless hunter stands between attacker and crate, 0.3 m from the crate. It takes no
    // damage and neither stops nor silences the blow.
    Game::Hunter& unloaded = TestSupport::addFakeHunter(s.runtime, "unloaded", kCrate + Vector3{0, 0, 0.3f},
                                                        0.0f, std::make_unique<MeshlessBody>());
    const float unloadedHealth = unloaded.health;
    s.runtime.playerAttackProps(kCrate + Vector3{0, 0, 1}, 0.0f, 60, 1.1f, 0, "Fists");
    EXPECT_EQ(unloaded.health, unloadedHealth);
    ASSERT_EQ(s.runtime.aiSounds.size(), 1u);
    EXPECT_EQ(s.runtime.aiSounds[0].name, "LURE_MEDIUM");
}

// The first lowering of a stage: a NO_COL_ON_DAMAGE prop leaves the collision world even when damaged
// quietly; a DAMAGE_SPAWN item drops on one unbiased draw in three of a not-quiet lowering, at the
// prop's position moved by SPAWN_POSITION, and never for a prop that a script program is named after.
uint32_t referenceOneOfThree(std::mt19937& random) {
    // Picks 0, 1 or 2 from one 32-bit draw without bias. The top 32 bits of u·3 give the pick.
    // Since 2^32 mod 3 is 1, only a low word of 0 is biased, and that draw is replaced by another.
    for (;;) {
        const uint64_t u = random();
        if ((u * 3u) % (uint64_t(1) << 32) != 0)
            return static_cast<uint32_t>((u * 3u) >> 32);
    }
}

// The sphere entry under the crate type's name puts the prop in the collision world, which
// NO_COL_ON_DAMAGE acts on. SPAWN_POSITION 1 0 0 moves the item one unit along x.
void spawningCrate(TestLevelFiles& files) {
    std::vector<std::vector<std::string>>& lines = files.entityTypes.back().lines;
    lines.push_back({"NO_COL_ON_DAMAGE"});
    lines.push_back({"DAMAGE_SPAWN", "Brick_(CT)"});
    lines.push_back({"SPAWN_POSITION", "1", "0", "0"});
    TestSupport::ColEntryDesc ball;
    ball.name = "crate";
    ball.spheres = {{{0, 0.5f, 0}, 0.5f, {}}};
    files.levelFiles["collisions.col"] = TestSupport::colFile({ball});
}

TEST(DamageableProps, TheFirstLoweringTakesTheCollisionAndMayDropTheSpawn) {
    PropLevel quiet(spawningCrate);
    const int32_t id = quiet.crate().instanceId;
    ASSERT_EQ(quiet.level.collision.activeProps.count(id), 1u);
    // Even a quiet lowering moves the instance from activeProps to hiddenProps.
    quiet.runtime.damageProp(quiet.crate(), 60, true);
    EXPECT_EQ(quiet.level.collision.activeProps.count(id), 0u);
    EXPECT_EQ(quiet.level.collision.hiddenProps.count(id), 1u);

    // With crate01's script removed, the prop is allowed to drop its spawn.
    PropLevel s([](TestLevelFiles& files) {
        spawningCrate(files);
        std::erase_if(files.scripts,
                      [](const TestSupport::QlsScriptChunk& c) { return c.name == "crate01"; });
    });
    Game::DamageableProp& crate = s.crate();
    int drops = 0, draws = 0;
    // Each round resets the crate to full health, stage 0 and undamaged, so every 60-point blow is
    // a first lowering. The runtime and the reference get the same seed, and a drop is expected
    // only for a not-quiet blow whose reference pick is 0.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        for (const bool quietly : {true, false}) {
            crate.health = 100.0f;
            crate.stage = 0;
            crate.damaged = false;
            s.runtime.random.seed(seed);
            std::mt19937 reference(seed);
            const bool expected = !quietly && referenceOneOfThree(reference) == 0;
            const size_t items = s.runtime.worldItems.size();
            stderrOf([&] { s.runtime.damageProp(crate, 60, quietly); });
            ASSERT_EQ(s.runtime.worldItems.size(), items + (expected ? 1 : 0)) << seed << " " << quietly;
            // Only not-quiet blows draw, so draws counts those.
            draws += !quietly;
            if (!expected)
                continue;
            ++drops;
            const Game::WorldItem& brick = s.runtime.worldItems.back();
            EXPECT_EQ(brick.type, s.runtime.entityTypes.find("Brick_(CT)"));
            // The x offset of 1 is multiplied by world.scale, as engine positions are; z stays the
            // prop's.
            EXPECT_NEAR(brick.centre.x, crate.position.x + s.level.world.scale, 1e-4f) << seed;
            EXPECT_NEAR(brick.centre.z, crate.position.z, 1e-4f) << seed;
        }
    }
    // Over the twelve not-quiet draws, the spawn must drop at least once but not every time.
    EXPECT_GT(drops, 0);
    EXPECT_LT(drops, draws);

    // A script program named after the prop keeps the item back.
    PropLevel scripted(spawningCrate);
    // With crate01's script in place, no seed drops the item.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        scripted.crate().health = 100.0f;
        scripted.crate().stage = 0;
        scripted.crate().damaged = false;
        scripted.runtime.random.seed(seed);
        const size_t items = scripted.runtime.worldItems.size();
        stderrOf([&] { scripted.runtime.damageProp(scripted.crate(), 60, false); });
        EXPECT_EQ(scripted.runtime.worldItems.size(), items) << seed;
    }
}

// The three hunters stand 0, 0.5 and 0.6 m from the blast point along x. "BLAST" finds the
// lowercase weapon, and the log names it in lowercase.
TEST(Explosions, ReachHuntersThePlayerAndObjectsOnce) {
    PropLevel s;
    LevelRuntime& runtime = s.runtime;
    Game::Hunter& centre = s.level.addHunter("centre", {10, 0, 10});
    Game::Hunter& edge = s.level.addHunter("edge", {10.5f, 0, 10});
    Game::Hunter& outside = s.level.addHunter("outside", {10.6f, 0, 10});
    const float before = centre.health;
    const std::string log = stderrOf([&] { runtime.explode("BLAST", runtime.toScript({10, 0, 10})); });
    EXPECT_EQ(log, "[runtime] blast goes off\n");
    // Radius 0.2 counts as 0.5: the edge takes DAMAGE, the centre twice that, 0.6 m nothing.
    EXPECT_NEAR(before - centre.health, 2 * (before - edge.health), 1e-3f);
    EXPECT_LT(edge.health, before);
    EXPECT_EQ(outside.health, before);

    // An object 0.4 m from the centre is left alone; one 1 m beyond the radius is reached, once.
    EXPECT_EQ(stderrOf([&] {
                  runtime.explode("blast", runtime.toScript(kCrate + Vector3{0.4f, 0, 0}));
              }),
              "[runtime] blast goes off\n");
    const std::string reached = stderrOf([&] {
        runtime.explode("blast", runtime.toScript(kCrate + Vector3{1.5f, 0, 0}));
    });
    EXPECT_EQ(reached, "[runtime] the blast reaches crate01\n[runtime] blast goes off\n");
    EXPECT_EQ(stderrOf([&] {
                  runtime.explode("blast", runtime.toScript(kCrate + Vector3{1.5f, 0, 0}));
              }),
              "[runtime] blast goes off\n");
    // The crate's OnStartExploding runs on the next update; blasts is 1 because only the first
    // reaching blast counted.
    s.level.update(0.0f, TestLevel::playerAt({0, 0, 12}, 1.0f));
    EXPECT_EQ(s.level.levelInteger("blasts"), 1);

    // The player at the centre takes twice PLAYER_DAMAGE.
    runtime.playerSnapshot.position = {0, 0, 12};
    const float health = runtime.playerHealth;
    runtime.explode("blast", runtime.toScript({0, 0, 12}));
    EXPECT_FLOAT_EQ(health - runtime.playerHealth, 16.0f);

    // An unknown name: nothing at all.
    EXPECT_EQ(stderrOf([&] {
                  EXPECT_EQ(TestSupport::callNative(runtime, "createandfireweapon",
                                                    {Value::fromString("dud"), Value::fromVector({0, 0, 12})})
                                .kind,
                            Game::Script::ValueKind::Nil);
              }),
              "");
    EXPECT_FLOAT_EQ(health - runtime.playerHealth, 16.0f);
}

// propBumpNoise maps an impulse to a lure name or null. Here 20 to 33.3 give LURE_VERY_LOW, 40
// gives LURE_LOW and 120 gives LURE_MEDIUM. 0, a negative impulse, 50 to 100 and NaN give none.
TEST(PhysicsPropGlue, BumpNoisesByImpulseAndTheDropSwitchText) {
    struct Case {
        float impulse;
        const char* noise;
    };
    const Case cases[] = {
        {0, nullptr},         {-1, nullptr},           {20, "LURE_VERY_LOW"}, {33.3f, "LURE_VERY_LOW"},
        {40, "LURE_LOW"},     {50, nullptr},           {75, nullptr},         {100, nullptr},
        {120, "LURE_MEDIUM"}, {std::nanf(""), nullptr}};
    for (const Case& c : cases) {
        const char* noise = Game::propBumpNoise(c.impulse);
        EXPECT_EQ(noise ? std::string(noise) : std::string("none"), c.noise ? std::string(c.noise) : "none")
            << c.impulse;
    }
    // parseDropSwitch lowercases the hunter name and takes an optional time after "@", which
    // defaults to 0. A time that is not a number, or a null string, leaves the switch unarmed.
    const Game::DropSwitch timed = Game::parseDropSwitch("Hunter01@5");
    EXPECT_TRUE(timed.armed);
    EXPECT_EQ(timed.hunter, "hunter01");
    EXPECT_FLOAT_EQ(timed.time, 5.0f);
    const Game::DropSwitch now = Game::parseDropSwitch("hunter01");
    EXPECT_TRUE(now.armed);
    EXPECT_EQ(now.time, 0.0f);
    EXPECT_FALSE(Game::parseDropSwitch("hunter01@soon").armed);
    EXPECT_FALSE(Game::parseDropSwitch(nullptr).armed);
}

// A 1 m iron box falling from just above a capsule crushes it.
int addFallingBox(LevelRuntime& runtime, const Vector3& feet) {
    // The box starts 2.2 m above the feet, woken and already falling at 6 m/s. The returned index
    // addresses propPhysics.bodies.
    Game::PhysicsType type;
    type.physicsClass = Game::PC_RIGID_CUBOID;
    type.mass = 40;
    const int index = runtime.propPhysics.addBody(
        900 + int32_t(runtime.propPhysics.bodies.size()), type, true, feet + Vector3{0, 2.2f, 0},
        {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    runtime.propPhysics.wake(index);
    runtime.propPhysics.bodies[size_t(index)].velocity = {0, -6, 0};
    return index;
}

// Both spots get a falling box, but only the player below one is hurt and logged; the dead
// hunter's health stays.
TEST(PhysicsPropGlue, CrushesHurtThePlayerAndSpareDeadHunters) {
    PropLevel s;
    LevelRuntime& runtime = s.runtime;
    runtime.aiLog = true;
    Game::Hunter& dead = s.level.addHunter("corpse", {8, 0, 8});
    dead.state = Game::HunterState::Dead;
    const float corpseHealth = dead.health;
    addFallingBox(runtime, {0, 0, 0});
    addFallingBox(runtime, {8, 0, 8});
    const float health = runtime.playerHealth;
    std::string log;
    for (int frame = 0; frame < 20; ++frame)
        log += s.level.update(1.0f / 30.0f, TestLevel::playerAt({0, 0, 0}, 1.0f));
    EXPECT_NE(log.find("[physics] a prop crushes him ("), std::string::npos) << log;
    EXPECT_LT(runtime.playerHealth, health);
    EXPECT_EQ(log.find("crushes corpse"), std::string::npos) << log;
    EXPECT_EQ(dead.health, corpseHealth);
}

TEST(PhysicsPropGlue, TheImpactSoundsDrawOnceEachAndTheEntityFollowsItsBody) {
    PropLevel s;
    LevelRuntime& runtime = s.runtime;
    // -1 names no instance, so the handle is 0.
    EXPECT_EQ(runtime.entityOfInstance(-1), 0u);
    const uint32_t crate = runtime.findEntity("crate01");
    const LevelRuntime::EntityRecord* record = runtime.entity(crate);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(runtime.entityOfInstance(record->instanceId), crate);
    // Two impacts of a material without samples: no sound, but one draw each.
    const int body = addFallingBox(runtime, {12, 0, 12});
    runtime.propPhysics.bodies[size_t(body)].material = 13;
    // Each impact carries the body id, the point and a strength of 40.
    runtime.propPhysics.impacts.push_back({runtime.propPhysics.bodies[size_t(body)].id, {1, 2, 3}, 40});
    runtime.propPhysics.impacts.push_back({runtime.propPhysics.bodies[size_t(body)].id, {1, 2, 3}, 40});
    // The copy advanced by one draw per impact must equal the runtime's generator, which proves
    // exactly two draws were taken.
    std::mt19937 expected = runtime.random;
    // A negative accumulator keeps the step from running, so the box adds no impacts of its own.
    runtime.propPhysics.accumulator = -1.0f; // no substep this frame: only the recorded impacts
    runtime.updatePhysicsProps(0.0f, runtime.world());
    expected.discard(2);
    EXPECT_EQ(runtime.random, expected);
    EXPECT_TRUE(runtime.soundQueue.empty());
    // A sampled material: "#<sample>" at volume strength / 127.
    runtime.propPhysics.bodies[size_t(body)].material = 53;
    runtime.propPhysics.impacts.push_back({runtime.propPhysics.bodies[size_t(body)].id, {1, 2, 3}, 40});
    runtime.updatePhysicsProps(0.0f, runtime.world());
    ASSERT_EQ(runtime.soundQueue.size(), 1u);
    EXPECT_EQ(runtime.soundQueue[0].name.substr(0, 1), "#");
    EXPECT_FLOAT_EQ(runtime.soundQueue[0].volume, 40.0f / 127.0f);
    EXPECT_EQ(runtime.soundQueue[0].position, (Vector3{1, 2, 3}));
}

} // namespace
