#include "Game/World/prop_physics.h"
#include "tests/Game/World/prop_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace PropFixture;

TEST(PropContacts, RestingPairChangesNothing) {
    // The upper box has the lower index, so it is the incident box of the first attempt.
    PropPhysics props;
    addCube(props, 1, {0, 1.5f, 0}, 1, boxType(10, 0.5f));
    addCube(props, 2, {0, 0.5f, 0}, 1, boxType(10, 0.5f));
    const std::vector<unsigned char> before = stateBytes(props);
    props.solveContacts(0, 1, true);
    EXPECT_EQ(props.bodies[0].contacts, 4);
    EXPECT_EQ(props.bodies[1].contacts, 4);
    EXPECT_EQ(stateBytes(props), before); // no restitution, nothing to rub, the snap keeps it flat
}

TEST(PropContacts, DistantBoxesAreNotTouched) {
    for (float turn : {0.0f, 0.4f, 1.0f}) {
        PropPhysics props;
        addCube(props, 1, {0, 0, 0});
        addCube(props, 2, {1.74f, 0, 0}); // half diagonals 0.866 each
        props.bodies[0].orientation = {std::cos(turn), 0, std::sin(turn), 0};
        props.bodies[1].velocity = {-5, 0, 0};
        const std::vector<unsigned char> before = stateBytes(props);
        props.solveContacts(0, 1, true);
        EXPECT_EQ(stateBytes(props), before) << turn;
        EXPECT_EQ(props.bodies[0].contacts, 0);
    }
}

TEST(PropContacts, WakingByAStrike) {
    struct Row {
        float speed;
        bool wakes;
    };
    for (const Row row : {Row{0.3f, false}, Row{0.31f, true}, Row{2.0f, true}}) {
        SCOPED_TRACE(row.speed);
        PropPhysics props;
        addCube(props, 20, {0, 0, 0});
        addCube(props, 21, {1, 0, 0}, 1, boxType(), false);
        props.bodies[0].velocity = {row.speed, 0, 0};
        props.solveContacts(0, 1, true);
        EXPECT_EQ(props.bodies[1].awake, row.wakes);
        EXPECT_EQ(props.collisionRemovals, row.wakes ? std::vector<int32_t>{21} : std::vector<int32_t>{});
        if (!row.wakes) {
            // The sleeper is a wall: it keeps still and the striker bounces off it.
            EXPECT_EQ(props.bodies[1].velocity, Vector3{});
            EXPECT_EQ(props.bodies[1].centre, (Vector3{1, 0, 0}));
            EXPECT_LE(props.bodies[0].velocity.x, 0.0f);
        }
    }

    // Woken, asleep again, struck again: awake, but released only once.
    PropPhysics props;
    addCube(props, 20, {0, 0, 0});
    addCube(props, 21, {1, 0, 0}, 1, boxType(), false);
    props.bodies[0].velocity = {2, 0, 0};
    props.solveContacts(0, 1, true);
    props.bodies[1].awake = false;
    props.bodies[1].velocity = {};
    props.bodies[0].velocity = {2, 0, 0};
    props.solveContacts(0, 1, true);
    EXPECT_TRUE(props.bodies[1].awake);
    EXPECT_EQ(props.released, std::vector<int32_t>{1});
    EXPECT_EQ(props.collisionRemovals, std::vector<int32_t>{21});
}

TEST(PropContacts, TwoStaticBodiesStayAsTheyAre) {
    Game::PhysicsType immovable = boxType();
    immovable.immovable = true;
    PropPhysics props;
    addCube(props, 1, {0, 0, 0}, 1, immovable, true);
    addCube(props, 2, {0.5f, 0.2f, 0}, 1, boxType(), false); // overlapping, asleep
    const std::vector<unsigned char> before = stateBytes(props);
    props.solveContacts(0, 1, true);
    EXPECT_EQ(stateBytes(props), before);
    EXPECT_TRUE(props.collisionRemovals.empty());
}

TEST(PropContacts, SeparationInTheFirstPassOnly) {
    for (bool firstPass : {true, false}) {
        PropPhysics props;
        addCube(props, 1, {0, 1.4f, 0}, 1, boxType(10)); // 0.1 m into the lower box
        addCube(props, 2, {0, 0.5f, 0}, 1, boxType(30));
        props.solveContacts(0, 1, firstPass);
        // Shared by inverse mass: the lighter box takes three quarters.
        EXPECT_NEAR(props.bodies[0].centre.y, firstPass ? 1.475f : 1.4f, 1e-5f);
        EXPECT_NEAR(props.bodies[1].centre.y, firstPass ? 0.475f : 0.5f, 1e-5f);
    }
}

TEST(PropContacts, SharedAndSinglePointRestitution) {
    // Face on face, four points: the impulse uses the inverse masses alone, split evenly, so the
    // boxes come out with the mirrored relative speed times the bounce and no spin.
    {
        PropPhysics props;
        addCube(props, 1, {0, 1.5f, 0}, 1, boxType(10, 0, 1));
        addCube(props, 2, {0, 0.5f, 0}, 1, boxType(10, 0, 1));
        props.bodies[0].velocity = {0, -2, 0};
        props.solveContacts(0, 1, true);
        EXPECT_NEAR(props.bodies[0].velocity.y, 0, 1e-5f);
        EXPECT_NEAR(props.bodies[1].velocity.y, -2, 1e-5f);
        EXPECT_NEAR(Math::length(props.bodies[0].angularVelocity), 0, 1e-5f);
    }
    // A cube standing on one corner falling onto a flat cube off to the side: one contact point,
    // whose impulse includes the turning terms (here the lower cube's), unlike the shared form.
    PropPhysics props;
    const float halfDiagonal = std::sqrt(3.0f) / 2;
    addCube(props, 1, {0, 0.49f + halfDiagonal, 0}, 1, boxType(10));
    addCube(props, 2, {0.3f, 0, 0.2f}, 1, boxType(10));
    // Turns the corner (-,-,-) straight down: (1 + u.v, u x v) for u = (-1,-1,-1)/sqrt 3, v = -Y.
    const float third = 1 / std::sqrt(3.0f);
    Game::PropQuaternion down{1 + third, -third, 0, third};
    PropPhysics::normalise(down);
    props.bodies[0].orientation = down;
    props.bodies[0].velocity = {0, -1, 0};
    const PropPhysics::Body upper = props.bodies[0], lower = props.bodies[1];
    props.solveContacts(0, 1, false);
    ASSERT_EQ(props.bodies[0].contacts, 1);
    const Vector3 corner{0, 0.49f, 0};
    const Vector3 up{0, 1, 0};
    const float k = PropPhysics::effectiveInvMass(upper, corner - upper.centre, up) +
                    PropPhysics::effectiveInvMass(lower, corner - lower.centre, up);
    EXPECT_GT(k, 0.25f); // the shared form would use 1/10 + 1/10
    EXPECT_NEAR(props.bodies[0].velocity.y, -1 + 1 / k / 10, 1e-3f);
    EXPECT_NEAR(props.bodies[1].velocity.y, -1 / k / 10, 1e-3f);
    EXPECT_GT(Math::length(props.bodies[1].angularVelocity), 0.1f);
}

} // namespace
