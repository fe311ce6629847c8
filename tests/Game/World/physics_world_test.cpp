/*
 * These tests cover PhysicsWorld: body ids, gravity applied on adding, the step integration,
 * removal by id, sphere and box overlap tests, shape volumes and bounds, and contacts between
 * pairs of bodies. The body helper makes a body of a given shape kind and radius, with position
 * and shape centre at the same point, which the step is expected to move together.
 */
#include "Game/World/physics_world.h"

#include <gtest/gtest.h>

namespace {

using namespace Game;
using Math::Vector3;

std::unique_ptr<PhysicsBody> body(int32_t kind, Vector3 at, float radius = 0.5f) {
    auto b = std::make_unique<PhysicsBody>();
    b->shape.kind = kind;
    b->shape.radius = radius;
    b->position = b->shape.centre = at;
    return b;
}

// Ids come from a counter shared by every PhysicsBody, even ones outside any world, start at 1 or
// more and rise by one per body. Adding null is ignored, and adding a body replaces its
// acceleration with the world's gravity.
TEST(PhysicsWorld, BodiesTakeConsecutiveIdsAndTheWorldsGravity) {
    const PhysicsBody first, second;
    EXPECT_EQ(second.id, first.id + 1);
    EXPECT_GE(first.id, 1);

    PhysicsWorld world;
    world.addBody(nullptr);
    EXPECT_TRUE(world.bodies.empty());
    auto b = body(2, {0, 10, 0});
    b->acceleration = {1, 2, 3};
    world.addBody(std::move(b));
    EXPECT_EQ(world.bodies[0]->acceleration, Vector3(0, -9.81f, 0));

    // With velocity 0 and dt 0.5, the step gives v = -9.81 * 0.5 = -4.905 and then y = 10 - 4.905
    // * 0.5 = 7.5475.
    world.step(0.5f); // semi-implicit Euler: the new velocity moves the body
    EXPECT_FLOAT_EQ(world.bodies[0]->velocity.y, -4.905f);
    EXPECT_FLOAT_EQ(world.bodies[0]->position.y, 7.5475f);
    EXPECT_FLOAT_EQ(world.bodies[0]->shape.centre.y, 7.5475f);
}

// An unknown id removes nothing. When two bodies share an id, only the earlier one goes and the
// order of the rest is kept.
TEST(PhysicsWorld, RemoveBodyTakesOnlyTheFirstWithTheId) {
    PhysicsWorld world;
    for (float y : {1.0f, 2.0f, 3.0f})
        world.addBody(body(2, {0, y, 0}));
    world.bodies[2]->id = world.bodies[0]->id;
    const int32_t twice = world.bodies[0]->id;
    world.removeBody(-77);
    EXPECT_EQ(world.bodies.size(), 3u);
    world.removeBody(twice);
    ASSERT_EQ(world.bodies.size(), 2u);
    EXPECT_EQ(world.bodies[0]->position.y, 2.0f);
    EXPECT_EQ(world.bodies[1]->position.y, 3.0f);
}

TEST(PhysicsWorld, ShapeTests) {
    Vector3 normal{9, 9, 9};
    float depth = -1;
    // Spheres sharing a centre fall back to an upward normal, with depth equal to the sum of the
    // radii. When they only touch, the normal points from B to A and the depth is 0.
    EXPECT_TRUE(sphereVsSphere({1, 1, 1}, 1, {1, 1, 1}, 1, &normal, &depth));
    EXPECT_EQ(normal, Vector3(0, 1, 0));
    EXPECT_EQ(depth, 2.0f);
    EXPECT_TRUE(sphereVsSphere({0, 0, 0}, 1, {2, 0, 0}, 1, &normal, &depth)); // touching
    EXPECT_EQ(normal, Vector3(-1, 0, 0));
    EXPECT_EQ(depth, 0.0f);
    EXPECT_FALSE(sphereVsSphere({0, 0, 0}, 1, {2.01f, 0, 0}, 1));

    const Aabb box{{0, 0, 0}, {2, 2, 2}};
    // Touching the x = 2 face counts as contact with depth 0. For a centre inside the box, the
    // normal is that of the nearest face, here the top.
    EXPECT_TRUE(sphereVsBox(box, {3, 1, 1}, 1, &normal, &depth)); // touching a face
    EXPECT_EQ(normal, Vector3(1, 0, 0));
    EXPECT_EQ(depth, 0.0f);
    EXPECT_TRUE(sphereVsBox(box, {1, 1.5f, 1}, 0.25f, &normal, &depth)); // centre inside
    EXPECT_EQ(normal, Vector3(0, 1, 0));
    EXPECT_EQ(depth, 0.25f);
    EXPECT_FALSE(sphereVsBox(box, {3.5f, 1, 1}, 1));

    PhysicsShape sphere{2, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 2};
    PhysicsShape cube{1, {0, 0, 0}, {1, 2, 3}, 0.5f};
    PhysicsShape point{7, {1, 2, 3}, {}, 5};
    // The sphere volume is 4/3 π 2³. The box volume is 8 * 1 * 2 * 3 = 48, so a box's sizes are
    // half extents. Kind 7 has no volume, and its bounds collapse to its centre.
    EXPECT_FLOAT_EQ(shapeVolume(sphere), 33.510323f);
    EXPECT_EQ(shapeVolume(cube), 48.0f);
    EXPECT_EQ(shapeVolume(point), 0.0f);
    EXPECT_EQ(shapeBounds(point).min, Vector3(1, 2, 3));
    EXPECT_EQ(shapeBounds(sphere).max, Vector3(2, 2, 2));
}

// The contact point is the midpoint of the two positions and bodyA is the first body added. A kind
// 0 body makes no contact, even inside a sphere. Collision with a null body fails.
TEST(PhysicsWorld, ContactsBetweenBodies) {
    struct Row {
        const char* what;
        int32_t kindA, kindB;
        Vector3 a, b;
        bool contact;
        Vector3 normal;
        float depth;
    } rows[] = {
        {"spheres at one centre", 2, 2, {0, 0, 0}, {0, 0, 0}, true, {0, 1, 0}, 1.0f},
        {"sphere above a box", 2, 1, {0, 0.9f, 0}, {0, 0, 0}, true, {0, 1, 0}, 0.1f},
        {"box below a sphere: normal from B to A", 3, 2, {0, 0, 0}, {0, 0.9f, 0}, true, {0, -1, 0}, 0.1f},
        {"boxes whose bounds touch", 1, 3, {0, 0, 0}, {1, 0, 0}, true, {0, 1, 0}, 0.0f},
        {"boxes apart", 1, 1, {0, 0, 0}, {1.01f, 0, 0}, false, {}, 0},
        {"a point inside a sphere", 0, 2, {0, 0, 0}, {0, 0, 0}, false, {}, 0},
    };
    for (const Row& row : rows) {
        PhysicsWorld world;
        world.addBody(body(row.kindA, row.a));
        world.addBody(body(row.kindB, row.b));
        const auto contacts = world.contacts();
        ASSERT_EQ(contacts.size(), row.contact ? 1u : 0u) << row.what;
        if (!row.contact)
            continue;
        EXPECT_EQ(contacts[0].bodyA, world.bodies[0].get()) << row.what;
        EXPECT_NEAR(contacts[0].normal.y, row.normal.y, 1e-6f) << row.what;
        EXPECT_NEAR(contacts[0].depth, row.depth, 1e-6f) << row.what;
        EXPECT_EQ(contacts[0].point, (row.a + row.b) * 0.5f) << row.what;
    }
    PhysicsContact contact;
    EXPECT_FALSE(collideBodies(nullptr, body(2, {}).get(), contact));
}

} // namespace
