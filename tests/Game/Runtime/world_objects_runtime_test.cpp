/*
 * Runs a started test level and checks how its runtime handles triggers, spawned entities, removal
 * and hiding, useable switches, and damage to the player and to hunters. StartedObjectsLevel loads
 * and starts the level, optionally after editing its type files, and updates it with the player
 * placed at a chosen point. Several tests instead call updateTriggers and scripts.update directly,
 * to see one step at a time. Trigger handlers show up either in the level's entered variable or as
 * task names in the script runtime. Natives are called by name through callNative, the way a
 * script would call them.
 */
#include "Game/Runtime/trigger.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "tests/support/call_native.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Game::LevelRuntime;
using Game::Script::Value;
using Math::Vector3;
using TestSupport::TestLevel;

using EntityKind = LevelRuntime::EntityKind;

// trig_a (radius 2) stands at the world's (0, 0, 5); the player's default place is the origin.
constexpr Vector3 kTrigA{0, 0, 5};
// 10 m beyond trig_a's centre, well outside its radius of 2.
constexpr Vector3 kFarAway{0, 0, 15};

using TestSupport::callNative;

// Goes through the name's entity record, so when a trigger is re-created under the same name this
// returns the newer record; triggers.at throws on an index out of range.
LevelRuntime::Trigger& triggerOf(LevelRuntime& runtime, const std::string& name) {
    const LevelRuntime::EntityRecord* record = runtime.entity(runtime.findEntity(name));
    return runtime.triggers.at(static_cast<size_t>(record->triggerIndex));
}

// Task names read as entity:handler, which shows which handlers an update started and in what
// order.
std::vector<std::string> taskNames(const LevelRuntime& runtime) {
    std::vector<std::string> names;
    for (const auto& task : runtime.scripts.tasks)
        names.push_back(task->name);
    return names;
}

struct StartedObjectsLevel {
    TestLevel level;
    LevelRuntime& runtime = *level.runtime;
    // change edits the level files before load, for tests that need different entity types.
    explicit StartedObjectsLevel(void (*change)(TestSupport::TestLevelFiles&) = nullptr) {
        if (change)
            change(level.files);
        level.load();
        level.start();
    }
    std::string update(const Vector3& player) {
        // Each update lasts 0.1 s.
        return level.update(0.1f, TestLevel::playerAt(player, 1.0f));
    }
};

TEST(TriggerRuntime, ThePlayerEntersAndLeavesInTheSameUpdate) {
    StartedObjectsLevel s;
    // Entering sets entered to 1, staying for another update starts nothing, and leaving takes
    // entered to 101.
    s.update(kTrigA);
    EXPECT_EQ(s.level.levelInteger("entered"), 1);
    s.update(kTrigA);
    EXPECT_EQ(s.level.levelInteger("entered"), 1);
    s.update(kFarAway);
    EXPECT_EQ(s.level.levelInteger("entered"), 101);
}

TEST(TriggerRuntime, ClassMasksFollowHuntersThatDie) {
    struct Case {
        uint32_t mask;
        int64_t afterDeath;
    };
    // With the mask set to living hunters only, a hunter that dies counts as leaving; with dead
    // hunters in the mask too, it stays inside and no leave handler runs.
    for (const Case c : {Case{Game::kTriggerLivingHunters, 101},
                         Case{Game::kTriggerLivingHunters | Game::kTriggerDeadHunters, 1}}) {
        StartedObjectsLevel s;
        triggerOf(s.runtime, "trig_a").classMask = c.mask;
        Game::Hunter& hunter = s.level.addHunter("h1", kTrigA);
        // updateTriggers only starts the handlers; scripts.update has to follow before they change
        // entered.
        s.runtime.updateTriggers(TestLevel::playerAt(kFarAway, 1.0f));
        s.runtime.scripts.update(0.1);
        EXPECT_EQ(s.level.levelInteger("entered"), 1) << c.mask;
        hunter.state = Game::HunterState::Dead;
        s.runtime.updateTriggers(TestLevel::playerAt(kFarAway, 1.0f));
        s.runtime.scripts.update(0.1);
        EXPECT_EQ(s.level.levelInteger("entered"), c.afterDeath) << c.mask;
        // Taken out of play: never noticed again.
        hunter.removed = true;
        s.runtime.updateTriggers(TestLevel::playerAt(kFarAway, 1.0f));
        EXPECT_TRUE(triggerOf(s.runtime, "trig_a").inside.empty());
    }
}

TEST(TriggerRuntime, OneInAndOneOutStartEnterThenLeave) {
    StartedObjectsLevel s;
    triggerOf(s.runtime, "trig_a").classMask = Game::kTriggerLivingHunters;
    Game::Hunter& in = s.level.addHunter("h1", kTrigA);
    Game::Hunter& out = s.level.addHunter("h2", kFarAway);
    s.runtime.updateTriggers(TestLevel::playerAt(kFarAway, 1.0f));
    s.runtime.scripts.update(0.1);
    // Swapping positions takes h1 out and brings h2 in within one updateTriggers call.
    std::swap(in.position, out.position);
    // Clearing the tasks lists only this update's starts, which shows the enter handler coming
    // before the leave handler.
    s.runtime.scripts.tasks.clear();
    s.runtime.updateTriggers(TestLevel::playerAt(kFarAway, 1.0f));
    EXPECT_EQ(taskNames(s.runtime),
              (std::vector<std::string>{"trig_a:onentertrigger", "trig_a:onleavetrigger"}));
    // Without a mask a trigger starts at most one handler a frame, and only for the player.
    triggerOf(s.runtime, "trig_a").classMask = 0;
    s.runtime.scripts.tasks.clear();
    // The hunters swap back while the player walks in.
    std::swap(in.position, out.position);
    s.runtime.updateTriggers(TestLevel::playerAt(kTrigA, 1.0f));
    EXPECT_EQ(taskNames(s.runtime), std::vector<std::string>{"trig_a:onentertrigger"});
}

TEST(TriggerRuntime, TheCreateNatives) {
    StartedObjectsLevel s;
    const size_t before = s.runtime.triggers.size();
    const Value centre = Value::fromVector({1, 0, 1});
    const Value corner = Value::fromVector({4, 2, 6});
    // The name Sphere1 is stored in lowercase, and the 0.1 radius is raised to 0.2.
    const Value sphere = callNative(s.runtime, "createspheretrigger",
                                    {centre, Value::fromReal(0.1), Value::fromString("Sphere1")});
    const Value box = callNative(s.runtime, "createboxtrigger", {centre, corner, Value::fromString("box1")});
    callNative(s.runtime, "createlinetrigger", {centre, corner, Value::fromString("line1")});
    ASSERT_EQ(sphere.kind, Game::Script::ValueKind::Entity);
    EXPECT_EQ(static_cast<uint32_t>(sphere.integer), s.runtime.findEntity("sphere1"));
    EXPECT_EQ(s.runtime.entity(uint32_t(sphere.integer))->kind, EntityKind::Trigger);
    EXPECT_EQ(triggerOf(s.runtime, "sphere1").radius, 0.2f);
    EXPECT_EQ(triggerOf(s.runtime, "sphere1").name, "sphere1");
    EXPECT_TRUE(triggerOf(s.runtime, "box1").box);
    // A box's entity stands at the middle of its two corners, taken into world space: (2.5, 1,
    // 3.5) for corners (1, 0, 1) and (4, 2, 6).
    EXPECT_EQ(s.runtime.entity(uint32_t(box.integer))->position, s.runtime.toWorld({2.5f, 1, 3.5f}));
    EXPECT_EQ(triggerOf(s.runtime, "line1").radius, 0.75f);
    EXPECT_EQ(s.runtime.triggers.size(), before + 3);

    // Re-created under an existing name: the entity moves to the new record, the old one stays live.
    const uint32_t trigA = s.runtime.findEntity("trig_a");
    const int32_t oldIndex = s.runtime.entity(trigA)->triggerIndex;
    const Value again =
        callNative(s.runtime, "createspheretrigger",
                   {Value::fromVector({20, 0, 20}), Value::fromInteger(3), Value::fromString("TRIG_A")});
    // The returned handle is trig_a's, and its record now points at the newest trigger, at index
    // before + 3.
    EXPECT_EQ(uint32_t(again.integer), trigA);
    EXPECT_EQ(s.runtime.entity(trigA)->triggerIndex, int32_t(before + 3));
    EXPECT_FALSE(s.runtime.triggers[size_t(oldIndex)].disabled);
    s.update(kTrigA); // the old record still notices the player and starts the handler
    EXPECT_EQ(s.level.levelInteger("entered"), 1);
}

// The level world's overlay dropped an instance (as a NUL record does): ids still continue after the
// world's last id.
TEST(SpawnRuntime, IdsClassesAndEntities) {
    StartedObjectsLevel s;
    s.level.world.instances.pop_back();
    const int32_t n = s.level.world.nextInstanceId;
    ASSERT_EQ(size_t(n), s.level.world.instances.size() + 1);

    Assets::InstRecord savePoint;
    savePoint.typeName = "gen_save_point";
    savePoint.name = "Save03";
    savePoint.position = {1, -2, 0.5f};
    // Stderr is captured because spawnEntity logs one line for each spawn.
    testing::internal::CaptureStderr();
    const uint32_t saveHandle = s.runtime.spawnEntity(savePoint);
    // The log shows the record's (1, -2, 0.5) as (1, 0.5, 2) and gives Trigger_Inst as the class
    // of the save point type.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "runtime: spawned gen_save_point Save03 (Trigger_Inst) at (1, 0.5, 2)\n");
    // spawnEntity writes the id it assigned into the record passed in.
    EXPECT_EQ(savePoint.id, n);
    EXPECT_EQ(saveHandle, s.runtime.findEntity("save03"));
    const LevelRuntime::EntityRecord* record = s.runtime.entity(saveHandle);
    EXPECT_EQ(record->kind, EntityKind::Trigger);
    EXPECT_EQ(record->instanceId, n);
    const LevelRuntime::Trigger& trigger = triggerOf(s.runtime, "save03");
    // A save point becomes a sphere trigger of radius 1, tied to its instance id.
    EXPECT_TRUE(trigger.isSavePoint && trigger.sphere);
    EXPECT_EQ(trigger.radius, 1.0f);
    EXPECT_EQ(trigger.instanceId, n);
    // The first spawned instance is found by that id.
    EXPECT_EQ(s.runtime.findInstance(n), &s.runtime.spawnedInstances[0]);

    // An existing name: its handle and kind stay.
    Assets::InstRecord crate;
    crate.typeName = "crate";
    crate.name = "switch01";
    const uint32_t switchHandle = s.runtime.findEntity("switch01");
    testing::internal::CaptureStderr();
    // Spawning under a name that is already bound keeps the old handle and the Object kind; only
    // the instance id moves on to n + 1.
    EXPECT_EQ(s.runtime.spawnEntity(crate), switchHandle);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(crate.id, n + 1);
    EXPECT_EQ(crate.className, "Base_Inst");
    EXPECT_EQ(s.runtime.entity(switchHandle)->kind, EntityKind::Object);
    EXPECT_EQ(s.runtime.entity(switchHandle)->instanceId, n + 1);

    callNative(s.runtime, "destroyentity", {Value::fromString("save03")});

    // A hunter type without parameters gets the default words; one that cannot be built becomes an
    // object, logged with the hunter class.
    Assets::InstRecord hunter;
    hunter.typeName = "Test_BodM1";
    hunter.name = "hunter09";
    testing::internal::CaptureStderr();
    const uint32_t hunterHandle = s.runtime.spawnEntity(hunter);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("runtime: spawned Test_BodM1 hunter09 (Hunter_Inst) at ("), std::string::npos) << log;
    EXPECT_EQ(hunter.id, n + 2);
    EXPECT_EQ(s.runtime.spawnedInstances.back().params, (std::vector<int32_t>{0, 0, 0, 0, -1, -1, 0, 0, 0}));
    // The kind is checked only when no hunter was built for the record.
    if (!s.runtime.entity(hunterHandle)->hunter) {
        EXPECT_EQ(s.runtime.entity(hunterHandle)->kind, EntityKind::Object);
    }
}

TEST(SpawnRuntime, SpawnNativesPlaceAndTurn) {
    StartedObjectsLevel s;
    testing::internal::CaptureStderr();
    // spawnentitywithdirection turns the entity to face its fourth argument; facing (0, 0, -1)
    // gives a rotation whose third component is 1 and fourth is 0.
    const Value turned = callNative(s.runtime, "spawnentitywithdirection",
                                    {Value::fromString("crate"), Value::fromVector({2, 0, 3}),
                                     Value::fromString("box9"), Value::fromVector({0, 0, -1})});
    callNative(s.runtime, "spawnstaticentity",
               {Value::fromString("crate"), Value::fromVector({2, 0, 3}), Value::fromString("box10"),
                Value::fromInteger(7)});
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(s.runtime.spawnedInstances.size(), 2u);
    const auto& q = s.runtime.spawnedInstances[0].rotation;
    EXPECT_NEAR(q[2], 1.0f, 1e-6f);
    EXPECT_NEAR(q[3], 0.0f, 1e-6f);
    // spawnstaticentity, given the integer 7 as its fourth argument, keeps the identity rotation.
    EXPECT_EQ(s.runtime.spawnedInstances[1].rotation, (std::array<float, 4>{0, 0, 0, 1}));
    // The spawn position goes through toWorld, like other script positions.
    EXPECT_EQ(s.runtime.entity(uint32_t(turned.integer))->position, s.runtime.toWorld({2, 0, 3}));
}

// Spawning stops at the cap with one log line; a refused spawn gives nil and adds no entity.
TEST(SpawnRuntime, SpawnsStopAtTheCap) {
    StartedObjectsLevel s;
    const size_t entitiesBefore = s.runtime.entities.size();
    testing::internal::CaptureStderr();
    size_t refused = 0;
    // The cap + 3 attempts alternate between two spawn natives, so the cap counts spawns from
    // both.
    for (size_t i = 0; i < LevelRuntime::kMaxSpawnedEntities + 3; ++i) {
        const char* native = i % 2 ? "spawnstaticentity" : "spawnentitywithvelocity";
        const Value spawned = callNative(s.runtime, native,
                                         {Value::fromString("crate"), Value::fromVector({2, 0, 3}),
                                          Value::fromString("box" + std::to_string(i))});
        refused += spawned.kind == Game::Script::ValueKind::Nil ? 1 : 0;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, 3u);
    EXPECT_EQ(s.runtime.spawnedInstances.size(), LevelRuntime::kMaxSpawnedEntities);
    EXPECT_EQ(s.runtime.entities.size(), entitiesBefore + LevelRuntime::kMaxSpawnedEntities);
    // The refusal names the first refused spawn, box followed by the cap, because the counter
    // starts at 0.
    const std::string refusal = "runtime: " + std::to_string(LevelRuntime::kMaxSpawnedEntities) +
                                " entities were spawned; crate box" +
                                std::to_string(LevelRuntime::kMaxSpawnedEntities) +
                                " and further spawns are refused\n";
    EXPECT_NE(log.find(refusal), std::string::npos);
    // find and rfind return the same position only when the refusal text appears once.
    EXPECT_EQ(log.find("are refused"), log.rfind("are refused")) << "one line";
}

TEST(SpawnRuntime, RemovalHidingAndDecay) {
    StartedObjectsLevel s;
    const uint32_t handle = s.runtime.findEntity("switch01");
    // A handler of switch01 is running at the moment it is destroyed.
    ASSERT_TRUE(s.runtime.scripts.startScript("switch01", "OnUseableUsed"));
    ASSERT_FALSE(taskNames(s.runtime).empty());
    // The name is matched without regard to case. Afterwards it no longer resolves, but the
    // record, its name, and its instance in removedInstances all remain.
    callNative(s.runtime, "destroyentity", {Value::fromString("SWITCH01")});
    EXPECT_EQ(s.runtime.findEntity("switch01"), 0u);
    ASSERT_NE(s.runtime.entity(handle), nullptr);
    EXPECT_EQ(s.runtime.entity(handle)->name, "switch01");
    EXPECT_TRUE(s.runtime.removedInstances.contains(s.runtime.entity(handle)->instanceId));
    s.update({});
    EXPECT_EQ(s.level.levelInteger("switchuses"), 0); // the running task was stopped
    // The destroyed switch is no longer offered for use.
    EXPECT_EQ(s.runtime.nearestUseable({3, 0, -3}, 0), nullptr);

    // removeentity by handle disables the trigger record, so the player's entry then starts
    // nothing.
    callNative(s.runtime, "removeentity", {Value::fromEntity(s.runtime.findEntity("trig_a"))});
    EXPECT_TRUE(s.runtime.triggers[0].disabled);
    s.update(kTrigA);
    EXPECT_EQ(s.level.levelInteger("entered"), 0);

    // The player and the level entity cannot be destroyed, and their names still resolve.
    for (const char* name : {"player", "testlvl"}) {
        callNative(s.runtime, "destroyentity", {Value::fromString(name)});
        EXPECT_NE(s.runtime.findEntity(name), 0u) << name;
    }

    // Hiding: an object given an animation keeps its meshes; another loses them.
    Renderer::Mesh shown, hidden;
    const Assets::InstRecord& crate = s.level.world.instances[5];
    ASSERT_EQ(crate.name, "crate01");
    s.level.world.instanceMeshes[&crate] = {&shown};
    // Playing Open records a non-looping animation for that instance.
    callNative(s.runtime, "entityplayanim", {Value::fromString("crate01"), Value::fromString("Open")});
    ASSERT_EQ(s.runtime.objectAnimations.size(), 1u);
    EXPECT_EQ(s.runtime.objectAnimations[0].instance, &crate);
    EXPECT_EQ(s.runtime.objectAnimations[0].animation, "Open");
    EXPECT_FALSE(s.runtime.objectAnimations[0].loop);
    callNative(s.runtime, "hideentity", {Value::fromString("crate01")});
    EXPECT_TRUE(shown.visible);
    EXPECT_TRUE(s.runtime.hiddenInstances.contains(crate.id));
    // Clearing animatedInstances takes the crate off the animated list, so the next hide does turn
    // its mesh off.
    s.runtime.animatedInstances.clear();
    s.level.world.instanceMeshes[&crate] = {&hidden};
    callNative(s.runtime, "hideentity", {Value::fromString("crate01")});
    EXPECT_FALSE(hidden.visible);

    // Decay: a dead hunter marked to decay is taken out of play at once; a living one only 2 s after
    // its death.
    Game::Hunter& dead = s.level.addHunter("h1", {5, 0, 0});
    dead.state = Game::HunterState::Dead;
    callNative(s.runtime, "setpeddecayinstantly", {Value::fromString("h1")});
    s.update({});
    EXPECT_TRUE(dead.removed);
    EXPECT_FALSE(s.runtime.findEntity("h1") == 0); // taken out of play, its name still bound
}

TEST(UseableRuntime, ALeverUsedTwice) {
    StartedObjectsLevel s;
    EXPECT_EQ(s.runtime.useables.size(), 1u);
    const Vector3 front{3, 0, -2}; // switch01 at (3, 0, -3), the player facing -Z
    testing::internal::CaptureStderr();
    // The use is logged with the clip it plays and answers the heading the player is turned to.
    std::optional<Game::UseAction> use = s.runtime.useNearest(front, 0, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[runtime] using switch01 (Gen_Lever_On)\n");
    ASSERT_TRUE(use);
    EXPECT_EQ(use->clip, "Gen_Lever_On");
    EXPECT_EQ(use->heading, 0.0f);
    EXPECT_EQ(s.runtime.nearestUseable(front, 0), nullptr); // busy until the delay ends
    // 0.5 s at 0.1 s a frame: the handlers start in the fifth or sixth update (the sum of the steps
    // is not exact) and run in the next one.
    std::string log;
    for (int i = 0; i < 4; ++i)
        log += s.update(front);
    EXPECT_EQ(log, "");
    for (int i = 0; i < 2; ++i)
        log += s.update(front);
    EXPECT_EQ(log, "[runtime] switch01 used: on\n");
    s.update(front);
    EXPECT_EQ(s.level.levelInteger("switchuses"), 1);

    testing::internal::CaptureStderr();
    // The second use plays the off clip; after the same wait, the switch reads state 0.
    use = s.runtime.useNearest(front, 0, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[runtime] using switch01 (Gen_Lever_Off)\n");
    log.clear();
    for (int i = 0; i < 6; ++i)
        log += s.update(front);
    EXPECT_EQ(log, "[runtime] switch01 used: off\n");
    EXPECT_EQ(callNative(s.runtime, "getswitchstate", {Value::fromString("switch01")}).integer, 0);

    // The natives: a real state is truncated, anything but 1 is off.
    struct Row {
        Value state;
        int64_t switchState;
    };
    for (const Row& row : {Row{Value::fromReal(1.9), 1}, Row{Value::nil(), 0}, Row{Value::fromInteger(2), 0},
                           Row{Value::fromInteger(1), 1}}) {
        callNative(s.runtime, "setswitchstate", {Value::fromString("switch01"), row.state});
        EXPECT_EQ(callNative(s.runtime, "getswitchstate", {Value::fromString("switch01")}).integer,
                  row.switchState);
    }
    EXPECT_EQ(s.runtime.useables[0].state, 1);
    // useablesetstate with nil leaves state 2, whereas setswitchstate with nil had read back as 0.
    callNative(s.runtime, "useablesetstate",
               {Value::fromEntity(s.runtime.findEntity("switch01")), Value::nil()});
    EXPECT_EQ(s.runtime.useables[0].state, 2);
    // enableuseable with 0 disables the switch; NaN counts as non-zero and enables it again.
    callNative(s.runtime, "enableuseable", {Value::fromString("switch01"), Value::fromReal(0.0)});
    EXPECT_EQ(s.runtime.nearestUseable(front, 0), nullptr);
    callNative(s.runtime, "enableuseable", {Value::fromString("switch01"), Value::fromReal(std::nan(""))});
    EXPECT_NE(s.runtime.nearestUseable(front, 0), nullptr);

    testing::internal::CaptureStderr();
    // A hunter's use sets the state back to 1, and its handler runs in the next update as the
    // third use counted.
    callNative(s.runtime, "hunteruseswitch", {Value::fromString("hunter01"), Value::fromString("switch01")});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[runtime] a hunter uses switch01\n");
    EXPECT_EQ(s.runtime.useables[0].state, 1);
    s.update(front);
    EXPECT_EQ(s.level.levelInteger("switchuses"), 3);
}

// Turns Gen_Switch into a searchable useable with a use delay of 5.
void searchableSwitch(TestSupport::TestLevelFiles& files) {
    for (TestSupport::TextRecord& record : files.entityTypes)
        if (record.name == "Gen_Switch")
            record.lines = {{"CLASS", "EC_USEABLE"}, {"USEABLE_CLASS", "SEARCHABLE"}, {"USE_DELAY", "5"}};
}

TEST(UseableRuntime, SearchablesRunNextFrameAndOneStateUsesLeaveReach) {
    StartedObjectsLevel s(searchableSwitch);
    const Vector3 front{3, 0, -2};
    testing::internal::CaptureStderr();
    // Searchables log no clip, and the used line appears in the very next update despite the delay
    // of 5.
    ASSERT_TRUE(s.runtime.useNearest(front, 0, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[runtime] using switch01\n");
    EXPECT_EQ(s.update(front), "[runtime] switch01 used: on\n");
    s.update(front); // the handler runs in the script update after the one that started it
    EXPECT_EQ(s.level.levelInteger("switchuses"), 1);
    EXPECT_EQ(s.runtime.nearestUseable(front, 0), nullptr); // one state, not MULTIPLE
    testing::internal::CaptureStderr();
    // A hunter use also works with nil as the hunter, and it runs the handler again.
    callNative(s.runtime, "hunteruseswitch", {Value::nil(), Value::fromString("switch01")});
    testing::internal::GetCapturedStderr();
    s.update(front);
    EXPECT_EQ(s.level.levelInteger("switchuses"), 2);
}

TEST(MeleeRuntime, DamageAndPainSounds) {
    StartedObjectsLevel s;
    // Drains the sounds queued before the test, so each step sees only its own.
    s.runtime.takeSoundRequests();
    struct Step {
        float clock;
        float amount;
        float health;
        std::vector<std::string> sounds;
    };
    // The pain sound plays at 0.1 and 0.8 but not at 0.6. A NaN amount changes nothing and plays
    // nothing. At 0 health the death sound replaces the pain sound, and later hits do nothing.
    const Step steps[] = {
        {0.1f, 10, 90, {"SFX_WEAPON_MELEE_COLLISION_FIST", "SFX_GENERIC_PLAYER_PAIN_LOW"}},
        {0.6f, 10, 80, {"SFX_WEAPON_MELEE_COLLISION_FIST"}},
        {0.8f, std::nanf(""), 80, {}},
        {0.8f, 10, 70, {"SFX_WEAPON_MELEE_COLLISION_FIST", "SFX_GENERIC_PLAYER_PAIN_LOW"}},
        {0.9f, 100, 0, {"SFX_WEAPON_MELEE_COLLISION_FIST", "SFX_GENERIC_PLAYER_DEATH"}},
        {1.0f, 10, 0, {}},
    };
    for (const Step& step : steps) {
        // Setting clock directly controls the gap between hits, which the pain sound depends on.
        s.runtime.clock = step.clock;
        s.runtime.damagePlayer(step.amount);
        EXPECT_EQ(s.runtime.playerHealth, step.health) << step.clock;
        std::vector<std::string> names;
        for (const Game::QueuedSound& sound : s.runtime.takeSoundRequests())
            names.push_back(sound.name);
        EXPECT_EQ(names, step.sounds) << step.clock;
    }

    // Invulnerable: the health stays, the sounds still play. "inflictdamage" on the player.
    StartedObjectsLevel t;
    t.runtime.takeSoundRequests();
    t.runtime.playerInvulnerable = true;
    t.runtime.damagePlayer(30);
    EXPECT_EQ(t.runtime.playerHealth, 100.0f);
    EXPECT_EQ(t.runtime.takeSoundRequests().size(), 2u);
    t.runtime.playerInvulnerable = false;
    // inflictdamage on the player lowers the player's health: 100 - 12.5 = 87.5.
    callNative(t.runtime, "inflictdamage", {Value::fromString("player"), Value::fromReal(12.5)});
    EXPECT_EQ(t.runtime.playerHealth, 87.5f);
}

TEST(MeleeRuntime, InflictDamageOnHunters) {
    StartedObjectsLevel s;
    Game::Hunter& alive = s.level.addHunter("h1", {5, 0, 0});
    Game::Hunter& dead = s.level.addHunter("h2", {-5, 0, 0});
    dead.state = Game::HunterState::Dead;
    const float deadHealth = dead.health;
    const float health = alive.health;
    // A NaN amount leaves health unchanged, while an integer 5 lowers it.
    callNative(s.runtime, "inflictdamage", {Value::fromString("h1"), Value::fromReal(std::nan(""))});
    EXPECT_EQ(alive.health, health);
    callNative(s.runtime, "inflictdamage", {Value::fromString("h1"), Value::fromInteger(5)});
    EXPECT_LT(alive.health, health);
    // A dead hunter takes no damage and stays dead.
    callNative(s.runtime, "inflictdamage", {Value::fromString("h2"), Value::fromInteger(5)});
    EXPECT_EQ(dead.health, deadHealth);
    EXPECT_EQ(dead.state, Game::HunterState::Dead);
}

} // namespace
