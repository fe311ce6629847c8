/*
 * Tests Game::buildLadders, which pairs the base and top climbable pieces placed in a level, using
 * ladder types read from a record file. It uses a raycast callback to find the floor, the wall the
 * ladder stands against and the landing at its top. Types match CLASS and CLIMABLE_TYPE without
 * regard to case, as the Plain types show. A piece of another class is ignored even when it has a
 * CLIMABLE_TYPE. Each build captures stderr, so the test can check or silence the line that
 * buildLadders writes for every ladder it finds.
 */
#include "Game/Objects/ladders.h"
#include "Game/World/collision_world.h"
#include "tests/Game/World/collision_fixture.h"
#include "tests/support/record_text_writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Math::Vector3;

const Assets::RecordFile& ladderTypes() {
    // The types are parsed once on first use and shared by every test.
    static const Assets::RecordFile file = Assets::RecordFile::parse(TestSupport::writeRecordText({
        {"Ladder_Base",
         {{"CLASS", "EC_CLIMABLE"},
          {"CLIMABLE_TYPE", "BASE"},
          {"ACTIVATION_DIST", "1.2"},
          {"HOTSPOT_RADIUS", "0.8"}}},
        {"Ladder_Base_Plain", {{"CLASS", "ec_climable"}, {"CLIMABLE_TYPE", "Base"}}},
        {"Ladder_Base_Hotspot",
         {{"CLASS", "EC_CLIMABLE"}, {"CLIMABLE_TYPE", "BASE"}, {"HOTSPOT_RADIUS", "0.8"}}},
        {"Ladder_Top", {{"CLASS", "EC_CLIMABLE"}, {"CLIMABLE_TYPE", "top"}, {"FOCUS_RADIUS", "120"}}},
        {"Ladder_Top_Plain", {{"CLASS", "EC_CLIMABLE"}, {"CLIMABLE_TYPE", "TOP"}}},
        {"Ladder_Middle", {{"CLASS", "EC_CLIMABLE"}, {"CLIMABLE_TYPE", "MIDDLE"}}},
        {"Ladder_Prop", {{"CLASS", "EC_PROP"}, {"CLIMABLE_TYPE", "TOP"}}},
    }));
    return file;
}

// A quaternion in the file's axes whose piece yaw (-2 atan2(qz, qw)) is `yaw`.
void setYaw(Assets::InstRecord& instance, float yaw) {
    // The yaw turns about the file's vertical axis. Setting qz = −sin(yaw/2) and qw = cos(yaw/2)
    // makes −2·atan2(qz, qw) give back yaw.
    instance.rotation = {0, 0, -std::sin(yaw / 2), std::cos(yaw / 2)};
}

Game::LadderRaycast noHits() {
    // This raycast reports a miss for every segment, so the ladder's heights and placement have to
    // come from the pieces alone.
    return [](const Vector3&, const Vector3&) { return std::optional<float>{}; };
}

std::vector<Game::Ladder> build(const CollisionFixture::World& world, const Game::LadderRaycast& raycast,
                                std::string* log = nullptr) {
    // stderr is captured even when no log is wanted, so the per-ladder line never reaches the test
    // output.
    testing::internal::CaptureStderr();
    std::vector<Game::Ladder> ladders = Game::buildLadders(world.level, ladderTypes(), raycast);
    const std::string text = testing::internal::GetCapturedStderr();
    if (log)
        *log = text;
    return ladders;
}

// A floor at 0, a wall across z = -1 up to 3 m and a landing at 3 m behind it (z -1 .. -3).
struct LadderRoom {
    CollisionFixture::World world;
    Game::CollisionWorld collision;

    LadderRoom() {
        world.quad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, CollisionFixture::kFloorClass);
        world.quad({-2, 0, -1}, {2, 0, -1}, {2, 3, -1}, {-2, 3, -1}, CollisionFixture::kWallClass);
        world.quad({-2, 3, -3}, {2, 3, -3}, {2, 3, -1}, {-2, 3, -1}, CollisionFixture::kFloorClass);
    }
    Game::LadderRaycast raycast() {
        // The lambda captures this, so the room must outlive the raycast built from it.
        return [this](const Vector3& from, const Vector3& to) { return collision.raycast(from, to); };
    }
};

// The bottom comes out at 0, the floor height, and the top at 3, the landing height, not the top
// piece's 3.2. The ladder faces −Z toward the wall at z = −1, and its face point sits on that wall
// at bottomY. ACTIVATION_DIST 1.2 is taken over HOTSPOT_RADIUS. baseFocus defaults to 45, and
// topFocus is the top type's FOCUS_RADIUS, 120.
TEST(Ladders, FoundFromTheLevelsGeometry) {
    LadderRoom room;
    setYaw(room.world.place("Ladder_Base", "b", {0, 0, -0.7f}, 0), 0.0f);
    room.world.place("Ladder_Top", "t", {0, 3.2f, -0.7f}, 1);
    // The collision world must be built from the fixture's geometry before buildLadders casts any
    // ray.
    CollisionFixture::build(room.collision, room.world, {});
    std::string log;
    const std::vector<Game::Ladder> ladders = build(room.world, room.raycast(), &log);
    EXPECT_EQ(log, "runtime: ladder at (0, -0.7) from 0 to 3, facing (0, -1), its face at (0, -1)\n");
    ASSERT_EQ(ladders.size(), 1u);
    const Game::Ladder& l = ladders[0];
    EXPECT_EQ(l.base, (Vector3{0, 0, -0.7f}));
    EXPECT_NEAR(l.topY, 3.0f, 1e-5f);
    EXPECT_EQ(l.direction, (Vector3{0, 0, -1}));
    EXPECT_NEAR(l.bottomY, 0.0f, 1e-5f);
    EXPECT_NEAR(l.face.z, -1.0f, 1e-5f);
    EXPECT_EQ(l.face.y, l.bottomY);
    EXPECT_FLOAT_EQ(l.activationRadius, 1.2f); // ACTIVATION_DIST over HOTSPOT_RADIUS
    EXPECT_EQ(l.baseFocus, 45.0f);
    EXPECT_EQ(l.topFocus, 120.0f);
}

// The base is turned to face +Z, yet the ladder still ends up facing −Z, toward the wall and the
// landing behind it.
TEST(Ladders, LandingBehindTheBasesYaw) {
    LadderRoom room;
    setYaw(room.world.place("Ladder_Base", "b", {0, 0, -0.7f}, 0), 3.14159265f); // faces +Z, away
    room.world.place("Ladder_Top", "t", {0, 3.2f, -0.7f}, 1);
    CollisionFixture::build(room.collision, room.world, {});
    const std::vector<Game::Ladder> ladders = build(room.world, room.raycast());
    ASSERT_EQ(ladders.size(), 1u);
    EXPECT_NEAR(ladders[0].direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ladders[0].direction.z, -1.0f, 1e-5f);
}

// Without raycasts a top pairs with a base only when it is more than 0.5 m higher and less than
// 0.5 m to the side. A top 0.5 m up fails, and so does one 0.5 m aside, while 0.51 m up and 0.49 m
// aside pass.
TEST(Ladders, PiecesWithoutProbes) {
    struct Case {
        const char* what;
        float topHeight;
        Vector3 topOffset;
        size_t ladders;
    };
    const Case cases[] = {
        {"top 0.5 m up", 0.5f, {}, 0},
        {"top 0.51 m up", 0.51f, {}, 1},
        {"top 0.49 m aside", 2.0f, {0.49f, 0, 0}, 1},
        {"top 0.5 m aside", 2.0f, {0, 0, 0.5f}, 0},
    };
    for (const Case& c : cases) {
        CollisionFixture::World world;
        world.place("Ladder_Base", "b", {1, 1, 1}, 0);
        world.place("Ladder_Top", "t", Vector3{1, 1 + c.topHeight, 1} + c.topOffset, 1);
        EXPECT_EQ(build(world, noHits()).size(), c.ladders) << c.what;
    }

    // Two tops: the higher one with its focus; no hit anywhere: facing -Z, heights from the pieces.
    CollisionFixture::World world;
    world.place("Ladder_Base_Plain", "b", {1, 1, 1}, 0);
    world.place("Ladder_Top", "t1", {1, 4, 1}, 1);
    world.place("Ladder_Top_Plain", "t2", {1.2f, 5, 1}, 2);
    world.place("Ladder_Middle", "m", {1, 7, 1}, 3);
    world.place("Ladder_Prop", "p", {1, 8, 1}, 4);
    world.place("Ladder_Base_Hotspot", "b2", {3, 0, 3}, 5);
    world.place("Ladder_Top", "t3", {3, 2, 3}, 6);
    const std::vector<Game::Ladder> ladders = build(world, noHits());
    ASSERT_EQ(ladders.size(), 2u);
    EXPECT_EQ(ladders[0].topY, 5.0f);
    EXPECT_EQ(ladders[0].topFocus, 180.0f);
    EXPECT_EQ(ladders[0].bottomY, 1.0f);
    EXPECT_EQ(ladders[0].direction, (Vector3{0, 0, -1}));
    EXPECT_EQ(ladders[0].face, (Vector3{1, 1, 1}));
    EXPECT_EQ(ladders[0].activationRadius, 0.5f);
    EXPECT_FLOAT_EQ(ladders[1].activationRadius, 0.8f);
    EXPECT_EQ(ladders[1].topFocus, 120.0f);
}

} // namespace
