/*
 * Builds collision worlds from fixture placements and entries and checks what the build makes of
 * them: the summary log line, which placements become active props with triangles and spheres,
 * dynamic objects or nothing, how placement scale and rotation move an entry, how model and
 * instance names pick an entry, the player measurements, the spawn point and a missing prop file.
 * The fixture's build returns the log line collision.build writes. The last test drives hideProp,
 * restoreProp, makeDynamic and setObjectOffset at random and compares the prop tables and queries
 * with a plain model after every step.
 */
#include "tests/Game/World/collision_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>

namespace {

using namespace CollisionFixture;
using Game::CollisionWorld;
using TestSupport::ColEntryDesc;

// Of eight placements, the post and the ball become active props and the cart a dynamic object
// with two triangles and no matrix; both sliding crates, whatever the case of "(sd)", the
// Door_Inst placement, the one without an entry and the empty entry add nothing. Prop triangles
// follow the box room's 20, so the post's range starts at 20, and the post's sphere comes first,
// putting the ball's at index 1.
TEST(CollisionWorldBuild, LogLineCountsPropsSpheresAndMovables) {
    World world;
    world.boxRoom();
    world.place("post", "post01", {-5, 0, -5}, 1);
    world.place("Crate(sd)", "crate01", {-3, 0, -5}, 2); // sliding: the doors' business
    world.place("CRATE(SD)", "crate02", {-3, 0, -5}, 3);
    world.place("post", "door01", {-1, 0, -5}, 4, "Door_Inst");
    world.place("Crate_(m)", "cart01", {1, 0, -5}, 5);  // movable: dynamic, no spheres
    world.place("ball", "ball01", {3, 0, -5}, 6);       // spheres only
    world.place("nothing", "nothing01", {5, 0, -5}, 7); // no entry
    world.place("empty", "empty01", {5, 0, -5}, 8);     // an entry with neither spheres nor faces
    ColEntryDesc badFace = post("Crate_(m)");
    // Index 4 lies past the entry's vertices and −1 before them, so both faces are dropped and the
    // cart keeps two triangles.
    badFace.faces.push_back({0, 1, 4}); // an index past the vertices is dropped
    badFace.faces.push_back({-1, 1, 2});
    ColEntryDesc empty;
    empty.name = "empty";
    CollisionWorld collision;
    const std::string log =
        build(collision, world, {post("post"), post("Crate(sd)"), badFace, ball("ball", 0.4f), empty});
    EXPECT_EQ(log, "collision: world triangles=20 prop triangles=2 prop spheres=2 matchedPlacements=3 "
                   "player body r=0.5 at 1.15 leg=0.7\n");
    EXPECT_EQ(collision.activeProps.size(), 2u);
    ASSERT_EQ(collision.dynamicObjects.count(5), 1u);
    EXPECT_EQ(collision.dynamicObjects[5].grid.triangles.size(), 2u);
    EXPECT_FALSE(collision.dynamicObjects[5].hasMatrix);
    EXPECT_EQ(collision.activeProps.count(5), 0u);
    const CollisionWorld::PropRange& postRange = collision.activeProps.at(1);
    EXPECT_EQ(postRange.firstTriangle, 20u);
    EXPECT_EQ(postRange.triangleCount, 2u);
    const CollisionWorld::PropRange& ballRange = collision.activeProps.at(6);
    EXPECT_EQ(ballRange.triangleCount, 0u);
    EXPECT_EQ(ballRange.firstSphere, 1u);
    EXPECT_EQ(collision.propSpheres[1].centre, Vector3(3, 0, -5));
    EXPECT_FLOAT_EQ(collision.propSpheres[1].radius, 0.4f);
    // The post's triangles at their placement; the movable one can be moved by an offset.
    EXPECT_FALSE(collision.lineOfSight({-5, 3, -5}, {-5, 0.9f, -5}));
    EXPECT_TRUE(collision.lineOfSight({1, 3, -5}, {1, 0.9f, -5}));
    EXPECT_EQ(collision.propTriangles(1).size(), 2u);
    EXPECT_TRUE(collision.propTriangles(5).empty());
}

TEST(CollisionWorldBuild, PlacementTransformScalesRotatesAndMoves) {
    World world;
    world.level.scale = 2.0f;
    Assets::InstRecord& r = world.place("ball", "b", {0, 0, 0}, 1);
    r.position = {1, 2, 3};                      // placed at 2 * (1, 3, -2)
    r.rotation = {0, 0, 0.7071068f, 0.7071068f}; // a quarter turn
    ColEntryDesc offCentre = ball("ball", 0.5f);
    offCentre.spheres[0].centre = {1, 0, 0};
    CollisionWorld collision;
    build(collision, world, {offCentre});
    ASSERT_EQ(collision.propSpheres.size(), 1u);
    const Math::Matrix4 rotation = Game::instanceRotation(0, 0, 0.7071068f, 0.7071068f);
    const Vector3 expected = rotation.transformDirection({2, 0, 0}) + Vector3{2, 6, -4};
    EXPECT_NEAR(collision.propSpheres[0].centre.x, expected.x, 1e-5f);
    EXPECT_NEAR(collision.propSpheres[0].centre.y, expected.y, 1e-5f);
    EXPECT_NEAR(collision.propSpheres[0].centre.z, expected.z, 1e-5f);
    EXPECT_FLOAT_EQ(collision.propSpheres[0].radius, 1.0f);
}

// The model name is tried first, then the instance name and that name with one, two or three
// trailing digits removed, the first found entry winning. So Barrel12 takes Barrel1 before Barrel,
// Barrel1234 finds none, Box2b loses nothing, "7" is never cut to the empty name while "77"
// reaches "7", and case must match.
TEST(CollisionWorldBuild, EntryNameMatching) {
    struct Row {
        const char* model;
        const char* instance;
        std::vector<std::pair<const char*, float>> entries; // name, sphere radius
        float matchedRadius;                                // 0: no match
    } rows[] = {
        {"crate", "Barrel12", {{"Barrel1", 1}, {"Barrel", 2}}, 1},
        {"crate", "Barrel12", {{"Barrel", 2}}, 2},
        {"crate", "Barrel123", {{"Barrel", 2}}, 2},
        {"crate", "Barrel1234", {{"Barrel", 2}}, 0}, // three digits at most
        {"crate", "Box2b", {{"Box2", 1}, {"Box", 2}}, 0},
        {"crate", "Box2b", {{"Box2b", 3}}, 3},
        {"crate", "7", {{"", 1}}, 0}, // a name of digits alone never loses them all
        {"crate", "77", {{"7", 1}, {"", 2}}, 1},
        {"Barrel", "Barrel12", {{"Barrel1", 1}, {"Barrel", 2}}, 2}, // the model name first
        {"crate", "barrel", {{"Barrel", 2}}, 0},                    // letter case counts
    };
    for (const Row& row : rows) {
        World world;
        world.place(row.model, row.instance, {0, 0, 0}, 1);
        std::vector<ColEntryDesc> entries;
        for (const auto& [name, radius] : row.entries)
            entries.push_back(ball(name, radius));
        CollisionWorld collision;
        build(collision, world, entries);
        if (row.matchedRadius == 0) {
            EXPECT_TRUE(collision.propSpheres.empty()) << row.instance;
            continue;
        }
        ASSERT_EQ(collision.propSpheres.size(), 1u) << row.instance;
        EXPECT_EQ(collision.propSpheres[0].radius, row.matchedRadius) << row.instance;
    }
}

// The player entry sets the body: the rows expect the lowest centre, 0.8 with radius 0.35, and the
// leg from the last line's 0.6, and scale 2 doubles all three. A sphere of radius 0.1 keeps the
// default 0.5 at 1.15 but still takes the leg; without an entry named exactly "player" every
// default holds, leg 0.7.
TEST(CollisionWorldBuild, PlayerMeasurementsAndMissingFile) {
    ColEntryDesc player;
    player.name = "player";
    player.spheres = {{{0, 1.2f, 0}, 0.4f, {}}, {{0, 0.8f, 0}, 0.35f, {}}, {{0, 0.8f, 0}, 0.6f, {}}};
    player.lines = {{0, 3, 0, 0, 0, 0}, {0, 0.2f, 0, 0, 0.6f, 0}};
    ColEntryDesc thin = player;
    thin.spheres = {{{0, 0.8f, 0}, 0.1f, {}}};
    struct Row {
        const char* what;
        std::vector<ColEntryDesc> entries;
        float scale;
        std::string line;
    } rows[] = {
        {"lowest sphere, last box", {player}, 1, "r=0.35 at 0.8 leg=0.6"},
        {"scaled", {player}, 2, "r=0.7 at 1.6 leg=1.2"},
        {"radius 0.1 keeps the defaults", {thin}, 1, "r=0.5 at 1.15 leg=0.6"},
        {"no player entry", {ball("Player", 1)}, 1, "r=0.5 at 1.15 leg=0.7"},
    };
    for (const Row& row : rows) {
        World world;
        world.level.scale = row.scale;
        CollisionWorld collision;
        const std::string log = build(collision, world, row.entries);
        EXPECT_NE(log.find("player body " + row.line + "\n"), std::string::npos) << row.what << ": " << log;
    }

    // Building from an empty directory logs that the prop file is missing, then the usual line
    // with no props, and keeps the box room's 20 world triangles.
    World world;
    world.boxRoom();
    world.place("post", "post01", {0, 0, 0}, 1);
    TestSupport::TempDir dir;
    CollisionWorld collision;
    testing::internal::CaptureStderr();
    collision.build(dir.str(), world.level);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("collision: no prop field (", 0), 0u) << log;
    EXPECT_NE(log.find("collision: world triangles=20 prop triangles=0 prop spheres=0 matchedPlacements=0 "
                       "player body r=0.5 at 1.15 leg=0.7\n"),
              std::string::npos)
        << log;
    EXPECT_FALSE(collision.lineOfSight({-5, 3, 0}, {-5, -1, 0})); // the world still collides
}

// A Player_Inst placement over a floor spawns standing on it, at y 1.2 from 0.5 or 0; with the
// floor above it, as at −1.5, or none, the placement's y is raised by 1.65, giving 0.15 and 4.65.
// The identity rotation heads π, a quarter turn π/2. Without a player the world centre is used, at
// 1.2 over a floor or 12 otherwise, heading 0; the Base_Inst crate is ignored.
TEST(CollisionWorldSpawn, Cases) {
    struct Row {
        const char* what;
        bool floor;
        bool player;
        Vector3 at;
        std::array<float, 4> rotation;
        std::string line;
        Vector3 spawn;
        float yaw;
    } rows[] = {
        {"over the floor",
         true,
         true,
         {1, 0.5f, 2},
         {0, 0, 0, 1},
         "Player_Inst at (1, 1.2, 2) heading 3.14159 rad",
         {1, 1.2f, 2},
         3.14159265f},
        {"turned",
         true,
         true,
         {1, 0, 2},
         {0, 0, 0.7071068f, 0.7071068f},
         "Player_Inst at (1, 1.2, 2) heading 1.5708 rad",
         {1, 1.2f, 2},
         1.5707963f},
        {"floor too far above",
         true,
         true,
         {1, -1.5f, 2},
         {0, 0, 0, 1},
         "Player_Inst at (1, 0.15, 2) heading 3.14159 rad",
         {1, 0.15f, 2},
         3.14159265f},
        {"no floor",
         false,
         true,
         {1, 3, 2},
         {0, 0, 0, 1},
         "Player_Inst at (1, 4.65, 2) heading 3.14159 rad",
         {1, 4.65f, 2},
         3.14159265f},
        {"world centre over the floor",
         true,
         false,
         {},
         {},
         "world centre at (0, 1.2, 0) heading 0 rad",
         {0, 1.2f, 0},
         0},
        {"world centre", false, false, {}, {}, "world centre at (0, 12, 0) heading 0 rad", {0, 12, 0}, 0},
    };
    for (const Row& row : rows) {
        World world;
        if (row.floor)
            world.boxRoom();
        world.place("crate", "other", {5, 5, 5}, 3, "Base_Inst");
        if (row.player)
            world.place("player", "player", row.at, 4, "Player_Inst").rotation = row.rotation;
        CollisionWorld collision;
        build(collision, world, {});
        testing::internal::CaptureStderr();
        const Vector3 spawn = collision.playerSpawn(world.level);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "collision: spawn " + row.line + "\n") << row.what;
        EXPECT_NEAR(spawn.x, row.spawn.x, 1e-5f) << row.what;
        EXPECT_NEAR(spawn.y, row.spawn.y, 1e-5f) << row.what;
        EXPECT_NEAR(spawn.z, row.spawn.z, 1e-5f) << row.what;
        EXPECT_NEAR(collision.spawnYaw, row.yaw, 1e-5f) << row.what;
    }
}

// Random hide, restore, makeDynamic and setObjectOffset calls against a plain model of which props
// collide how: the sphere blocks stay disjoint and in bounds, and queries see exactly the right props.
TEST(CollisionWorldProps, RandomOperationsMatchAPlainModel) {
    // Gone marks an active prop without triangles that makeDynamic removed; Movable props never
    // change state and only take offsets.
    enum class State { Active, Hidden, Dynamic, Movable, Gone };
    struct Prop {
        Vector3 at;
        bool hasTriangles;
        bool hasSphere;
        State state;
        Vector3 offset;
    };
    World world;
    world.boxRoom();
    std::map<int32_t, Prop> model;
    for (int32_t id = 1; id <= 10; ++id) {
        const Vector3 at{-8.0f + 2.0f * float(id - 1), 0, -6};
        // Ids 9 and 10 are carts, dynamic from the start with no sphere, id 3 a ball with a sphere
        // but no triangles, the rest posts with both.
        const bool movable = id == 9 || id == 10, ballOnly = id == 3;
        world.place(movable ? "Cart_(M)" : ballOnly ? "ball" : "post", "p" + std::to_string(id), at, id);
        model[id] = {at, !ballOnly, !movable, movable ? State::Movable : State::Active, {}};
    }
    CollisionWorld collision;
    build(collision, world, {post("post"), post("Cart_(M)"), ball("ball", 0.3f)});

    std::mt19937 rng(107);
    // Ids 0 and 11 name no prop, so every operation is also tried on unknown ids, where the model
    // expects no change and makeDynamic false.
    std::uniform_int_distribution<int32_t> anyId(0, 11), op(0, 3);
    std::uniform_real_distribution<float> shift(-0.3f, 0.3f);
    for (int step = 0; step < 2000; ++step) {
        const int32_t id = anyId(rng);
        const auto found = model.find(id);
        Prop* prop = found == model.end() ? nullptr : &found->second;
        switch (op(rng)) {
        case 0:
            collision.hideProp(id);
            if (prop && prop->state == State::Active)
                prop->state = State::Hidden;
            break;
        case 1:
            collision.restoreProp(id);
            if (prop && prop->state == State::Hidden)
                prop->state = State::Active;
            break;
        case 2: {
            // makeDynamic succeeds only for an active prop with triangles; an active ball-only
            // prop still leaves the active set, recorded as Gone.
            const bool made = collision.makeDynamic(id);
            bool expected = false;
            if (prop && prop->state == State::Active) {
                expected = prop->hasTriangles;
                prop->state = expected ? State::Dynamic : State::Gone;
            }
            ASSERT_EQ(made, expected) << "step " << step;
            break;
        }
        default: {
            const Vector3 offset{shift(rng), shift(rng), shift(rng)};
            collision.setObjectOffset(id, offset);
            if (prop && prop->state == State::Movable)
                prop->offset = offset;
        }
        }

        // Sphere blocks: in bounds, disjoint, and covering exactly the active props' spheres.
        std::vector<int> owner(collision.propSpheres.size(), 0);
        for (const auto& [activeId, range] : collision.activeProps) {
            ASSERT_LE(range.firstSphere + range.sphereCount, collision.propSpheres.size());
            for (uint64_t k = range.firstSphere; k < range.firstSphere + range.sphereCount; ++k) {
                ASSERT_EQ(owner[k], 0) << "step " << step;
                owner[k] = activeId;
                const Prop& p = model[activeId];
                // Post spheres sit 0.5 above the placement, the ball's at it.
                const Vector3 expected = p.at + Vector3{0, p.hasTriangles ? 0.5f : 0.0f, 0};
                ASSERT_EQ(collision.propSpheres[k].centre, expected);
            }
        }
        size_t spheresExpected = 0;
        for (const auto& [propId, p] : model) {
            ASSERT_EQ(collision.activeProps.count(propId), p.state == State::Active ? 1u : 0u);
            spheresExpected += p.state == State::Active && p.hasSphere;
        }
        ASSERT_EQ(collision.propSpheres.size(), spheresExpected) << "step " << step;

        // Queries: a vertical segment through each square.
        for (const auto& [propId, p] : model) {
            if (!p.hasTriangles)
                continue;
            // Each square lies 1 m above its placement, shifted by a cart's offset; a segment 0.1
            // m off centre from 3 down to 0.9 meets it at t = 2 / 2.1. Only active props block
            // sight, while raycastDetailed also sees dynamic and movable ones.
            const Vector3 top = p.at + p.offset + Vector3{0.1f, 3, 0.1f}, bottom = top - Vector3{0, 2.1f, 0};
            ASSERT_EQ(collision.lineOfSight(top, bottom), p.state != State::Active) << "step " << step;
            const CollisionWorld::RayHit hit = collision.raycastDetailed(top, bottom);
            const bool seen =
                p.state == State::Active || p.state == State::Dynamic || p.state == State::Movable;
            ASSERT_EQ(hit.hit, seen) << "step " << step << " prop " << propId;
            if (seen) {
                ASSERT_NEAR(hit.t, (3.0f - 1.0f) / 2.1f, 1e-5f);
                ASSERT_EQ(hit.surface, 0);
            }
        }
    }
}

} // namespace
