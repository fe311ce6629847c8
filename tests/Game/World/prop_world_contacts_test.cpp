#include "Game/World/prop_physics.h"
#include "tests/Game/World/prop_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace PropFixture;

// A unit cube with its four lower corners `depth` below a floor at 0, falling at `speed`.
PropPhysics fallingCube(float speed, float depth, Game::PhysicsType type = boxType()) {
    PropPhysics props;
    addCube(props, 9, {0, 0.5f - depth, 0}, 1, type);
    props.bodies[0].velocity = {0, -speed, 0};
    return props;
}

TEST(PropWorldContacts, CornersJustBelowTheFloor) {
    PropPhysics props = fallingCube(0.1f, 0.01f);
    PropPhysics::Body& body = props.bodies[0];
    body.velocity.x = 0.05f;
    body.angularVelocity = {0.05f, 0.2f, 0.05f}; // every corner still closes in
    const PropPhysics::StepInput input{floorAt(0), {}};
    EXPECT_EQ(props.worldContacts(body, kSubstep, input, 1, true), 4); // the upper corners see nothing
    EXPECT_NEAR(body.centre.y, 0.5f, 1e-6f);
    EXPECT_NEAR(body.velocity.y, 0, 1e-6f);     // the slow branch takes the downward speed
    EXPECT_NEAR(body.velocity.x, 0.05f, 1e-6f); // no friction
    // Only the spin about the vertical is left, damped once in the first pass.
    EXPECT_NEAR(body.angularVelocity.x, 0, 1e-6f);
    EXPECT_NEAR(body.angularVelocity.z, 0, 1e-6f);
    EXPECT_NEAR(body.angularVelocity.y, 0.16f, 0.02f);
    EXPECT_TRUE(props.impacts.empty());

    // No ray query: no contacts, nothing changes.
    PropPhysics none = fallingCube(0.1f, 0.01f);
    EXPECT_EQ(none.worldContacts(none.bodies[0], kSubstep, {}, 1, true), 0);
    EXPECT_EQ(none.bodies[0].centre.y, 0.49f);
}

TEST(PropWorldContacts, ImpactLoudness) {
    struct Row {
        float speed;
        int loudness; // -1: no event
    };
    const Row rows[] = {{3.0f, -1}, {2.0f, -1}, {5.4f, 36}, {4.5f, 30}, {6.0f, 40}, {7.5f, 40}, {1e30f, 40}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        PropPhysics props = fallingCube(row.speed, 0.01f);
        props.bodies[0].material = 3;
        props.worldContacts(props.bodies[0], kSubstep, {floorAt(0), {}}, 1, true);
        if (row.loudness < 0) {
            EXPECT_TRUE(props.impacts.empty());
            continue;
        }
        ASSERT_EQ(props.impacts.size(), 1u); // the first closing corner; the rest fail the time test
        EXPECT_EQ(props.impacts[0].loudness, row.loudness);
        EXPECT_EQ(props.impacts[0].bodyId, 9);
        // Where the ray to corner 0 meets the floor.
        EXPECT_NEAR(props.impacts[0].position.x, -0.49f, 1e-5f);
        EXPECT_EQ(props.impacts[0].position.y, 0);
        EXPECT_NEAR(props.impacts[0].position.z, -0.49f, 1e-5f);
        EXPECT_EQ(props.bodies[0].lastImpactTime, 1);
    }
}

TEST(PropWorldContacts, OneImpactPerTwoSubsteps) {
    PropPhysics props = fallingCube(5, 0.01f);
    const auto strike = [&props](float now, bool firstPass = true) {
        PropPhysics::Body& body = props.bodies[0];
        body.centre = {0, 0.49f, 0};
        body.velocity = {0, -5, 0};
        const size_t before = props.impacts.size();
        props.worldContacts(body, kSubstep, {floorAt(0), {}}, now, firstPass);
        return props.impacts.size() - before;
    };
    EXPECT_EQ(strike(1), 1u);
    EXPECT_EQ(strike(1.07f, false), 0u); // later passes never sound
    EXPECT_EQ(strike(1 + kSubstep), 0u);
    EXPECT_EQ(strike(1 + 2 * kSubstep - 1e-4f), 0u);
    EXPECT_EQ(strike(1.07f), 1u);
}

TEST(PropWorldContacts, BounceOnlyAboveTheSlowSpeed) {
    // Face down on the floor: the speed after the contact is the bounce times the speed before, or
    // nothing below about 1.18 m/s.
    Game::PhysicsType bouncy = boxType(10, 0, 0.5f);
    struct Row {
        float speed, after;
    };
    for (const Row row : {Row{1.0f, 0}, Row{1.2f, 0.6f}, Row{4.0f, 2.0f}}) {
        PropPhysics props = fallingCube(row.speed, 0, bouncy);
        props.worldContacts(props.bodies[0], kSubstep, {floorAt(0), {}}, 1, false);
        EXPECT_NEAR(props.bodies[0].velocity.y, row.after, 1e-5f) << row.speed;
    }
}

TEST(PropWorldContacts, FrictionKinds) {
    // Sliding at 2 m/s along the floor (fast branch, four contacts).
    struct Row {
        bool proper;
        float slide;
        float slowed; // velocity lost per contact routine
    };
    for (const Row row : {Row{true, 2, 4 * 0.25f * kSubstep * 0.5f / 4},
                          Row{false, 2, 2 * 0.5f * 0.25f * kSubstep}, Row{false, 0, 0}, Row{true, 0, 0}}) {
        Game::PhysicsType type = boxType(10, 0.5f);
        type.properFriction = row.proper;
        PropPhysics props = fallingCube(1.2f, 0, type);
        props.bodies[0].velocity.x = row.slide;
        props.worldContacts(props.bodies[0], kSubstep, {floorAt(0), {}}, 1, false);
        EXPECT_NEAR(props.bodies[0].velocity.x, row.slide - row.slowed, 1e-4f)
            << row.proper << " " << row.slide;
    }
}

TEST(PropMovers, CrushesOncePerSecond) {
    // An iron box sliding at 3 m/s into a standing capsule on its +X side.
    const auto hit = [](PropPhysics& props, float now, Vector3 velocity, Vector3 foot) {
        PropPhysics::Body& body = props.bodies[0];
        body.centre = {0, 0.5f, 0};
        body.velocity = velocity;
        body.angularVelocity = {};
        std::vector<PropPhysics::Crush> crushes;
        const PropPhysics::Mover hunter{4, foot, 1.8f, 0.35f, 80, {}};
        props.restAndMovers(body, kSubstep, {{}, {hunter}}, now, crushes);
        return crushes;
    };
    Game::PhysicsType heavy = boxType(100);
    PropPhysics props;
    props.addBody(1, heavy, true, {0, 0.5f, 0}, kIdentity, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    props.bodies[0].awake = true;
    const Vector3 beside{0.7f, 0, 0};

    std::vector<PropPhysics::Crush> first = hit(props, 5, {3, 0, 0}, beside);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].bodyId, 1);
    EXPECT_EQ(first[0].moverId, 4);
    EXPECT_NEAR(first[0].amount, 300, 1e-3f);
    EXPECT_NEAR(first[0].position.x, 0.5f, 1e-5f);
    EXPECT_LT(props.bodies[0].velocity.x, 2);             // thrown back
    EXPECT_NEAR(props.bodies[0].centre.x, -0.15f, 1e-5f); // pushed out of the capsule
    EXPECT_TRUE(hit(props, 5.9f, {3, 0, 0}, beside).empty());
    EXPECT_EQ(hit(props, 6.01f, {3, 0, 0}, beside).size(), 1u);
    // Too little momentum, or a prop falling on the capsule's head from above.
    EXPECT_TRUE(hit(props, 20, {1.9f, 0, 0}, beside).empty());
    const std::vector<PropPhysics::Crush> fall = hit(props, 30, {0, -2, 0}, {0, -1.65f, 0});
    ASSERT_EQ(fall.size(), 1u);
    EXPECT_EQ(fall[0].amount, 1000);

    // Wood does not crush.
    PropPhysics wood;
    addCube(wood, 1, {0, 0.5f, 0}, 1, heavy);
    EXPECT_TRUE(hit(wood, 5, {3, 0, 0}, beside).empty());
    EXPECT_TRUE(wood.bodies[0].lastCrushTime.empty());
}

TEST(PropMovers, StillBodiesAndStillMoversDoNothing) {
    PropPhysics props;
    addCube(props, 1, {0, 0.5f, 0});
    std::vector<PropPhysics::Crush> crushes;
    const PropPhysics::Mover standing{-1, {0.7f, 0, 0}, 1.8f, 0.35f, 65, {}};
    // Slow drift: below the squared-speed limit of 0.0025, movers are skipped.
    props.bodies[0].velocity = {0.04f, 0, 0};
    props.bodies[0].contacts = 1;
    props.restAndMovers(props.bodies[0], kSubstep, {{}, {standing}}, 1, crushes);
    EXPECT_EQ(props.bodies[0].centre.x, 0);
    // Faster, but moving along the capsule, not into it: vn = 0.
    props.bodies[0].velocity = {0, 0, 1};
    props.restAndMovers(props.bodies[0], kSubstep, {{}, {standing}}, 1, crushes);
    EXPECT_EQ(props.bodies[0].centre.x, 0);
    EXPECT_EQ(props.bodies[0].velocity, (Vector3{0, 0, 1}));
}

TEST(PropMovers, BumpQuery) {
    PropPhysics props;
    addCube(props, 1, {0, 0.5f, 0}, 1, boxType(10), false);
    Game::PhysicsType immovable = boxType(10);
    immovable.immovable = true;
    addCube(props, 2, {0, 0.5f, 5}, 1, immovable, false);
    const std::vector<unsigned char> before = stateBytes(props);

    struct Row {
        const char* name;
        PropPhysics::Mover mover;
        float impulse;
    };
    const Row rows[] = {
        // Walking into the still box at 1 m/s, hardest at the lowest sample point (0.15 m below the
        // box centre, so the box's effective inverse mass there is 1/10 + 0.6 * 0.15^2).
        {"walking in", {-1, {0.7f, 0, 0}, 1.8f, 0.35f, 65, {-1, 0, 0}}, 1 / (1.0f / 65 + 0.1135f)},
        {"walking away", {-1, {0.7f, 0, 0}, 1.8f, 0.35f, 65, {1, 0, 0}}, 0},
        {"out of reach", {-1, {0.9f, 0, 0}, 1.8f, 0.35f, 65, {-1, 0, 0}}, 0},
        // A light mover counts as 1 kg.
        {"light", {-1, {0.7f, 0, 0}, 1.8f, 0.35f, 0.2f, {-1, 0, 0}}, 1 / (1 + 0.1135f)},
        // Every sample point inside the box (d = 0) gives nothing.
        {"inside", {-1, {0, -0.35f, 0}, 0.8f, 0.35f, 65, {-1, 0, 0}}, 0},
        // An immovable box counts only the mover's mass.
        {"immovable", {-1, {0.7f, 0, 5}, 1.8f, 0.35f, 65, {-1, 0, 0}}, 65},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(props.bumpImpulse(row.mover), row.impulse, 1e-3f) << row.name;
    EXPECT_EQ(stateBytes(props), before); // read-only
}

} // namespace
