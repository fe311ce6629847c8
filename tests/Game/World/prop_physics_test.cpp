#include "Game/World/prop_physics.h"
#include "tests/Game/World/prop_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace PropFixture;

TEST(PropPhysics, GravityOnTheFirstSubstepAndTheFallSpeedCap) {
    PropPhysics props;
    addCube(props, 7, {0, 100, 0});
    props.step(kSubstep, {});
    EXPECT_EQ(props.bodies[0].velocity.y, -0.8333334f);
    EXPECT_EQ(props.time, kSubstep);
    for (int i = 0; i < 60; ++i)
        props.step(kSubstep, {});
    EXPECT_EQ(props.bodies[0].velocity.y, -30.0f);
}

TEST(PropPhysics, FrameTimeBelowOneSubstepAccumulates) {
    struct Row {
        const char* name;
        std::vector<float> dts;
        int substeps;
        float accumulator;
    };
    const std::vector<Row> rows = {
        {"one short frame", {0.02f}, 0, 0.02f},
        {"two short frames", {0.02f, 0.02f}, 1, 0.02f + 0.02f - kSubstep},
        // 0.1 holds two whole substeps and a rest just short of a third.
        {"a long frame runs whole substeps", {0.1f}, 2, 0.1f - kSubstep - kSubstep},
        // A non-finite dt would make the accumulator NaN and stop the simulation for good.
        {"NaN counts as nothing", {std::numeric_limits<float>::quiet_NaN(), 0.04f}, 1, 0.04f - kSubstep},
        {"infinity counts as nothing", {std::numeric_limits<float>::infinity(), kSubstep}, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PropPhysics props;
        addCube(props, 1, {0, 100, 0});
        for (float dt : row.dts)
            EXPECT_TRUE(props.step(dt, {}).empty());
        EXPECT_NEAR(props.accumulator, row.accumulator, 1e-7f);
        EXPECT_NEAR(props.time, float(row.substeps) * kSubstep, 1e-6f);
    }
}

TEST(PropPhysics, ResistancesAreFactorsPerSubstep) {
    Game::PhysicsType type = boxType();
    type.airResistance = 1.5f;
    type.spinResistance = 1;
    PropPhysics props;
    addCube(props, 1, {0, 5, 0}, 1, type);
    props.bodies[0].angularVelocity = {1, 2, 3};
    props.step(0.1f, {});
    EXPECT_EQ(props.bodies[0].centre, (Vector3{0, 5, 0})); // hangs in the air
    EXPECT_EQ(props.bodies[0].angularVelocity, Vector3{});
}

TEST(PropPhysics, MomentsOfInertia) {
    Game::PhysicsType sphere = boxType(3);
    sphere.physicsClass = Game::PC_RIGID_SPHERE;
    Game::PhysicsType weightless = boxType(0);
    PropPhysics props;
    props.addBody(1, sphere, false, {}, kIdentity, {0, 0, 0}, {1, 2, 3});
    props.addBody(2, weightless, false, {}, kIdentity, {0, 0, 0}, {0.1f, 0.1f, 0.1f});
    // Only the x half size counts for a sphere: 4/3 * 3 * 0.25.
    EXPECT_EQ(props.bodies[0].invInertia, (Vector3{1, 1, 1}));
    // MASS 0 counts as 0.001; the tiny moments are raised to 1e-4.
    EXPECT_EQ(props.bodies[1].invInertia, (Vector3{1e4f, 1e4f, 1e4f}));
    EXPECT_FLOAT_EQ(PropPhysics::effectiveInvMass(props.bodies[1], {}, {0, 1, 0}), 1000);
}

TEST(PropPhysics, ConstructionPlacesTheCentreOfMass) {
    Game::PhysicsType type = boxType();
    type.centreOfMass = {0.1f, 0.2f, 0.3f}; // the base game's axes: (x, -z, y) in the model's
    const Game::Matrix3 quarterTurn{0, 0, 1, 0, 1, 0, -1, 0, 0}; // about Y
    PropPhysics props;
    const int index = props.addBody(4, type, true, {10, 0, 5}, quarterTurn, {-1, 0, -0.02f}, {1, 2, 0.02f});
    const PropPhysics::Body& body = props.bodies[size_t(index)];
    EXPECT_EQ(body.halfExtents, (Vector3{1, 1, 0.05f}));
    EXPECT_EQ(body.boxCentre, (Vector3{0, 1, 0}));
    EXPECT_EQ(body.centreOffset, (Vector3{0.1f, 0.7f, 0.2f}));
    EXPECT_FLOAT_EQ(body.centre.x, 10.2f);
    EXPECT_FLOAT_EQ(body.centre.y, 0.7f);
    EXPECT_FLOAT_EQ(body.centre.z, 4.9f);
    EXPECT_TRUE(body.madeOfIron);
    EXPECT_EQ(body.lastImpactTime, -1e9f);
    EXPECT_FALSE(body.awake);

    // Unmoved: the transform is the identity (up to rounding of the offset) and the origin is where
    // it was placed.
    const Math::Matrix4 t = props.bodyTransform(index);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(t[i], Math::Matrix4::identity()[i], 1e-5f) << i;
    const Vector3 origin = props.bodyOrigin(index);
    EXPECT_NEAR(origin.x, 10, 1e-5f);
    EXPECT_NEAR(origin.y, 0, 1e-5f);
    EXPECT_NEAR(origin.z, 5, 1e-5f);

    PropPhysics plain;
    addCube(plain, 1, {3, 1, 2}, 1, boxType(), false);
    EXPECT_EQ(plain.bodyTransform(0), Math::Matrix4::identity());
    EXPECT_EQ(plain.bodyOrigin(0), (Vector3{3, 1, 2}));
}

TEST(PropPhysics, BodyTransformFollowsTheBody) {
    const Game::Matrix3 quarterTurn{0, 0, 1, 0, 1, 0, -1, 0, 0};
    PropPhysics props;
    const int index = props.addBody(4, boxType(), false, {3, 1, 2}, quarterTurn, {-1, -1, -1}, {1, 1, 1});
    PropPhysics::Body& body = props.bodies[size_t(index)];
    body.centre += Vector3{0, 2, 0};
    body.orientation = {std::sqrt(0.5f), std::sqrt(0.5f), 0, 0}; // a quarter turn about X
    const Math::Matrix4 t = props.bodyTransform(index);
    // A point placed one metre above the prop's origin: turned onto +Z about the lifted origin.
    const Vector3 moved = t.transformPoint({3, 2, 2});
    EXPECT_NEAR(moved.x, 3, 1e-5f);
    EXPECT_NEAR(moved.y, 3, 1e-5f);
    EXPECT_NEAR(moved.z, 3, 1e-5f);
    EXPECT_EQ(t[12], 0);
    EXPECT_EQ(t[15], 1);
}

TEST(PropPhysics, WakingAndRelease) {
    Game::PhysicsType immovable = boxType();
    immovable.immovable = true;
    Game::PhysicsType switchedOn = boxType();
    switchedOn.turnedOn = true;
    PropPhysics props;
    const int fixed = addCube(props, 10, {0, 0, 0}, 1, immovable, false);
    const int sleeper = addCube(props, 11, {5, 0, 0}, 1, boxType(), false);
    props.bodies[size_t(fixed)].restTime = 0.3f;

    EXPECT_FALSE(props.wake(fixed));
    EXPECT_FALSE(props.bodies[size_t(fixed)].awake);
    EXPECT_EQ(props.bodies[size_t(fixed)].restTime, 0);

    EXPECT_TRUE(props.wake(sleeper));
    EXPECT_TRUE(props.bodies[size_t(sleeper)].awake);
    EXPECT_FALSE(props.wake(sleeper)); // already awake
    props.bodies[size_t(sleeper)].awake = false;
    EXPECT_FALSE(props.wake(sleeper)); // released before: woken, not released again
    EXPECT_TRUE(props.bodies[size_t(sleeper)].awake);
    EXPECT_EQ(props.released, std::vector<int32_t>{sleeper});
    EXPECT_TRUE(props.collisionRemovals.empty()); // the caller removes the object after `wake`

    // A switched-on body starts awake and is released at once (an immovable one is not).
    const int falling = addCube(props, 12, {9, 0, 0}, 1, switchedOn, true);
    switchedOn.immovable = true;
    addCube(props, 13, {12, 0, 0}, 1, switchedOn, true);
    EXPECT_EQ(props.released, (std::vector<int32_t>{sleeper, falling}));
    EXPECT_EQ(props.collisionRemovals, std::vector<int32_t>{12});
    EXPECT_TRUE(props.isReleasedId(12) && props.isAwakeId(13));
    EXPECT_FALSE(props.isReleasedId(13) || props.isReleasedId(10) || props.isAwakeId(99));
}

TEST(PropPhysics, BodyIndexFindsTheFirstOfAnId) {
    PropPhysics props;
    addCube(props, 3, {});
    addCube(props, 5, {});
    addCube(props, 5, {});
    EXPECT_EQ(props.bodyIndex(5), 1);
    EXPECT_EQ(props.bodyIndex(3), 0);
    EXPECT_EQ(props.bodyIndex(4), -1);
}

TEST(PropPhysics, ImpactSamples) {
    struct Row {
        uint32_t materialClass, random;
        int sample;
    };
    const Row rows[] = {{53, 7, 232}, {53, 0, 230}, {53, 4, 234},         {1, 99, 3},
                        {4, 5, 20},   {62, 1, 35},  {0, 3, -1},           {13, 0, -1},
                        {25, 9, -1},  {63, 0, -1},  {0xFFFFFFFFu, 0, -1}, {49, 0xFFFFFFFFu, 32}};
    for (const Row& row : rows)
        EXPECT_EQ(PropPhysics::impactSample(row.materialClass, row.random), row.sample)
            << "class " << row.materialClass << " random " << row.random;
}

TEST(PropPhysics, SleepsOnTheSixteenthRestingSubstep) {
    PropPhysics props;
    addCube(props, 1, {0, 0.5f, 0});
    PropPhysics::StepInput input{floorAt(0), {}};
    int substeps = 0;
    while (props.bodies[0].awake && substeps < 100) {
        props.step(kSubstep, input);
        ++substeps;
    }
    EXPECT_EQ(substeps, 16);
    EXPECT_EQ(props.bodies[0].velocity, Vector3{});

    // A substep without contact starts the count again.
    PropPhysics again;
    addCube(again, 1, {0, 0.5f, 0});
    for (int i = 0; i < 10; ++i)
        again.step(kSubstep, input);
    EXPECT_GT(again.bodies[0].restTime, 0.3f);
    again.step(kSubstep, {});
    EXPECT_EQ(again.bodies[0].restTime, 0);
    for (int i = 0; i < 10; ++i)
        again.step(kSubstep, input);
    EXPECT_TRUE(again.bodies[0].awake);
}

TEST(PropPhysics, MoverVelocityIsEstimatedFromTheSecondCall) {
    // A drifting box (too fast for the still-body shortcut) and a capsule touching its +X face.
    const auto run = [](Vector3 given, float secondX) {
        Game::PhysicsType type = boxType(10);
        type.noGravity = true;
        PropPhysics props;
        addCube(props, 1, {0, 0, 0}, 1, type);
        props.bodies[0].velocity = {0, 0, 0.2f};
        PropPhysics::Mover mover{-1, {0.7f, -0.35f, 0}, 1.8f, 0.35f, 65, given};
        props.step(kSubstep, {{}, {mover}});
        const float first = props.bodies[0].velocity.x;
        mover.foot.x = secondX;
        props.step(kSubstep, {{}, {mover}});
        return std::pair{first, props.bodies[0].velocity.x};
    };
    // Standing still: nothing either time. Walking into the box: zero estimate first, a shove second.
    EXPECT_EQ(run({}, 0.7f), std::pair(0.0f, 0.0f));
    const auto [first, second] = run({}, 0.69f);
    EXPECT_EQ(first, 0);
    EXPECT_LT(second, -0.1f);
    // A given velocity is kept: away from the box, so no shove although the foot moved closer.
    EXPECT_EQ(run({1, 0, 0}, 0.69f), std::pair(0.0f, 0.0f));
}

} // namespace
