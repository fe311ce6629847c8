/*
 * Tests the spawn-placement helpers: the quaternions that rotationFacing and yawRotation build for
 * spawn directions, and worldToInstance as the inverse of LevelWorld's placement of an instance
 * record.
 */
#include "Game/Runtime/spawn_placement.h"
#include "Game/World/level_world.h"

#include <gtest/gtest.h>

namespace {

// q and -q are the same rotation.
void expectQuaternion(const std::array<float, 4>& q, std::array<float, 4> expected, const char* what) {
    // The actual value is negated when its dot product with the expected one is below zero, so
    // either sign of the same rotation passes.
    const float sign =
        q[0] * expected[0] + q[1] * expected[1] + q[2] * expected[2] + q[3] * expected[3] < 0 ? -1.0f : 1.0f;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(sign * q[i], expected[i], 1e-6f) << what << " component " << i;
}

TEST(SpawnPlacement, RotationsOfSpawnDirections) {
    expectQuaternion(Game::rotationFacing({0, 0, -1}), {0, 0, 1, 0}, "facing -Z");
    expectQuaternion(Game::rotationFacing({0, 0, 1}), {0, 0, 0, 1}, "facing +Z");
    const float h = std::sqrt(0.5f);
    expectQuaternion(Game::rotationFacing({-1, 0, 0}), {0, 0, h, h}, "facing -X"); // heading pi/2
    // The identity is {0, 0, 0, 1}, so the last component is the scalar part.
    expectQuaternion(Game::yawRotation(0), {0, 0, 0, 1}, "no turn");
}

TEST(SpawnPlacement, WorldToInstanceUndoesThePlacement) {
    Game::LevelWorld world;
    world.centre = {1.5f, -2.0f, 4.0f};
    world.scale = 2.0f;
    Assets::InstRecord instance;
    const Math::Vector3 at{3.0f, 5.0f, -7.0f};
    // A non-zero centre and a scale of 2 make the round trip fail unless both the offset and the
    // scale are undone.
    const std::array<float, 3> raw = Game::worldToInstance(world.centre, world.scale, at);
    instance.position = raw;
    const Math::Vector3 back = world.placedPosition(instance);
    EXPECT_NEAR(back.x, at.x, 1e-5f);
    EXPECT_NEAR(back.y, at.y, 1e-5f);
    EXPECT_NEAR(back.z, at.z, 1e-5f);
}

} // namespace
