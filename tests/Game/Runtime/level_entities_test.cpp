#include "Game/Runtime/level_runtime.h"
#include "Game/World/level_world.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

namespace {

using Kind = Game::LevelRuntime::EntityKind;
using Math::Vector3;
using TestSupport::TestLevel;

TEST(LevelEntities, TableAndNameIndex) {
    Game::LevelRuntime fresh;
    EXPECT_EQ(fresh.entity(1), nullptr);
    EXPECT_EQ(fresh.findEntity("player"), 0u);
    EXPECT_EQ(fresh.entity(0), nullptr);

    TestLevel level;
    level.load();
    Game::LevelRuntime& runtime = *level.runtime;
    for (const char* name : {"player", "PLAYER", "Player"})
        EXPECT_EQ(runtime.findEntity(name), runtime.playerHandle) << name;

    const auto count = static_cast<uint32_t>(runtime.entities.size());
    EXPECT_EQ(runtime.entity(count), &runtime.entities.back());
    EXPECT_EQ(runtime.entity(count + 1), nullptr);

    // Names that differ in case: two records, the index gives the later.
    const uint32_t first = runtime.addEntity("Barrel", Kind::Object, {1, 2, 3});
    const uint32_t second = runtime.addEntity("BARREL", Kind::Object, {4, 5, 6});
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(runtime.findEntity("barrel"), second);
    EXPECT_EQ(runtime.findEntity("Barrel"), second);
    EXPECT_EQ(runtime.entity(first)->name, "barrel");
    EXPECT_EQ(runtime.entity(first)->position, (Vector3{1, 2, 3}));
    EXPECT_EQ(runtime.entity(first)->triggerIndex, -1);
    EXPECT_EQ(runtime.entity(first)->instanceId, -1);

    // A removed name is no longer found while its handle still reaches the record.
    runtime.entityIndex.erase("barrel");
    EXPECT_EQ(runtime.findEntity("barrel"), 0u);
    EXPECT_EQ(runtime.entity(second)->name, "barrel");

    // Only A to Z are lower-cased.
    const uint32_t accented = runtime.addEntity("\xC3\x89T\xC3\x89", Kind::Object, {});
    EXPECT_EQ(runtime.entity(accented)->name, "\xC3\x89t\xC3\x89");
}

TEST(LevelEntities, InstanceIdsFollowTheWorldsNextId) {
    // Ids 0 to 4 with id 2 dropped (as a checkpoint drops a NUL instance): the list holds four.
    Game::LevelWorld world;
    for (int32_t id : {0, 1, 3, 4}) {
        Assets::InstRecord instance;
        instance.id = id;
        instance.name = "i" + std::to_string(id);
        world.instances.push_back(instance);
    }
    world.nextInstanceId = 5;
    Game::LevelRuntime runtime;
    runtime.levelWorld = &world;

    EXPECT_EQ(runtime.findInstance(-1), nullptr);
    EXPECT_EQ(runtime.findInstance(2), nullptr);
    ASSERT_NE(runtime.findInstance(3), nullptr);
    EXPECT_EQ(runtime.findInstance(3)->name, "i3");
    EXPECT_EQ(runtime.findInstance(4)->name, "i4");
    EXPECT_EQ(runtime.findInstance(5), nullptr); // nothing spawned yet
    Assets::InstRecord spawned;
    spawned.id = 5;
    spawned.name = "spawned";
    runtime.spawnedInstances.push_back(spawned);
    ASSERT_NE(runtime.findInstance(5), nullptr);
    EXPECT_EQ(runtime.findInstance(5)->name, "spawned");
    EXPECT_EQ(runtime.findInstance(6), nullptr);
    EXPECT_EQ(runtime.findInstance(INT32_MIN), nullptr);
}

TEST(LevelEntities, CoordinateConversion) {
    Game::LevelRuntime runtime;
    // Without a level world: the identity.
    EXPECT_EQ(runtime.toWorld({1, 2, 3}), (Vector3{1, 2, 3}));
    EXPECT_EQ(runtime.toScript({1, 2, 3}), (Vector3{1, 2, 3}));

    Game::LevelWorld world;
    world.centre = {10, -4, 2.5f};
    world.scale = 0.25f;
    runtime.levelWorld = &world;
    EXPECT_EQ(runtime.toWorld({14, 0, 2.5f}), (Vector3{1, 1, 0}));
    const Vector3 p{-7.3f, 1e3f, 0.01f};
    const Vector3 back = runtime.toScript(runtime.toWorld(p));
    EXPECT_NEAR(back.x, p.x, 1e-5f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
    EXPECT_NEAR(back.z, p.z, 1e-5f);
    // A world whose scale is not set yet divides by nothing.
    world.scale = 0.0f;
    EXPECT_EQ(runtime.toScript({0, 0, 0}), world.centre);
}

TEST(LevelEntities, AddingAfterStartStartsOnCreate) {
    TestLevel level;
    level.files.scripts.push_back({});
    level.files.scripts.back().name = level.files.scripts.back().entityName = "late";
    level.files.scripts.back().source = "scriptmain late;\nentity late : et_hunter;\n"
                                        "var seen : level_var integer;\n"
                                        "script OnCreate;\nbegin seen := seen + 1; end;\nend\n";
    level.load();
    Game::LevelRuntime& runtime = *level.runtime;
    // Before start nothing runs for a new entity.
    runtime.addEntity("late", Kind::Object, {});
    EXPECT_TRUE(runtime.scripts.tasks.empty());
    level.start();
    level.update(0.1f);
    EXPECT_EQ(level.levelInteger("seen"), 1);

    // After start the record's OnCreate starts at once (and only then runs in the next update).
    runtime.addEntity("LATE", Kind::Object, {});
    EXPECT_FALSE(runtime.scripts.tasks.empty());
    level.update(0.1f);
    EXPECT_EQ(level.levelInteger("seen"), 2);
}

} // namespace
