/*
 * Exercises the collision world's queries in one furnished room: sight lines and raycasts, light
 * passing through surfaces, clamping a segment short of a hit, the floor under a point, sphere and
 * body movement with stepping, snapping and pushes, swept moves and objects moved at run time.
 * Each test builds its own Room, or its own world for the random walk, so offsets, makeDynamic and
 * moveObject calls stay inside that test. Table rows feed one query per pass and stream their
 * label into failure messages; checks placed after a table move objects, so they must run after
 * it.
 */
#include "Game/Objects/doors.h"
#include "Game/World/physics_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "tests/Game/World/collision_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace CollisionFixture;
using Game::CollisionWorld;

// The box room with an active post (id 1) at (-5, 0, 5), a hidden post (2) at (-3, 0, 5), a movable
// cart (3) at (-1, 0, 5), balls (4, 5) just beyond the east wall at z = 3 and z = -3, a ball (6) of
// radius 0.3 on the floor at (-7, 0, -5), and a door box at x 0.5..1.5, z 4..6.
struct Room {
    World world;
    CollisionWorld collision;
    // collision.doors points at this member, so the door box only exists for queries while the
    // Room does.
    Game::Doors doors;

    // hideProp(2) comes after build, which creates the prop it hides, and the door is added to
    // this Room's list before collision.doors is pointed at it.
    Room() {
        world.boxRoom();
        world.place("post", "post01", {-5, 0, 5}, 1);
        world.place("post", "post02", {-3, 0, 5}, 2);
        world.place("Cart_(M)", "cart01", {-1, 0, 5}, 3);
        world.place("ball", "ball01", {10.5f, 2, 3}, 4);
        world.place("ball", "ball02", {10.3f, 2, -3}, 5);
        world.place("pebble", "pebble01", {-7, 0, -5}, 6);
        // The posts and the cart share one post entry; ball02 at x 10.3 with radius 0.5 reaches x
        // 9.8, while ball01 at x 10.5 just touches the east wall's plane at x 10.
        build(collision, world, {post("post"), post("Cart_(M)"), ball("ball", 0.5f), ball("pebble", 0.3f)});
        collision.hideProp(2);
        Game::Doors::Door& door = doors.doors.emplace_back();
        // The box lies at position plus boxMin..boxMax: x 0.5..1.5, y 0..4, z 4..6.
        door.position = {1, 0, 5};
        door.boxMin = {-0.5f, 0, -1};
        door.boxMax = {0.5f, 4, 1};
        collision.doors = &doors;
    }
};

// Only walls and active props' triangles block lineOfSight; the cart, prop spheres, the door and
// the hidden post let it through, and raycast must return a value exactly where the sight line is
// blocked.
TEST(CollisionQueries, LineOfSightSeesOnlyTheStaticGrid) {
    Room room;
    struct Row {
        const char* what;
        Vector3 from, to;
        bool clear;
    } rows[] = {
        {"through the movable cart", {-0.9f, 3, 5.1f}, {-0.9f, 0.9f, 5.1f}, true},
        {"through a prop sphere", {-6, 0.5f, 5}, {-4, 0.5f, 5}, true},
        {"through a door", {0, 1, 5}, {2, 1, 5}, true},
        {"through a hidden prop", {-2.9f, 3, 5.1f}, {-2.9f, 0.9f, 5.1f}, true},
        {"through an active prop", {-4.9f, 3, 5.1f}, {-4.9f, 0.9f, 5.1f}, false},
        {"through a wall", {-9, 2, 0}, {-11, 2, 0}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(room.collision.lineOfSight(row.from, row.to), row.clear) << row.what;
        EXPECT_EQ(room.collision.raycast(row.from, row.to).has_value(), !row.clear) << row.what;
    }
}

// visibilityAlong multiplies the transmission of each face crossed (two walls of 0.5 give 0.25),
// hitsAlong gives the distance in metres to the first stopping face (the west wall at x −10 is 2 m
// from −12), and segmentClear also fails on a wall of no known class that the other two pass. Prop
// triangles count for none of them, and a segment shorter than 1e-4 is treated as empty.
TEST(CollisionQueries, SteppingThroughSurfaces) {
    Room room;
    struct Row {
        const char* what;
        Vector3 from, to;
        float visibility;
        std::optional<float> blockedAt;
        bool clear;
    } rows[] = {
        {"two walls of transmission 0.5", {-12, 2, 0}, {12, 2, 0}, 0.25f, 2.0f, false},
        {"a prop triangle only", {-4.9f, 3, 5.1f}, {-4.9f, 0.9f, 5.1f}, 1.0f, std::nullopt, true},
        {"an opaque wall", {0, 2, -9}, {0, 2, -11}, 0.0f, 1.0f, false},
        {"a wall of no known class", {0, 2, 9}, {0, 2, 11}, 1.0f, std::nullopt, false},
        {"two ledge faces, then the east wall", {0, 0.25f, 0}, {12, 0.25f, 0}, 0.28125f, 10.0f, false},
        {"shorter than 1e-4", {-10, 2, 0}, {-10 + 5e-5f, 2, 0}, 1.0f, std::nullopt, true},
        {"nothing between", {-5, 2, 0}, {5, 2, 0}, 1.0f, std::nullopt, true},
    };
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(room.collision.visibilityAlong(row.from, row.to), row.visibility) << row.what;
        const std::optional<float> blocked = room.collision.hitsAlong(row.from, row.to);
        EXPECT_EQ(blocked.has_value(), row.blockedAt.has_value()) << row.what;
        if (blocked && row.blockedAt) {
            EXPECT_NEAR(*blocked, *row.blockedAt, 1e-5f) << row.what;
        }
        EXPECT_EQ(room.collision.segmentClear(row.from, row.to), row.clear) << row.what;
    }
    // A segment too short to test comes back from clampSegment unchanged, even with a 0.5 m
    // margin.
    const Vector3 tiny{-10 + 5e-5f, 2, 0};
    EXPECT_EQ(room.collision.clampSegment({-10, 2, 0}, tiny, 0.5f), tiny);
}

// clampSegment backs off the margin from the first hit: the wall at x −10 is 2 m out, so 0.5 gives
// x −9.5, while a 3 m margin, longer than the distance, stops at from instead of going behind it.
// With nothing in the way the end is returned.
TEST(CollisionQueries, ClampSegmentStopsBeforeTheHit) {
    Room room;
    const Vector3 from{-8, 2, 0}, to{-18, 2, 0}; // 10 m, the west wall at 2 m
    const Vector3 half = room.collision.clampSegment(from, to, 0.5f);
    EXPECT_NEAR(half.x, -9.5f, 1e-5f);
    EXPECT_EQ(room.collision.clampSegment(from, to, 3.0f), from);
    EXPECT_EQ(room.collision.clampSegment({-5, 2, 0}, {5, 2, 0}, 0.5f), Vector3(5, 2, 0));
}

// t is a fraction of the segment: from x 9 to 11 the wall at 10 gives 0.5, and ball02's surface at
// 9.8 gives 0.8 / 2 = 0.4; ball01 meets the wall at the same 0.5 and the wall wins the tie. Prop
// triangles and spheres report surface 0. A start inside the pebble or a zero-length segment gives
// no hit. The post's square lies at y 1, so from y 3 to 0.9 t = 2 / 2.1.
TEST(CollisionQueries, RaycastDetailed) {
    Room room;
    struct Row {
        const char* what;
        Vector3 from, to;
        bool hit;
        float t;
        uint8_t surface;
        Vector3 normal;
    } rows[] = {
        {"wall and sphere both at 0.5: the wall", {9, 2, 3}, {11, 2, 3}, true, 0.5f, kWallClass, {-1, 0, 0}},
        {"sphere at 0.4 before the wall", {9, 2, -3}, {11, 2, -3}, true, 0.4f, 0, {-1, 0, 0}},
        {"starting inside a sphere", {-7, 0.2f, -5}, {-7, 0.2f, -3}, false, 0, 0, {}},
        {"a wall of no known class", {0, 2, 9}, {0, 2, 11}, true, 0.5f, kUnknownClass, {0, 0, -1}},
        {"a prop's triangles", {-4.9f, 3, 5.1f}, {-4.9f, 0.9f, 5.1f}, true, 2 / 2.1f, 0, {0, 1, 0}},
        {"the movable cart", {-0.9f, 3, 5.1f}, {-0.9f, 0.9f, 5.1f}, true, 2 / 2.1f, 0, {0, 1, 0}},
        {"the floor", {-5, 1, 0}, {-5, -1, 0}, true, 0.5f, kFloorClass, {0, 1, 0}},
        {"zero length", {-5, 0.5f, 5}, {-5, 0.5f, 5}, false, 0, 0, {}},
    };
    for (const Row& row : rows) {
        const CollisionWorld::RayHit hit = room.collision.raycastDetailed(row.from, row.to);
        EXPECT_EQ(hit.hit, row.hit) << row.what;
        if (!row.hit)
            continue;
        EXPECT_NEAR(hit.t, row.t, 1e-5f) << row.what;
        EXPECT_EQ(hit.surface, row.surface) << row.what;
        EXPECT_NEAR(hit.normal.x, row.normal.x, 1e-5f) << row.what;
        EXPECT_NEAR(hit.normal.y, row.normal.y, 1e-5f) << row.what;
        EXPECT_NEAR(hit.normal.z, row.normal.z, 1e-5f) << row.what;
    }

    // An offset moves the cart; a matrix moves a prop made dynamic, and its normal turns with it.
    room.collision.setObjectOffset(3, {0, 0.5f, 0});
    // The cart's square raised to y 1.5 is met after 1.5 of the 2.1 m.
    EXPECT_NEAR(room.collision.raycastDetailed({-0.9f, 3, 5.1f}, {-0.9f, 0.9f, 5.1f}).t, 1.5f / 2.1f, 1e-5f);
    ASSERT_TRUE(room.collision.makeDynamic(1));
    // Turned upside down about its own place: the segment meets the square from its other side, and
    // the normal found in the object's frame is turned back into the world.
    const Vector3 place{-5, 1, 5};
    // Moving to the place, turning half a turn about x and moving back keeps y 1 fixed but mirrors
    // z about 5, so the square that covered z 5.1 now covers z 4.9, where the next ray is cast.
    room.collision.moveObject(1, Math::Matrix4::translation(place) * Math::Matrix4::rotationX(float(M_PI)) *
                                     Math::Matrix4::translation(-place));
    const CollisionWorld::RayHit moved =
        room.collision.raycastDetailed({-4.9f, 3, 4.9f}, {-4.9f, 0.9f, 4.9f});
    ASSERT_TRUE(moved.hit);
    EXPECT_NEAR(moved.t, 2.0f / 2.1f, 1e-5f);
    EXPECT_NEAR(moved.normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(moved.surface, 0);
}

// floorBelow reaches a floor 3.9 m down but not 4.1 m, while footstepSurfaceBelow reaches less
// far: nothing at 3.9, yet the floor's class plus one at 0.5, so 0 stays free for no surface. A
// prop's top gives neither, and only the colour's x and z are compared.
TEST(CollisionQueries, FloorsUnderAPoint) {
    Room room;
    struct Row {
        Vector3 at;
        bool found;
        float colour;
        uint8_t footstep;
    } rows[] = {
        {{-5, 3.9f, 0}, true, 0.5f, 0},
        {{-5, 4.1f, 0}, false, 0, 0},
        {{4, 1.2f, 0}, true, 0.9f, kLedgeClass + 1},
        {{-5, 0.5f, 0}, true, 0.5f, kFloorClass + 1},
        {{-4.9f, 1.5f, 5.1f}, false, 0, 0}, // above a prop's top: no colour, no footstep
        {{-5, -0.6f, 0}, false, 0, 0},      // below the floor
    };
    for (const Row& row : rows) {
        const CollisionWorld::FloorColour f = room.collision.floorBelow(row.at);
        EXPECT_EQ(f.found, row.found) << row.at.x << " " << row.at.y;
        EXPECT_FLOAT_EQ(f.colour.x, row.colour);
        EXPECT_FLOAT_EQ(f.colour.z, row.colour);
        EXPECT_EQ(room.collision.footstepSurfaceBelow(row.at), row.footstep) << row.at.x << " " << row.at.y;
    }
}

// The body has radius 0.5 and stands with its centre 1.15 above a floor, so a snap from 1.35 lands
// at 1.15 and a ledge top 0.5 higher is climbed to 1.65. A floor 0.2 below is snapped to but not
// one 0.4 below; rising at 0.5 still snaps, at 1.0 not. The sunk sphere is pushed up to y 0.5, its
// radius, keeping its speed, and the one overlapping the door's x 0.5 face by 0.2 goes to x 0 and
// loses its x speed.
TEST(CollisionQueries, MoveSphereSteppingSnappingAndPushes) {
    struct Row {
        const char* what;
        Vector3 centre, velocity;
        bool grounded;
        Vector3 centreAfter, velocityAfter;
    } rows[] = {
        {"onto the ledge from feet 0.5 below its top",
         {3, 1.15f, 0},
         {1, -1, 0},
         true,
         {3, 1.65f, 0},
         {1, 0, 0}},
        {"snapped to a floor 0.2 below", {-5, 1.35f, 0}, {1, -1, 0}, true, {-5, 1.15f, 0}, {1, 0, 0}},
        {"not to a floor 0.4 below", {-5, 1.55f, 0}, {1, -2, 0}, false, {-5, 1.55f, 0}, {1, -2, 0}},
        {"rising at 1.0: no snap", {-5, 1.35f, 0}, {0, 1, 0}, false, {-5, 1.35f, 0}, {0, 1, 0}},
        {"rising at 0.5 snaps", {-5, 1.35f, 0}, {0, 0.5f, 0}, true, {-5, 1.15f, 0}, {0, 0.5f, 0}},
        // Pushed up to 0.8 by the sphere, which stops the rise; the floor snap then stands it on the floor.
        {"on top of a prop sphere, rising", {-7, 0.7f, -5}, {0, 2, 0}, true, {-7, 1.15f, -5}, {0, 0, 0}},
        {"sunk into the floor, rising", {-5, 0.3f, 0}, {0, 2, 0}, true, {-5, 0.5f, 0}, {0, 2, 0}},
        {"pushed out of a door, in the air", {0.2f, 2.5f, 5}, {1, -1, 0}, false, {0, 2.5f, 5}, {0, -1, 0}},
    };
    Room room;
    for (const Row& row : rows) {
        Vector3 centre = row.centre, velocity = row.velocity;
        EXPECT_EQ(room.collision.moveSphere(centre, velocity), row.grounded) << row.what;
        EXPECT_NEAR(centre.x, row.centreAfter.x, 1e-5f) << row.what;
        EXPECT_NEAR(centre.y, row.centreAfter.y, 1e-5f) << row.what;
        EXPECT_NEAR(centre.z, row.centreAfter.z, 1e-5f) << row.what;
        EXPECT_NEAR(velocity.x, row.velocityAfter.x, 1e-5f) << row.what;
        EXPECT_NEAR(velocity.y, row.velocityAfter.y, 1e-5f) << row.what;
        EXPECT_NEAR(velocity.z, row.velocityAfter.z, 1e-5f) << row.what;
    }

    // A body moved by moveBody takes the results, its shape's centre too.
    Game::PhysicsBody body;
    body.position = {-5, 1.35f, 0};
    body.velocity = {0, -1, 0};
    EXPECT_TRUE(room.collision.moveBody(body));
    EXPECT_NEAR(body.position.y, 1.15f, 1e-6f);
    EXPECT_EQ(body.shape.centre, body.position);
    EXPECT_EQ(body.velocity.y, 0.0f);
}

// A frame's whole move at once: one step would cross the wall's plane or the floor (and come out
// on the far side); taken in steps the body stops in front of the wall or stands on the floor.
TEST(CollisionQueries, SweepTakesALongMoveInSteps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* what;
        Vector3 from, to;
        bool grounded;
        Vector3 centreAfter;
    } rows[] = {
        {"0.6 m into the north wall", {0, 1.15f, -9.5f}, {0, 1.15f, -10.1f}, true, {0, 1.15f, -9.5f}},
        {"a 3.5 m drop to the floor", {-5, 3.0f, 0}, {-5, -0.5f, 0}, true, {-5, 1.15f, 0}},
        {"a drop onto the ledge's top", {4, 3.0f, 0}, {4, 0.2f, 0}, true, {4, 1.65f, 0}},
        {"no move: as moveBody", {-5, 1.35f, 0}, {-5, 1.35f, 0}, true, {-5, 1.15f, 0}},
        {"no usable start: as moveBody", {nan, 0, 0}, {-5, 1.35f, 0}, true, {-5, 1.15f, 0}},
    };
    Room room;
    for (const Row& row : rows) {
        Game::PhysicsBody body;
        body.position = row.to;
        body.velocity = {0, -1, 0};
        // sweepBody takes body.position as the destination and from as the start. With the north
        // wall at z −10, the 0.6 m push from −9.5 ends where it began, one radius off the wall;
        // the drops end standing at 1.15 on the floor and 1.65 on the ledge. A zero move or a NaN
        // start falls back to moveBody at the destination, snapping 1.35 to 1.15.
        EXPECT_EQ(room.collision.sweepBody(body, row.from), row.grounded) << row.what;
        EXPECT_NEAR(body.position.x, row.centreAfter.x, 1e-4f) << row.what;
        EXPECT_NEAR(body.position.y, row.centreAfter.y, 1e-4f) << row.what;
        EXPECT_NEAR(body.position.z, row.centreAfter.z, 1e-4f) << row.what;
        EXPECT_EQ(body.shape.centre, body.position) << row.what;
        EXPECT_LE(body.velocity.y, 0.0f) << row.what;
    }
}

TEST(CollisionQueries, DynamicObjectsCarryTheBody) {
    Room room;
    // The cart raised by 0.5 m: its square at 1.5 is a floor to step onto.
    room.collision.setObjectOffset(3, {0, 0.5f, 0});
    // The cart's square at y 1.5 puts a standing centre at 1.5 + 1.15 = 2.65; starting 0.2 higher,
    // the snap brings it down.
    Vector3 centre{-0.9f, 1.5f + 1.15f + 0.2f, 5.1f}, velocity{0, -1, 0};
    EXPECT_TRUE(room.collision.moveSphere(centre, velocity));
    EXPECT_NEAR(centre.y, 2.65f, 1e-5f);

    // A post made dynamic and lifted by a matrix to y = 2.
    ASSERT_TRUE(room.collision.makeDynamic(1));
    // The post's square moves from y 1 to 2, so the body stands at 2 + 1.15 = 3.15 after a 0.1
    // snap.
    room.collision.moveObject(1, Math::Matrix4::translation({0, 1, 0}));
    centre = {-4.9f, 3.25f, 5.1f};
    velocity = {0, -1, 0};
    EXPECT_TRUE(room.collision.moveSphere(centre, velocity));
    EXPECT_NEAR(centre.y, 3.15f, 1e-5f);

    // A singular matrix leaves every answer finite.
    room.collision.moveObject(1, Math::Matrix4::scale({0, 0, 0}));
    centre = {-4.9f, 1.2f, 5.1f};
    velocity = {0, -1, 0};
    room.collision.moveSphere(centre, velocity);
    EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
    EXPECT_TRUE(std::isfinite(velocity.y));
}

// Many random small moves: the body never leaves the room nor rests closer than its radius to a wall.
TEST(CollisionQueries, BoxRoomKeepsTheBodyInside) {
    World world;
    world.boxRoom(40.0f);
    CollisionWorld collision;
    build(collision, world, {});
    // A fixed seed gives the same 10000 frames on every run, so a failing frame number can be
    // replayed.
    std::mt19937 rng(108);
    std::uniform_real_distribution<float> step(-0.28f, 0.28f), fall(-0.1f, 0.05f), speed(-5, 5);
    Vector3 centre{0, 1.15f, -5};
    // The limit puts the walls at ±10; the 1e-4 lets a body resting exactly one radius from a wall
    // pass.
    const float limit = 10.0f - (collision.bodyRadius - 1e-4f);
    for (int frame = 0; frame < 10000; ++frame) {
        // Each frame nudges the centre up to 0.28 m per horizontal axis and between −0.1 and 0.05
        // m vertically, then moves it with a fresh random velocity.
        centre += Vector3{step(rng), fall(rng), step(rng)};
        Vector3 velocity{speed(rng), speed(rng), speed(rng)};
        collision.moveSphere(centre, velocity);
        ASSERT_LE(std::fabs(centre.x), limit) << "frame " << frame;
        ASSERT_LE(std::fabs(centre.z), limit) << "frame " << frame;
        ASSERT_GE(centre.y, collision.bodyRadius - 1e-4f) << "frame " << frame;
    }
}

// setDebugMeshVisible returns the debugMesh pointer, nullptr before one is set, and sets that
// mesh's visible flag.
TEST(CollisionQueries, DebugMeshVisibility) {
    CollisionWorld collision;
    EXPECT_EQ(collision.setDebugMeshVisible(true), nullptr);
    Renderer::Mesh mesh;
    collision.debugMesh = &mesh;
    EXPECT_EQ(collision.setDebugMeshVisible(false), &mesh);
    EXPECT_FALSE(mesh.visible);
    collision.setDebugMeshVisible(true);
    EXPECT_TRUE(mesh.visible);
}

} // namespace
