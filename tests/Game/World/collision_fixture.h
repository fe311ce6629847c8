#pragma once

#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "tests/support/col_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Collision worlds built in code for the collision tests.
namespace CollisionFixture {

using Math::Vector3;

// Material classes of the room's surfaces (fixed transmission and blocking answers).
constexpr uint8_t kFloorClass = 9;     // transmission 1, does not block
constexpr uint8_t kWallClass = 1;      // transmission 0.5, blocks
constexpr uint8_t kOpaqueClass = 25;   // transmission 0, blocks
constexpr uint8_t kUnknownClass = 255; // no known class
constexpr uint8_t kLedgeClass = 4;     // transmission 0.75, does not block

// A level world holding only what the collision world reads; scale 1, centre at the origin.
struct World {
    Game::LevelWorld level;

    World() { level.scale = 1.0f; }

    // Two triangles a, b, c and a, c, d with one class, footstep surface and corner colour.
    void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, uint8_t materialClass, float shade = 0.5f) {
        for (const Game::CollisionTriangle& t :
             {Game::CollisionTriangle{a, b, c}, Game::CollisionTriangle{a, c, d}}) {
            level.collisionTriangles.push_back(t);
            level.materialClasses.push_back(materialClass);
            level.footstepSurfaces.push_back(static_cast<uint8_t>(materialClass + 1));
            level.floorColours.push_back(
                {shade, shade, shade, 1, shade, shade, shade, 1, shade, shade, shade, 1});
        }
    }

    // A room from -10 to 10 on X and Z with walls `height` high: west and east walls of the wall
    // class, the north wall opaque, the south wall of no known class, and a ledge 0.5 m high over
    // x 2..6, z -2..2.
    void boxRoom(float height = 4.0f) {
        quad({-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}, kFloorClass);
        quad({-10, 0, -10}, {-10, height, -10}, {-10, height, 10}, {-10, 0, 10}, kWallClass);
        quad({10, 0, -10}, {10, 0, 10}, {10, height, 10}, {10, height, -10}, kWallClass);
        quad({-10, 0, -10}, {10, 0, -10}, {10, height, -10}, {-10, height, -10}, kOpaqueClass);
        quad({-10, 0, 10}, {-10, height, 10}, {10, height, 10}, {10, 0, 10}, kUnknownClass);
        quad({2, 0.5f, -2}, {6, 0.5f, -2}, {6, 0.5f, 2}, {2, 0.5f, 2}, kLedgeClass, 0.9f);
        quad({2, 0, -2}, {2, 0.5f, -2}, {2, 0.5f, 2}, {2, 0, 2}, kLedgeClass);
        quad({6, 0, -2}, {6, 0, 2}, {6, 0.5f, 2}, {6, 0.5f, -2}, kLedgeClass);
        quad({2, 0, -2}, {6, 0, -2}, {6, 0.5f, -2}, {2, 0.5f, -2}, kLedgeClass);
        quad({2, 0, 2}, {2, 0.5f, 2}, {6, 0.5f, 2}, {6, 0, 2}, kLedgeClass);
    }

    // A placed instance at an engine-frame position (stored as (x, -z, y)).
    Assets::InstRecord& place(const std::string& model, const std::string& name, Vector3 at, int32_t id,
                              const std::string& className = "Base_Inst") {
        Assets::InstRecord& r = level.instances.emplace_back();
        r.typeName = model;
        r.name = name;
        r.className = className;
        r.position = {at.x, -at.z, at.y};
        r.id = id;
        return r;
    }
};

// A horizontal square of side 1 at height y over the entry's origin, and a sphere below it.
inline TestSupport::ColEntryDesc post(const std::string& name, float y = 1.0f, bool withSphere = true) {
    TestSupport::ColEntryDesc e;
    e.name = name;
    if (withSphere)
        e.spheres = {{{0, 0.5f, 0}, 0.3f, {}}};
    e.vertices = {{-0.5f, y, -0.5f}, {0.5f, y, -0.5f}, {0.5f, y, 0.5f}, {-0.5f, y, 0.5f}};
    e.faces = {{0, 1, 2}, {0, 2, 3}};
    return e;
}

inline TestSupport::ColEntryDesc ball(const std::string& name, float radius) {
    TestSupport::ColEntryDesc e;
    e.name = name;
    e.spheres = {{{0, 0, 0}, radius, {}}};
    return e;
}

// Builds the collision world from the level and a collision file of the entries; returns the log.
inline std::string build(Game::CollisionWorld& collision, const World& world,
                         const std::vector<TestSupport::ColEntryDesc>& entries) {
    TestSupport::TempDir dir;
    dir.write("collisions.col", TestSupport::colFile(entries));
    testing::internal::CaptureStderr();
    collision.build(dir.str(), world.level);
    return testing::internal::GetCapturedStderr();
}

} // namespace CollisionFixture
