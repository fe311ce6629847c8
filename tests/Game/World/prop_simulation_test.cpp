#include "Game/World/prop_physics.h"
#include "Game/World/prop_ray_query.h"
#include "tests/Game/World/collision_fixture.h"
#include "tests/Game/World/prop_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace PropFixture;
using CollisionFixture::World;

// A closed cube of side 1 around the entry's origin, as twelve faces.
TestSupport::ColEntryDesc cubeEntry(const std::string& name) {
    TestSupport::ColEntryDesc e;
    e.name = name;
    for (int i = 0; i < 8; ++i)
        e.vertices.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    e.faces = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
               {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    return e;
}

// A floor 20 m square at y = 0 with cubes placed as static props (ids from 1) and a movable cart.
struct Level {
    World world;
    Game::CollisionWorld collision;
    PropPhysics props;

    explicit Level(const std::vector<Vector3>& cubes) {
        world.quad({-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}, CollisionFixture::kFloorClass);
        int32_t id = 1;
        for (const Vector3& at : cubes) {
            world.place("cube", "cube" + std::to_string(id), at, id);
            props.addBody(id, boxType(20, 0.5f, 0.2f), false, at, kIdentity, {-0.5f, -0.5f, -0.5f},
                          {0.5f, 0.5f, 0.5f});
            ++id;
        }
        world.place("cart_(M)", "cart", {5, 0, 5}, 50, "Mover_Inst");
        TestSupport::ColEntryDesc cart = cubeEntry("cart_(M)");
        cart.spheres = {};
        TestSupport::ColEntryDesc cube = cubeEntry("cube");
        cube.spheres = {{{0, 0, 0}, 0.2f, {}}};
        CollisionFixture::build(collision, world, {cube, cart});
    }

    // The caller's half of a frame: step, movable collision for released bodies, moved collision.
    void frame(float dt) {
        props.step(dt, {Game::propRayQuery(collision, props), {}});
        for (int32_t id : props.collisionRemovals)
            collision.makeDynamic(id);
        props.collisionRemovals.clear();
        props.impacts.clear();
        for (int i = 0; i < static_cast<int>(props.bodies.size()); ++i)
            if (props.bodies[size_t(i)].awake)
                collision.moveObject(props.bodies[size_t(i)].id, props.bodyTransform(i));
    }
};

TEST(PropRayQuery, OnlySleepingUnreleasedBodiesAreScenery) {
    Level level({{0, 0.5f, 0}});
    const PropPhysics::RayQuery query = Game::propRayQuery(level.collision, level.props);
    const Vector3 above{0, 3, 0}, below{0, -1, 0};

    // Asleep and never moved: its top face is hit.
    PropPhysics::RayHit hit = query(above, below);
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.point.y, 1, 1e-5f);
    EXPECT_EQ(hit.normal, (Vector3{0, 1, 0}));

    // Awake but not yet released: its static triangles and sphere are passed through.
    level.props.bodies[0].awake = true;
    hit = query(above, below);
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.point.y, 0, 1e-5f);
    EXPECT_TRUE(query({0, 0.5f, -3}, {0, 0.5f, 3}).hit == false);

    // Released: its movable object is passed through, asleep or awake; other movable objects are not.
    level.props.bodies[0].awake = false;
    level.props.wake(0);
    ASSERT_TRUE(level.collision.makeDynamic(1));
    level.props.bodies[0].awake = false;
    EXPECT_NEAR(query(above, below).point.y, 0, 1e-5f);
    hit = query({5, 3, 5}, {5, -1, 5});
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-5f);

    // Nothing hit: every field zero.
    hit = query({0, 5, 0}, {0, 4, 0});
    EXPECT_FALSE(hit.hit);
    EXPECT_EQ(hit.point, Vector3{});
    EXPECT_EQ(hit.normal, Vector3{});
}

TEST(PropSimulation, DroppedBoxSettlesOnTheFloorThroughTheCollisionWorld) {
    // Asleep 2 m up, then woken by the caller, which makes its collision movable and moves it each
    // frame. Rays that saw the box's own (lagging) faces would hold it in the air.
    Level level({{0, 2.5f, 0}});
    ASSERT_TRUE(level.props.wake(0));
    ASSERT_TRUE(level.collision.makeDynamic(1));
    int frames = 0;
    while (level.props.bodies[0].awake && frames < 180) {
        level.frame(1.0f / 60);
        ++frames;
    }
    EXPECT_LT(frames, 180);
    EXPECT_NEAR(lowestCorner(level.props.bodies[0]), 0, 0.02f);
    // Its movable collision sits where the body rests.
    EXPECT_NEAR(level.collision.raycastDetailed({0, 3, 0}, {0, -1, 0}).t, 2.0f / 4, 0.01f);
}

// Twenty boxes of random sizes, masses and motions above a floor, stepped substep by substep.
PropPhysics randomScene(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    PropPhysics props;
    for (int i = 0; i < 20; ++i) {
        Game::PhysicsType type = boxType(1 + 50 * unit(random), unit(random), unit(random));
        type.properFriction = unit(random) < 0.5f;
        const Vector3 half{0.2f + unit(random), 0.2f + unit(random), 0.2f + unit(random)};
        const Vector3 at{6 * unit(random) - 3, 0.3f + 4 * unit(random), 6 * unit(random) - 3};
        props.addBody(i, type, unit(random) < 0.3f, at, kIdentity, -half, half);
        PropPhysics::Body& body = props.bodies.back();
        body.awake = unit(random) < 0.8f;
        body.velocity = {8 * unit(random) - 4, 8 * unit(random) - 4, 8 * unit(random) - 4};
        body.angularVelocity = {6 * unit(random) - 3, 6 * unit(random) - 3, 6 * unit(random) - 3};
    }
    return props;
}

TEST(PropSimulation, RandomBoxesStayFiniteAndSleepersStayPut) {
    PropPhysics props = randomScene(20261214);
    const PropPhysics::StepInput input{floorAt(0), {{-1, {0, 0, 0}, 1.8f, 0.35f, 65, {0.5f, 0, 0}}}};
    for (int substep = 0; substep < 3000; ++substep) {
        const PropPhysics before = props;
        props.step(kSubstep, input);
        for (size_t i = 0; i < props.bodies.size(); ++i) {
            const PropPhysics::Body& body = props.bodies[i];
            ASSERT_TRUE(finite(body.centre) && finite(body.velocity) && finite(body.angularVelocity))
                << "body " << i << " substep " << substep;
            if (!before.bodies[i].awake && !body.awake) {
                ASSERT_EQ(body.centre, before.bodies[i].centre) << "body " << i << " substep " << substep;
                ASSERT_EQ(body.orientation, before.bodies[i].orientation);
            }
        }
    }
}

TEST(PropSimulation, TwoRunsAreBitwiseEqual) {
    PropPhysics first = randomScene(7), second = randomScene(7);
    const PropPhysics::StepInput input{floorAt(0), {}};
    for (int frame = 0; frame < 200; ++frame) {
        first.step(0.021f, input);
        second.step(0.021f, input);
    }
    EXPECT_EQ(stateBytes(first), stateBytes(second));
    EXPECT_EQ(first.released, second.released);
}

TEST(PropSimulation, StackedBoxesStayStacked) {
    PropPhysics props;
    addCube(props, 1, {0, 0.5f, 0}, 1, boxType(20, 0.6f, 0.2f));
    addCube(props, 2, {0, 1.5f, 0}, 1, boxType(20, 0.6f, 0.2f));
    const PropPhysics::StepInput input{floorAt(0), {}};
    for (int substep = 0; substep < 30; ++substep)
        props.step(kSubstep, input);
    const Vector3 settled = props.bodies[1].centre;
    for (int substep = 30; substep < 300; ++substep)
        props.step(kSubstep, input);
    const Vector3 lower = props.bodies[0].centre, upper = props.bodies[1].centre;
    // The pair settles a few centimetres into each other (the separation runs once per substep,
    // before the floor lifts the lower box back) and then holds still.
    EXPECT_NEAR(lower.y, 0.5f, 0.01f);
    EXPECT_GT(upper.y - lower.y, 0.9f);
    EXPECT_LE(upper.y - lower.y, 1.0f);
    EXPECT_LT(std::hypot(upper.x - lower.x, upper.z - lower.z), 0.01f);
    EXPECT_LT(Math::length(upper - settled), 1e-3f);
}

} // namespace
