#include "Game/Session/game_session.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "tests/support/headless_sample_level.h"
#include "tests/support/sample_root.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Math::Vector3;

const Assets::InstRecord* instanceNamed(const Game::LevelWorld& world, const std::string& name) {
    for (const Assets::InstRecord& instance : world.instances)
        if (instance.name == name)
            return &instance;
    return nullptr;
}

// The sample level loaded headless (a renderer that was never opened): level world, collision world
// with the player settled, and the level runtime with its physics props.
TEST(PhysicsProps, SampleBarrelFallsAndSleepsOnTheFloor) {
    TestSupport::TempDir root;
    TestSupport::writeSampleRoot(root.path());
    Game::StartupOptions options;
    options.gameRoot = root.str();
    options.width = 320;
    options.height = 240;
    options.cutscene = false; // the level runs from the first update, without its intro
    TestSupport::HeadlessSampleLevel level(options);
    Game::GameSession& session = *level.session;
    const std::string& log = level.log;
    // Two sleeping crates and the switched-on iron barrel.
    EXPECT_NE(log.find("runtime: physics props 3 (iron 1)\n"), std::string::npos) << log;
    ASSERT_NE(session.runtime, nullptr);
    ASSERT_NE(level.assets.levelWorld, nullptr);
    const Game::LevelWorld& world = *level.assets.levelWorld;
    Game::PropPhysics& props = session.runtime->propPhysics;
    const Assets::InstRecord* barrel = instanceNamed(world, "barrel01");
    const Assets::InstRecord* crate = instanceNamed(world, "crate01");
    ASSERT_TRUE(barrel && crate);
    const int index = props.bodyIndex(barrel->id);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(props.bodies[size_t(index)].madeOfIron);
    EXPECT_EQ(props.bodies[size_t(index)].material, Game::materialIndex("MATERIAL_METAL"));
    const Vector3 placed = props.bodyOrigin(index);
    // The floor under the barrel (its own bottom face, still in the grid, lies at `placed`).
    const float floor = session.collision.grid.heightAt(placed.x, placed.z, placed.y - 0.01f).y;
    EXPECT_NEAR(placed.y - floor, 1, 1e-4f);

    for (int frame = 0; frame < 180; ++frame)
        session.update(1.0f / 60);

    const Game::PropPhysics::Body& body = props.bodies[size_t(index)];
    EXPECT_FALSE(body.awake);
    const Vector3 rest = props.bodyOrigin(index);
    EXPECT_NEAR(rest.y, floor, 0.02f);
    EXPECT_NEAR(std::hypot(rest.x - placed.x, rest.z - placed.z), 0, 0.05f);
    const Math::Matrix4 transform = props.bodyTransform(index);
    const auto& meshes = world.atomicsOfInstance(*barrel);
    ASSERT_FALSE(meshes.empty());
    for (const Renderer::Mesh* mesh : meshes)
        EXPECT_EQ(mesh->transform, transform);
    // Its collision moved with it: a ray from above meets its top 0.9 m over the floor.
    const Game::CollisionWorld::RayHit top =
        session.collision.raycastDetailed(rest + Vector3{0, 3, 0}, rest - Vector3{0, 1, 0});
    ASSERT_TRUE(top.hit);
    EXPECT_NEAR(3 - 4 * top.t, 0.9f + floor - rest.y, 0.02f);

    // The crate was never touched: asleep, unmoved, still scenery.
    const int crateIndex = props.bodyIndex(crate->id);
    EXPECT_FALSE(props.bodies[size_t(crateIndex)].awake);
    EXPECT_EQ(props.bodyTransform(crateIndex), Math::Matrix4::identity());
    for (const Renderer::Mesh* mesh : world.atomicsOfInstance(*crate))
        EXPECT_EQ(mesh->transform, Math::Matrix4::identity());
}

} // namespace
