/*
 * Checks how the collision world settles the player at load. `settle` writes the given entries as
 * a collision file in a temporary folder and captures everything written to stderr while
 * `settlePlayer` runs. Each test then checks the last log line, the player's physics body and the
 * debug box mesh added to the scene. The tests build levels with the collision fixture's `World`:
 * a box room for a floor, or nothing at all for a bottomless fall.
 */
#include "Game/World/physics_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "tests/Game/World/collision_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace CollisionFixture;

// Holds the collision world, physics world and scene together, because the tests compare
// `playerBody` and `debugMesh` by address with the entries owned by `physics` and `scene`.
struct Settled {
    std::string log;
    Game::CollisionWorld collision;
    Game::PhysicsWorld physics;
    Renderer::Scene scene;
};

// An empty `entries` still writes a collision file, just one with no entries.
void settle(Settled& out, const World& world, const std::vector<TestSupport::ColEntryDesc>& entries) {
    TestSupport::TempDir dir;
    dir.write("collisions.col", TestSupport::colFile(entries));
    testing::internal::CaptureStderr();
    out.collision.settlePlayer(dir.str(), world.level, out.physics, out.scene);
    out.log = testing::internal::GetCapturedStderr();
}

// Expects the log to end with a newline. For "a\nb\n", end is 3, the previous newline is found at
// 1, and the result is substr(2, 1) = "b".
std::string lastLine(const std::string& log) {
    const size_t end = log.size() - 1, start = log.rfind('\n', end - 1);
    return log.substr(start == std::string::npos ? 0 : start + 1,
                      end - (start == std::string::npos ? 0 : start + 1));
}

TEST(PlayerSettling, LandsOnTheFloorInTheFirstFrame) {
    World world;
    world.boxRoom();
    world.place("player", "player", {-4, 0, 0}, 1, "Player_Inst");
    Settled s;
    settle(s, world, {});
    EXPECT_EQ(lastLine(s.log), "collision: player startY=1.2 restY=1.15 firstContactFrame=0 grounded=1");
    ASSERT_EQ(s.physics.bodies.size(), 1u);
    EXPECT_EQ(s.collision.playerBody, s.physics.bodies[0].get());
    EXPECT_EQ(s.collision.playerBody->mass, 8.0f);
    EXPECT_EQ(s.collision.playerBody->shape.kind, 2);
    EXPECT_EQ(s.collision.playerBody->acceleration, Vector3(0, -9.81f, 0));

    // The debug box: hidden, red, half size 0.75 for the default radius, around the rest position.
    ASSERT_NE(s.collision.debugMesh, nullptr);
    ASSERT_EQ(s.scene.entities.size(), 1u);
    EXPECT_EQ(s.scene.entities[0].get(), s.collision.debugMesh);
    const Renderer::Mesh& box = *s.collision.debugMesh;
    EXPECT_FALSE(box.visible);
    EXPECT_EQ(box.vertices.size(), 8u);
    EXPECT_EQ(box.triangles.size(), 12u);
    EXPECT_EQ(box.material.flags, 0x101829u);
    EXPECT_EQ(box.material.colour, (std::array<float, 4>{1.0f, 0.15f, 0.15f, 1.0f}));
    // Vertex 0 is the minimum corner and vertex 6 the maximum: the rest centre (-4, 1.15, 0) minus
    // or plus the half size 0.75 gives x -4.75 to -3.25 and y 0.4 to 1.9.
    EXPECT_EQ(box.vertices[0].position, Vector3(-4.75f, 1.15f - 0.75f, -0.75f));
    EXPECT_EQ(box.vertices[6].position, Vector3(-3.25f, 1.15f + 0.75f, 0.75f));
    EXPECT_EQ(box.triangles[0].indices, (std::array<uint32_t, 3>{0, 3, 2}));
    EXPECT_EQ(box.boundsMax, box.vertices[6].position);
}

// The collision file's "player" entry only measures the body: the start point gets no ball of its own,
// so the player rests on the floor, and shots pass through the start at body height.
TEST(PlayerSettling, ThePlayerEntryMeasuresTheBodyButPutsNothingAtTheStart) {
    TestSupport::ColEntryDesc player;
    player.name = "player";
    player.spheres = {{{0, 1.15f, 0}, 0.5f, {}}};
    World world;
    world.boxRoom();
    world.place("player", "player", {-4, 0, 0}, 1, "Player_Inst");
    Settled s;
    settle(s, world, {player});
    EXPECT_EQ(lastLine(s.log), "collision: player startY=1.2 restY=1.15 firstContactFrame=0 grounded=1");
    EXPECT_NE(s.log.find(" matchedPlacements=0 player body r=0.5 at 1.15 "), std::string::npos) << s.log;
    EXPECT_TRUE(s.collision.propSpheres.empty());
    // The ray runs at body height from x = -8 to 0, so it crosses the start point at x = -4 and
    // must find nothing there.
    EXPECT_FALSE(s.collision.raycastDetailed({-8, 1.15f, 0}, {0, 1.15f, 0}).hit);
    // A body walking across the start point is not pushed aside.
    Vector3 centre{-4.3f, 1.15f, 0.1f}, velocity{3, 0, 0};
    // The centre must come back where it went in, which shows nothing at the start point pushes
    // the sphere.
    s.collision.moveSphere(centre, velocity);
    EXPECT_NEAR(centre.x, -4.3f, 1e-5f);
    EXPECT_NEAR(centre.z, 0.1f, 1e-5f);
}

TEST(PlayerSettling, FallsForeverOverABottomlessHole) {
    World world;
    world.place("player", "player", {0, 0, 0}, 1, "Player_Inst");
    Settled s;
    settle(s, world, {});
    const std::string line = lastLine(s.log);
    // rfind with position 0 tests only for a prefix, so restY, wherever the fall ended, is left
    // unchecked.
    EXPECT_EQ(line.rfind("collision: player startY=1.65 restY=", 0), 0u) << line;
    EXPECT_NE(line.find(" firstContactFrame=-1 grounded=0"), std::string::npos) << line;
    // Free fall for 15 s covers 0.5 * 9.81 * 15² ≈ 1104 m, which passes -1000.
    EXPECT_LT(s.collision.playerBody->position.y, -1000.0f); // 15 s of falling
}

TEST(PlayerSettling, DebugBoxFollowsTheBodyRadius) {
    TestSupport::ColEntryDesc player;
    player.name = "player";
    player.spheres = {{{0, 0.9f, 0}, 0.2f, {}}};
    World world;
    world.boxRoom();
    Settled s;
    settle(s, world, {player});
    const Renderer::Mesh& box = *s.collision.debugMesh;
    // The box width is twice the half size: 2 * 0.4 = 0.8.
    EXPECT_NEAR(box.boundsMax.x - box.boundsMin.x, 0.8f, 1e-6f); // half size 0.4 for radius 0.2
    EXPECT_EQ(s.collision.playerBody->shape.radius, 0.2f);
    // The search includes the trailing newline, so it must match the whole log line, not just a
    // prefix of a longer one.
    EXPECT_NE(s.log.find("collision: spawn world centre at (0, 0.95, 0) heading 0 rad\n"), std::string::npos)
        << s.log;
}

} // namespace
