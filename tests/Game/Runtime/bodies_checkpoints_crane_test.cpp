/*
 * Tests three LevelRuntime features on the shared test level. For dead bodies, each frame a
 * round-robin slice of the hunters looks for dead ones. A finder calls non-alert hunters as
 * backup, and once the backup arrives or six seconds pass, the squad checks the body. For
 * checkpoints, worldSnapshot() and scriptStateSnapshot() capture spawned and removed entities and
 * script variables; a save file carries them to a freshly loaded level, where restoreEntities(),
 * restoreDoors() and restoreScriptState() rebuild them byte for byte. For the crane, updateCrane()
 * turns the pad-controlled crane with its hanging hook and toggles a magnet that pulls iron props
 * only.
 */
#include "Game/Runtime/checkpoint_records.h"
#include "Game/Runtime/trigger.h"
#include "Game/Saves/save_file.h"
#include "Game/World/level_world.h"
#include "tests/support/math_constants.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

namespace {

using Game::LevelRuntime;
using Math::Vector3;
using TestSupport::TestLevel;

using TestSupport::kPi;

using TestSupport::stderrOf;

// Starts the test level with the AI log on, so body messages reach stderr, where look() reads
// them.
struct BodyLevel {
    TestLevel level;
    LevelRuntime& runtime = *level.runtime;
    BodyLevel() {
        level.load();
        level.start();
        runtime.aiLog = true;
    }
    // A hunter the director knows, standing at `feet` facing `yaw`.
    Game::Hunter& hunter(const std::string& name, const Vector3& feet, float yaw = 0.0f) {
        Game::Hunter& added = level.addHunter(name, feet, yaw);
        // Registered with the director as well as with the level.
        runtime.director.addEntity(name);
        return added;
    }
    // Runs one frame of body search, then one of backup tracking, on the same world view, and
    // returns what they logged.
    std::string look() {
        return stderrOf([&] {
            const Game::HunterWorld view = runtime.world();
            runtime.updateDeadBodies(view);
            runtime.updateBodyBackup(view);
        });
    }
};

TEST(DeadBodies, EveryEleventhHunterLooksAndABodyIsFoundOnce) {
    BodyLevel s;
    // 22 hunters in a row far apart, all facing -z; the body lies 3 m in front of number 12 only. The
    // test level's own hunters come first in the list.
    const size_t levelHunters = s.runtime.hunters.size();
    std::vector<Game::Hunter*> row;
    for (int i = 0; i < 22; ++i)
        row.push_back(&s.hunter("h" + std::to_string(i), {-19.0f + 1.8f * float(i), 0, 19}));
    // The others are alert: they neither look nor come as backup.
    for (const std::unique_ptr<Game::Hunter>& h : s.runtime.hunters)
        if (h.get() != row[12])
            h->alertMode = Game::AlertMode::Chase;
    // Added after the alert loop, so the body stays calm; being dead, it never looks.
    Game::Hunter& body = s.hunter("dead01", row[12]->feet() + Vector3{0, 0, -3});
    body.state = Game::HunterState::Dead;

    // Every frame the next of each eleven looks: frames pass without a find until h12's turn.
    for (size_t frame = 0; frame < (12 + levelHunters) % 11; ++frame)
        EXPECT_EQ(s.look(), "");
    // Hunter index k looks on frame k mod 11, and h12 sits at index levelHunters + 12. With two
    // level hunters, for example, that is index 14, so h12 looks on frame 3 after three empty
    // frames.
    const std::string found = s.look();
    EXPECT_NE(found.find("[body] h12 finds dead01 (3 m, sight "), std::string::npos) << found;
    // No backup in reach: arrived at once, and the squad checks the body the same frame.
    EXPECT_NE(found.find("[body] backup is there: the squad checks the body\n"), std::string::npos) << found;
    // When the squad checks at once, no backup record is kept.
    EXPECT_TRUE(s.runtime.bodyBackups.empty());
    EXPECT_TRUE(row[12]->investigating);
    EXPECT_EQ(row[12]->investigateKind, 0);
    // Two full rounds of eleven: no hunter finds the already-found body again.
    for (int frame = 0; frame < 22; ++frame)
        EXPECT_EQ(s.look().find("finds"), std::string::npos);
}

TEST(DeadBodies, BackupComesAndTimesOutAfterSixSeconds) {
    BodyLevel s;
    // On the lit half of the floor (x > 0): a body in the dark half is not seen from 3 m.
    Game::Hunter& finder = s.hunter("finder", {5, 0, 10});
    // Eight metres from the finder along x; facing away, it cannot find the body itself.
    Game::Hunter& helper = s.hunter("helper", {13, 0, 10}, kPi); // faces away: sees nothing
    Game::Hunter& body = s.hunter("dead01", {5, 0, 7});
    body.state = Game::HunterState::Dead;
    std::string found;
    // At most one round of eleven frames gives every hunter its turn.
    for (int frame = 0; frame < 11 && found.empty(); ++frame)
        found = s.look();
    EXPECT_NE(found.find("[body] finder finds dead01"), std::string::npos) << found;
    EXPECT_NE(found.find("[body] helper comes as backup (8 m)\n"), std::string::npos) << found;
    ASSERT_EQ(s.runtime.bodyBackups.size(), 1u);
    // The helper and the finder are given different investigate kinds: 3 and 2.
    EXPECT_EQ(helper.investigateKind, 3);
    EXPECT_EQ(finder.investigateKind, 2);
    // 5.9 s after the find the backup still has time; the next 0.2 s passes the six-second limit.
    s.runtime.clock += 5.9f;
    EXPECT_EQ(s.look(), "");
    s.runtime.clock += 0.2f;
    EXPECT_EQ(s.look(), "[body] backup timed out: the squad checks the body\n");
    EXPECT_TRUE(s.runtime.bodyBackups.empty());
    // Timing out resets the helper's investigate kind to 0.
    EXPECT_EQ(helper.investigateKind, 0);
}

TEST(DeadBodies, IgnoredGoneAndUnseenBodiesAreNeverFound) {
    BodyLevel s;
    // Faces -z from z 10: "ignored" lies 2 m ahead, "gone" 0.5 m beside that, and "behind" 3 m at
    // its back.
    s.hunter("finder", {0, 0, 10});
    Game::Hunter& ignored = s.hunter("ignored", {0, 0, 8});
    ignored.state = Game::HunterState::Dead;
    // A dead hunter on the ignore list never counts as a body.
    s.runtime.director.setIgnoreIfDead("ignored");
    Game::Hunter& gone = s.hunter("gone", {0.5f, 0, 8});
    gone.state = Game::HunterState::Dead;
    // Removed bodies are skipped as well.
    gone.removed = true;
    Game::Hunter& behind = s.hunter("behind", {0, 0, 13});
    behind.state = Game::HunterState::Dead;
    // 22 frames give each hunter two turns.
    for (int frame = 0; frame < 22; ++frame)
        EXPECT_EQ(s.look(), "");
}

// Builds the instance record spawnEntity() takes; params are 32-bit integers, so a float goes in
// by its bits.
Assets::InstRecord spawnRecord(const char* type, const char* name, std::array<float, 3> position,
                               std::vector<int32_t> params = {}) {
    Assets::InstRecord instance;
    instance.typeName = type;
    instance.name = name;
    instance.position = position;
    instance.params = std::move(params);
    return instance;
}

// Serializes records so two snapshots can be compared byte for byte.
std::vector<uint8_t> serialized(const std::vector<Game::SaveRecord>& records) {
    Game::SaveFile file;
    file.records = records;
    return file.serializeRecords();
}

TEST(Checkpoints, SpawnedAndRemovedEntitiesAndLevelVariablesComeBack) {
    TestLevel first;
    // The level program's variable table: "stage" in the first slot of its data block.
    first.files.scripts[0].symbols = {{"stage", 0, 0, 0, {}}, {"pick", 4, 0, 0, {}}};
    // A non-zero fill, so the restored 7 cannot be mistaken for an empty block.
    first.files.scripts[0].data.assign(100, 0x5A);
    first.load();
    first.start();
    LevelRuntime& a = *first.runtime;
    // Instance count of the loaded world; spawned entities are numbered from here on.
    const int32_t n = a.worldInstanceCount();
    testing::internal::CaptureStderr();
    Assets::InstRecord save =
        spawnRecord("Gen_Save_Point", "save02", {4, -2, 0}, {1, std::bit_cast<int32_t>(2.5f)});
    a.spawnEntity(save);
    Assets::InstRecord hunter = spawnRecord("Test_BodM1", "hunter09", {-4, -6, 0});
    a.spawnEntity(hunter);
    Assets::InstRecord junk = spawnRecord("crate", "junk01", {2, 2, 0});
    a.spawnEntity(junk);
    // The spawn log is discarded.
    testing::internal::GetCapturedStderr();
    const uint32_t junkHandle = a.findEntity("junk01");
    // Marking an instance id removed makes its snapshot record empty.
    a.removedInstances.insert(a.entity(junkHandle)->instanceId);
    a.removedInstances.insert(a.entity(a.findEntity("switch01"))->instanceId); // a destroyed world object
    a.scripts.setGlobal("testlvl", "stage", Game::Script::Value::fromInteger(7));

    // The player stands at (1, 0, 2), and 57.9 ends up as 57 in the player record's first value.
    const std::vector<Game::SaveRecord> records = a.worldSnapshot({1, 0, 2}, 0.0f, 57.9f);
    const std::vector<uint8_t> block = a.scriptStateSnapshot();
    // One record per world instance, then the three spawned ones in spawn order.
    ASSERT_EQ(records.size(), size_t(n) + 3);
    // The script state block is 8192 bytes, far more than the level's 100-byte data.
    EXPECT_EQ(block.size(), 8192u);
    // The spawned save point keeps its radius as parameter 1; the removed object is "NUL".
    EXPECT_EQ(Game::recordValue(records[size_t(n)], 0), 1);
    // 0x40200000 is the bit pattern of 2.5f, the radius.
    EXPECT_EQ(Game::recordValue(records[size_t(n)], 1), 0x40200000);
    // junk01, spawned third, was removed, so its record is empty.
    EXPECT_TRUE(Game::isEmptySaveRecord(records[size_t(n) + 2]));
    const Game::SaveRecord* player = nullptr;
    for (const Game::SaveRecord& r : records)
        if (r.subName == "player_start")
            player = &r;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Game::recordValue(*player, 0), 57);
    ASSERT_EQ(player->values.size(), 4u);
    // The second value holds the x of 1 passed above.
    EXPECT_NEAR(player->values[1], 1.0f, 1e-6f);

    // Through a save file on disk, onto a freshly loaded level whose overlay drops switch01.
    TestSupport::TempDir dir;
    Game::SaveFile file;
    // Blocks the test does not use are zero-filled to their fixed sizes; only scriptState and
    // records carry data.
    file.header.assign(Game::SaveFile::HeaderSize, 0);
    file.carriedItems.assign(Game::SaveFile::CarriedItemsSize, 0);
    file.globalScriptData.assign(Game::SaveFile::GlobalScriptDataSize, 0);
    file.scriptState = block;
    file.sessionBlock.assign(Game::SaveFile::SessionBlockSize, 0);
    file.controlBindings.assign(Game::SaveFile::ControlBindingsSize, 0);
    file.records = records;
    ASSERT_TRUE(file.save(dir.file("check.sav")));
    Game::SaveFile loaded;
    ASSERT_TRUE(loaded.load(dir.file("check.sav")));

    LevelRuntime b;
    Game::LevelWorld overlaid;
    Renderer::Scene scene;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Loading with the saved records lets the world drop instances whose records are empty, here
    // switch01.
    overlaid.load(scene, first.levelFolder(), &loaded.records);
    Game::CollisionWorld collision;
    collision.build(first.levelFolder(), overlaid);
    // Same level files as the first run, but with the overlaid world, its collision and a new
    // scene.
    LevelRuntime::Setup setup = first.setup();
    setup.world = &overlaid;
    setup.collision = &collision;
    setup.scene = &scene;
    b.load(setup);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_LT(overlaid.instances.size(), size_t(n)); // switch01 is gone from the list
    // The count still includes the dropped object, so spawned ids line up with the first run.
    EXPECT_EQ(b.worldInstanceCount(), n);

    const std::string log = stderrOf([&] {
        // Every saved record is consumed by restoreEntities().
        EXPECT_EQ(b.restoreEntities(loaded.records), loaded.records.size());
        b.restoreDoors(loaded.records);
        b.restoreScriptState(loaded.scriptState);
    });
    EXPECT_NE(log.find("runtime: spawned Gen_Save_Point save02"), std::string::npos) << log;
    // Restored spawns take the ids right after the world instances: n, n + 1 and n + 2.
    ASSERT_EQ(b.spawnedInstances.size(), 3u);
    EXPECT_EQ(b.spawnedInstances[0].id, n);
    EXPECT_EQ(b.spawnedInstances[1].id, n + 1);
    // The spawned hunter comes back under its own type; the removed junk01 stays "NUL".
    EXPECT_EQ(b.spawnedInstances[1].typeName, "Test_BodM1");
    EXPECT_NE(b.findEntity("hunter09"), 0u);
    // The removed junk01 keeps its slot as NUL but cannot be found by name.
    EXPECT_EQ(b.spawnedInstances[2].typeName, "NUL");
    EXPECT_EQ(b.spawnedInstances[2].id, n + 2);
    EXPECT_EQ(b.findEntity("junk01"), 0u);
    const LevelRuntime::EntityRecord* save02 = b.entity(b.findEntity("save02"));
    ASSERT_NE(save02, nullptr);
    // The save point's trigger radius comes back from parameter 1.
    EXPECT_FLOAT_EQ(b.triggers.at(size_t(save02->triggerIndex)).radius, 2.5f);
    EXPECT_EQ(b.scripts.getGlobal("testlvl", "stage").integer, 7);

    // A second snapshot equals the first byte for byte.
    EXPECT_EQ(serialized(b.worldSnapshot({1, 0, 2}, 0.0f, 57.9f)), serialized(loaded.records));
    // The script block survives the round trip unchanged.
    EXPECT_EQ(b.scriptStateSnapshot(), block);
}

// The test level with switch01 as the pad-controlled crane and crate01 hanging from it by one
// link.
struct CraneLevel {
    TestLevel level;
    LevelRuntime& runtime = *level.runtime;
    uint32_t crane = 0; // switch01 at (3, 0, -3)
    uint32_t hook = 0;  // crate01 at (-3, 0, -3)
    CraneLevel() {
        level.load();
        level.start();
        crane = runtime.findEntity("switch01");
        hook = runtime.findEntity("crate01");
        runtime.padControlledEntity = crane;
        LevelRuntime::HangingLink link;
        link.child = hook;
        link.parent = crane;
        runtime.hangingLinks.push_back(link);
    }
    // Crane yaws are keyed by instance id.
    float yaw() { return runtime.craneYaws[runtime.entity(crane)->instanceId]; }
};

TEST(Crane, TurnsWhileHeldAndTheMagnetTogglesOncePerPress) {
    CraneLevel s;
    // Two seconds at 30 frames per second with the second argument set, which turns the crane.
    for (int frame = 0; frame < 60; ++frame)
        s.runtime.updateCrane(1.0f / 30.0f, true, false, false, 0.0f);
    EXPECT_NEAR(s.yaw() * 180.0f / kPi, 48.6f, 1e-2f);
    // The hook hangs below its anchor, which turned with the crane about (3, 0, -3).
    const Vector3 anchor = Vector3{3, 0, -3} + Game::turnAboutVertical({-6, 0, 0}, s.yaw());
    const Vector3 hook = s.runtime.entity(s.hook)->position;
    EXPECT_NEAR(hook.x, anchor.x, 1e-4f);
    EXPECT_NEAR(hook.z, anchor.z, 1e-4f);

    // Five held frames toggle the magnet once: a press counts only on its first frame.
    for (int frame = 0; frame < 5; ++frame)
        s.runtime.updateCrane(1.0f / 30.0f, false, false, true, 0.0f);
    EXPECT_TRUE(s.runtime.magnetOn);
    s.runtime.updateCrane(1.0f / 30.0f, false, false, false, 0.0f);
    // After one released frame, the next press switches the magnet off.
    s.runtime.updateCrane(1.0f / 30.0f, false, false, true, 0.0f);
    EXPECT_FALSE(s.runtime.magnetOn);
    // Without a controlled crane the magnet is off.
    s.runtime.updateCrane(1.0f / 30.0f, false, false, true, 0.0f);
    s.runtime.padControlledEntity = 0;
    // With no pad-controlled entity the magnet stays off even while pressed.
    s.runtime.updateCrane(1.0f / 30.0f, false, false, true, 0.0f);
    EXPECT_FALSE(s.runtime.magnetOn);
}

TEST(Crane, TheMagnetPullsIronPropsNearItsCentre) {
    struct Case {
        const char* what;
        Vector3 offset; // pull centre - body origin
        float factor;   // of 30 x offset; -1: untouched
    };
    const Case cases[] = {
        {"0.2 m: full", {0.2f, 0, 0}, 1.0f},
        {"0.5 m: half", {0, 0, 0.5f}, 0.5f},
        {"11 m: untouched", {11, 0, 0}, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CraneLevel s;
        s.runtime.updateCrane(1.0f / 30.0f, false, false, true, 0.0f); // magnet on, cable hanging
        ASSERT_TRUE(s.runtime.magnetOn);
        const LevelRuntime::HangingLink& link = s.runtime.hangingLinks[0];
        // The pull centre lies 6.8 along the cable from the hook.
        const Vector3 centre = s.runtime.entity(s.hook)->position + 6.8f * link.cable.direction;
        Game::PhysicsType type;
        type.physicsClass = Game::PC_RIGID_CUBOID;
        for (bool iron : {true, false}) {
            // The iron prop comes first and becomes body 0 (id 951), the wood body 1 (id 950);
            // both sit at the centre minus the offset.
            const int index = s.runtime.propPhysics.addBody(950 + int(iron), type, iron, centre - c.offset,
                                                            {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                                            {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
            (void)index;
        }
        const Vector3 before = link.cable.direction;
        s.runtime.updateCrane(0.0f, false, false, true, 0.0f); // no cable step: the centre stays
        EXPECT_EQ(link.cable.direction, before);
        const Game::PropPhysics::Body& ironBody = s.runtime.propPhysics.bodies[0];
        const Game::PropPhysics::Body& wood = s.runtime.propPhysics.bodies[1];
        // Non-iron props are never pulled.
        EXPECT_EQ(wood.velocity, Vector3{});
        if (c.factor < 0) {
            EXPECT_EQ(ironBody.velocity, Vector3{});
            continue;
        }
        // At 0.2 m the pull is 1 x 30 x 0.2 = 6 in x; at 0.5 m it is 0.5 x 30 x 0.5 = 7.5 in z.
        // The y part is the same in every pulled case.
        const Vector3 expected = c.factor * 30.0f * c.offset + Vector3{0, 0.8333333f, 0};
        EXPECT_NEAR(ironBody.velocity.x, expected.x, 1e-3f);
        EXPECT_NEAR(ironBody.velocity.y, expected.y, 1e-3f);
        EXPECT_NEAR(ironBody.velocity.z, expected.z, 1e-3f);
        // A pulled body is woken.
        EXPECT_TRUE(ironBody.awake);
    }
}

} // namespace
