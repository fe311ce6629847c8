/*
 * Tests item placement and motion: itemFloorBelow in a box room built by the collision fixture,
 * fallStep for items dropping to rest, and inPickUpReach. It also tests the thrown-item helpers
 * for landing noise and volume, gravity and chest hits. Room builds its collision world in its
 * constructor, so each test that needs floors makes a fresh Room.
 */
#include "Game/Objects/thrown_items.h"
#include "Game/Objects/world_items.h"

#include "Game/Tables/entity_types.h"
#include "tests/Game/World/collision_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Math::Vector3;

struct Room {
    CollisionFixture::World world;
    Game::CollisionWorld collision;

    Room() {
        world.boxRoom();
        CollisionFixture::build(collision, world, {});
    }
};

TEST(WorldItems, AnItemFindsTheFloorBelowIt) {
    Room room;
    struct Case {
        const char* what;
        Vector3 at;
        float floor;
    } cases[] = {
        {"3 m above the floor", {0, 3, 0}, 0.0f},     {"on the floor", {0, 0, 0}, 0.0f},
        {"3 m above the ledge", {4, 3.5f, 0}, 0.5f},  {"2.1 m above, off the step", {-3, 2.1f, 7}, 0.0f},
        {"no floor within 10 m", {0, -5, 0}, -15.0f},
    };
    // With no floor within 10 m, the result is the start height minus 10: -5 - 10 = -15.
    for (const Case& c : cases)
        EXPECT_NEAR(Game::itemFloorBelow(room.collision, c.at), c.floor, 1e-4f) << c.what;
}

TEST(WorldItems, FallingToRest) {
    Game::WorldItem item;
    item.fallHeight = 3.0f;
    // Each 0.1 s step adds 2.5 to the speed, and the height then drops by the new speed times the
    // step: 3 - 2.5 * 0.1 = 2.75.
    Game::fallStep(item, 0.1f);
    EXPECT_FLOAT_EQ(item.fallSpeed, 2.5f);
    EXPECT_FLOAT_EQ(item.fallHeight, 2.75f);
    Game::fallStep(item, 0.1f);
    EXPECT_FLOAT_EQ(item.fallSpeed, 5.0f);
    int frames = 2;
    while (item.fallHeight > 0.0f && frames < 100) {
        Game::fallStep(item, 0.1f);
        ++frames;
    }
    // The height stops at exactly 0 rather than going below it.
    EXPECT_EQ(item.fallHeight, 0.0f);
    EXPECT_LE(item.fallSpeed, 30.0f);
    const float speed = item.fallSpeed;
    Game::fallStep(item, 0.1f); // resting: nothing changes
    EXPECT_EQ(item.fallSpeed, speed);

    Game::WorldItem fast;
    fast.fallHeight = 1000.0f;
    for (int i = 0; i < 20; ++i)
        Game::fallStep(fast, 0.1f);
    // Twenty steps would reach 50 without a limit, but the speed stops at 30.
    EXPECT_EQ(fast.fallSpeed, 30.0f);
}

TEST(WorldItems, PickUpReach) {
    Game::EntityType type;
    type.hotspotRadius = 1.0f;
    Game::WorldItem item;
    item.type = &type;
    item.position = {0, 0, 0};
    // hotspotRadius 1 gives 1 m of reach across, and (0.8, 0.61) is about 1.006 m away. Reach
    // upward is 1.5 m, and a NaN position is out of reach.
    const std::pair<Vector3, bool> cases[] = {
        {{1, 0, 0}, true},       {{0.8f, 0, 0.61f}, false}, {{0, 1.5f, 0}, true},
        {{0, -1.51f, 0}, false}, {{NAN, 0, 0}, false},
    };
    for (const auto& [player, reach] : cases)
        EXPECT_EQ(Game::inPickUpReach(item, player), reach) << player.x << "," << player.y << "," << player.z;
}

TEST(ThrownItems, LandingByMaterialAndSpeed) {
    struct Case {
        const char* material;
        float speed;
        const char* noise; // null: none
        const char* sound;
        float volume;
    } cases[] = {
        {"material_brick", 10.0f, "LURE_THROWN_MEDIUM", "SFX_WEAPON_THROWER_COLLISION_BRICK", 0.5f},
        {"material_brick", 3.0f, nullptr, "SFX_WEAPON_THROWER_COLLISION_BRICK", 0.2f},
        {"material_brick", 4.0f, nullptr, "SFX_WEAPON_THROWER_COLLISION_BRICK", 0.2f},
        {"material_bottle", 30.0f, "LURE_THROWN_MEDIUM", "SFX_WEAPON_THROWER_COLLISION_BOTTLE", 1.0f},
        {"MATERIAL_CAN", 8.0f, "LURE_THROWN_MEDIUM", "SFX_WEAPON_THROWER_COLLISION_CAN", 0.4f},
        {"material_gore", 12.0f, "LURE_THROWN_LOW", nullptr, 0.6f},
        {"material_wood", 12.0f, nullptr, nullptr, 0.6f},
    };
    // Whether a landing is loud depends on speed alone, between 4 and 8 here, and the material
    // only chooses which noise. Material names match regardless of case. Volume is speed / 20
    // capped at 1, with a 0.2 floor at speeds 3 and 4.
    for (const Case& c : cases) {
        const Game::LandingRule rule = Game::landingRule(c.material);
        const char* noise = Game::loudLanding(c.speed) ? rule.noise : nullptr;
        EXPECT_STREQ(noise, c.noise) << c.material << " " << c.speed;
        EXPECT_STREQ(rule.sound, c.sound) << c.material;
        EXPECT_FLOAT_EQ(Game::landingVolume(c.speed), c.volume) << c.speed;
    }
}

TEST(ThrownItems, GravityStopsAt30) {
    Vector3 v{5, -29, 1};
    // Gravity of 25 per second gives -29 - 2.5 = -31.5, which is held at -30, and 10 - 2.5 = 7.5.
    // Only y changes.
    Game::applyThrowGravity(v, 0.1f);
    EXPECT_EQ(v.y, -30.0f);
    EXPECT_EQ(v.x, 5.0f);
    v = {0, 10, 0};
    Game::applyThrowGravity(v, 0.1f);
    EXPECT_FLOAT_EQ(v.y, 7.5f);
}

TEST(ThrownItems, ChestHits) {
    const Vector3 chest{0, 1, 0};
    struct Case {
        const char* what;
        Vector3 p0, p1;
        bool hit;
        Vector3 at;
    } cases[] = {
        {"straight through", {-1, 1, 0}, {1, 1, 0}, true, {0, 1, 0}},
        {"0.6 m beside", {-1, 1, 0.6f}, {1, 1, 0.6f}, false, {}},
        {"0.4 m beside", {-1, 1, 0.4f}, {1, 1, 0.4f}, true, {0, 1, 0.4f}},
        {"ends short", {-2, 1, 0}, {-0.6f, 1, 0}, false, {}},
        {"ends inside", {-2, 1, 0}, {-0.3f, 1, 0}, true, {-0.3f, 1, 0}},
        {"no motion, inside", {0.1f, 1, 0}, {0.1f, 1, 0}, true, {0.1f, 1, 0}},
    };
    // Paths passing within 0.4 m hit and at 0.6 m miss. A segment ending short misses, while one
    // ending inside hits at its end point. The reported point is the path's point nearest the
    // chest, and only x and z are compared.
    for (const Case& c : cases) {
        const auto hit = Game::throwHitsChest(c.p0, c.p1, chest);
        ASSERT_EQ(hit.has_value(), c.hit) << c.what;
        if (hit) {
            EXPECT_NEAR(hit->x, c.at.x, 1e-6f) << c.what;
            EXPECT_NEAR(hit->z, c.at.z, 1e-6f) << c.what;
        }
    }
}

} // namespace
