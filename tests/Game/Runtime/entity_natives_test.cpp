/*
 * Tests the script natives that read and change entities: positions and facing, health, life and
 * names, headings and turns, moves with their drop to the floor, collision carried along or
 * switched off, levels of detail, showing, freezing, attaching and held weapons. Most tests build
 * an EntityNativesLevel, call natives through it by name or handle, and check the runtime, hunter,
 * door, mesh or log state left behind. The collision tests instead load SolidCrateLevel, whose
 * crate01 is solid, and probe it with the player's sphere. Tests that change the world's centre or
 * scale also check the toScript and toWorld conversions.
 */
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Math/matrix4.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "tests/support/col_writer.h"
#include "tests/support/entity_natives_level.h"
#include "tests/support/native_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace TestSupport::NativeValues;
using Game::Script::Value;
using Game::Script::ValueKind;
using TestSupport::EntityNativesLevel;

// The ASSERT on the kind ends only this helper, so a result that is not a vector skips the
// component checks while the calling test goes on.
void expectVector(const Value& value, const Math::Vector3& expected, const std::string& what) {
    ASSERT_EQ(value.kind, ValueKind::Vector) << what;
    EXPECT_NEAR(value.vector.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(value.vector.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(value.vector.z, expected.z, 1e-5f) << what;
}

// The meshes of the entity's placed instance.
const std::vector<Renderer::Mesh*>& meshesOf(EntityNativesLevel& s, const std::string& name) {
    // Resolves the entity's record to its placed instance and returns the world's meshes for it.
    // The name must have a placed instance, because the result of findInstance is dereferenced.
    return s.level.world.atomicsOfInstance(*s.runtime.findInstance(s.record(name).instanceId));
}

TEST(EntityNatives, PositionsAndFacingInScriptSpace) {
    EntityNativesLevel s;
    // A centre and scale that are not the defaults make script and world positions differ, so each
    // expectation goes through toScript.
    s.level.world.centre = {10, 2, -5};
    s.level.world.scale = 2;
    Game::Hunter& hunter = s.level.addHunter("walker", {1, 0.5f, 2}, 0.0f);
    s.runtime.playerSnapshot.position = {4, 0, -6};
    s.runtime.playerSnapshot.facing = 3.1415927f / 2;

    // The hunter's feet, not its body centre, and the player's copy of this frame.
    expectVector(s.call("getentityposition", {S("WALKER")}), s.runtime.toScript(hunter.feet()), "hunter");
    EXPECT_NE(hunter.position.y, hunter.feet().y);
    expectVector(s.call("getentityposition", {H(s.runtime.playerHandle)}), s.runtime.toScript({4, 0, -6}),
                 "player");
    // An unknown name reads as the zero vector rather than failing.
    expectVector(s.call("getentityposition", {S("nobody")}), {0, 0, 0}, "unknown");

    const Value hunterView = s.call("getentityview", {S("walker")});
    // The view is (-sin yaw, 0, -cos yaw): yaw 0 gives (-0, 0, -1), and the player's yaw of pi/2
    // gives (-1, 0, about 0).
    expectVector(hunterView, {0, 0, -1}, "yaw 0");
    EXPECT_TRUE(std::signbit(hunterView.vector.x)) << "-sin 0 is -0";
    expectVector(s.call("getentityview", {H(s.runtime.playerHandle)}), {-1, 0, 0}, "player at yaw pi/2");
    const Value levelView = s.call("getentityview", {S("testlvl")});
    // The level entity has no placed instance, yet it reads as yaw 0 with the same negative zero.
    expectVector(levelView, {0, 0, -1}, "no placed instance");
    EXPECT_TRUE(std::signbit(levelView.vector.x));
    // Nil resolves to nothing and reads as the zero vector.
    expectVector(s.call("getentityview", {NIL}), {0, 0, 0}, "none");
}

TEST(EntityNatives, HealthOfThePlayerAndOfHunters) {
    EntityNativesLevel s;
    Game::Hunter& hunter = s.level.addHunter("walker", {1, 0, 2});
    Game::Hunter& dead = s.level.addHunter("corpse", {3, 0, 2});
    dead.state = Game::HunterState::Dead;
    dead.health = 12.0f;
    hunter.health = 37.9f;
    // Health is cut toward zero, so 37.9 reads as 37, and an object without health reads 0.
    EXPECT_EQ(s.call("getdamage", {S("walker")}).integer, 37);
    EXPECT_EQ(s.call("getdamage", {S("crate01")}).integer, 0);

    const float full = s.runtime.playerMaxHealth();
    ASSERT_GT(full, 0.0f);
    struct Case {
        double value;
        float health;
    };
    // The player's health is clamped between 0 and playerMaxHealth: -5 gives 0, 1e6 gives full
    // health, and 42.5 is kept.
    for (const Case c : {Case{-5, 0.0f}, Case{1e6, full}, Case{42.5, 42.5f}}) {
        s.call("setdamage", {S("player"), R(c.value)});
        EXPECT_EQ(s.runtime.playerHealth, c.health) << c.value;
    }
    // The stored 42.5 reads back as 42.
    EXPECT_EQ(s.call("getdamage", {H(s.runtime.playerHandle)}).integer, 42);

    s.call("setdamage", {S("corpse"), R(80)});
    EXPECT_EQ(dead.health, 12.0f) << "a dead hunter keeps its health";
    // A living hunter's health takes the value unclamped.
    s.call("setdamage", {S("walker"), R(-3)});
    EXPECT_EQ(hunter.health, -3.0f);
    EXPECT_NE(hunter.state, Game::HunterState::Dead) << "setting the health kills no one";

    s.call("setentityinvulnerable", {S("player"), B(true)});
    s.call("setentityinvulnerable", {S("walker"), B(true)});
    EXPECT_TRUE(s.runtime.playerInvulnerable);
    EXPECT_TRUE(hunter.invulnerable);
}

TEST(EntityNatives, AliveDyingAndNames) {
    EntityNativesLevel s;
    s.level.addHunter("walker", {1, 0, 2});
    Game::Hunter& dying = s.level.addHunter("dying", {2, 0, 2});
    dying.state = Game::HunterState::Dead;
    Game::Hunter& gone = s.level.addHunter("gone", {3, 0, 2});
    gone.state = Game::HunterState::Dead;
    gone.removed = true;
    struct Case {
        Value entity;
        bool alive, isDying;
    };
    // With the player's health at 0, the player counts as neither alive nor dying.
    s.runtime.playerHealth = 0.0f;
    // A Dead hunter that is not removed is dying, and a removed one is neither alive nor dying.
    // The trigger, crate and level entity read alive, and the unknown name reads neither.
    for (const Case& c :
         {Case{S("walker"), true, false}, Case{S("dying"), false, true}, Case{S("gone"), false, false},
          Case{S("trig_a"), true, false}, Case{S("crate01"), true, false}, Case{S("testlvl"), true, false},
          Case{S("player"), false, false}, Case{S("nobody"), false, false}}) {
        EXPECT_EQ(s.call("isentityalive", {c.entity}).integer, c.alive) << c.entity.text;
        EXPECT_EQ(s.call("isentitydying", {c.entity}).integer, c.isDying) << c.entity.text;
    }
    EXPECT_EQ(s.call("getentityname", {H(s.handle("crate01"))}).text, "crate01");
    // An unknown name gives the empty string.
    EXPECT_EQ(s.call("getentityname", {S("nobody")}).text, "");

    // The matrix is the entity itself: a handle goes back unchecked, a name resolves.
    const Value far = s.call("getentitymatrix", {H(99)});
    EXPECT_EQ(far.kind, ValueKind::Entity);
    EXPECT_EQ(far.integer, 99);
    // Names resolve whatever their case.
    EXPECT_EQ(s.call("getentitymatrix", {S("Crate01")}).integer, s.handle("crate01"));
    for (const Value& none : {S("nobody"), I(3), NIL})
        EXPECT_EQ(s.call("getentitymatrix", {none}).kind, ValueKind::Nil);
}

TEST(EntityNatives, HeadingsAndTurns) {
    EntityNativesLevel s;
    Game::Hunter& hunter = s.level.addHunter("walker", {1, 0, 2});
    struct Case {
        double degrees;
        float yaw;
    };
    // The yaw is pi plus the degrees in radians: 0 gives pi, 90 gives 3pi/2, and -90 gives pi/2.
    for (const Case c : {Case{0, 3.1415927f}, Case{90, 4.712389f}, Case{-90, 1.5707964f}}) {
        // Resetting the request makes pending prove that this call set it.
        s.runtime.playerHeading = {};
        s.call("setpedorientation", {S("player"), R(c.degrees)});
        // The player's heading is left as a pending request rather than changed directly.
        EXPECT_TRUE(s.runtime.playerHeading.pending) << c.degrees;
        EXPECT_EQ(s.runtime.playerHeading.value, c.yaw) << c.degrees;
        // A hunter takes the yaw directly, from an integer as well as from a real.
        s.call("setpedorientation", {S("walker"), I(int64_t(c.degrees))});
        EXPECT_EQ(hunter.heading, c.yaw) << c.degrees;
    }

    Game::Doors::Door* door = s.runtime.doors.find("door01");
    ASSERT_NE(door, nullptr);
    door->angle = 0.25f;
    door->lastAngle = -1.0f;
    // A turn adds the degrees in radians to the door's angle and sets lastAngle to the same value.
    s.call("rotateentityleft", {S("DOOR01"), I(90)});
    EXPECT_EQ(door->angle, 0.25f + 1.5707964f);
    EXPECT_EQ(door->lastAngle, door->angle);
    hunter.heading = 1.0f;
    // Hunters turn the same way, so -90 takes pi/2 from the heading.
    s.call("rotateentityleft", {S("walker"), R(-90)});
    EXPECT_EQ(hunter.heading, 1.0f - 1.5707964f);
}

// A door the script turns is drawn at its new angle after the frame, though it rests there.
TEST(EntityNatives, TurnedDoorIsDrawnWhereItStands) {
    EntityNativesLevel s;
    Game::Doors::Door* door = s.runtime.doors.find("door01");
    ASSERT_NE(door, nullptr);
    ASSERT_FALSE(door->sliding);
    ASSERT_FALSE(door->meshes.empty());
    s.call("rotateentityleft", {S("door01"), I(90)});
    // One frame must redraw the door even though it is not swinging.
    s.level.update(0.05f);
    ASSERT_GT(std::abs(door->angle), 1.0f);
    for (const Renderer::Mesh* mesh : door->meshes) {
        // Elements 0 and 2 of each mesh transform hold the cosine and sine of the door's angle.
        EXPECT_NEAR(mesh->transform.m[0], std::cos(door->angle), 1e-5f);
        EXPECT_NEAR(mesh->transform.m[2], std::sin(door->angle), 1e-5f);
    }
}

// A heading or turn that is not finite (or too large for a yaw) leaves every yaw as it was.
TEST(EntityNatives, NonFiniteHeadingsLeaveTheYaw) {
    EntityNativesLevel s;
    Game::Hunter& hunter = s.level.addHunter("walker", {1, 0, 2}, 1.0f);
    Game::Doors::Door* door = s.runtime.doors.find("door01");
    ASSERT_NE(door, nullptr);
    door->angle = 0.25f;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* native;
        std::vector<Value> args;
    };
    // 1e300 is finite as a double but too large for a float, so it counts as too large for a yaw.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300}) {
        for (const Case& c :
             {Case{"setplayerheading", {R(bad)}}, Case{"setpedorientation", {S("player"), R(bad)}},
              Case{"setpedorientation", {S("walker"), R(bad)}},
              Case{"entityplaycutsceneanimation", {S("player"), V(0, 0, 0), R(bad), S("clip")}},
              Case{"rotateentityleft", {S("walker"), R(bad)}},
              Case{"rotateentityleft", {S("door01"), R(bad)}}}) {
            // Resetting before each case makes the check about this call alone.
            s.runtime.playerHeading = {};
            s.call(c.native, c.args);
            EXPECT_FALSE(s.runtime.playerHeading.pending) << c.native << " " << bad;
            EXPECT_EQ(hunter.heading, 1.0f) << c.native << " " << bad;
            EXPECT_EQ(door->angle, 0.25f) << c.native << " " << bad;
        }
    }
}

TEST(EntityNatives, MoveEntityDropsHuntersOntoTheFloorOrTenMetresDown) {
    EntityNativesLevel s;
    Game::Hunter& hunter = s.level.addHunter("walker", {1, 0, 2});
    const float offset = hunter.groundOffset;
    auto& record = s.record("walker");

    // The target's y of 2 is only a start: the probe steps down in 0.25 m until it meets the floor
    // near 0, and x and z are kept.
    s.call("moveentity", {S("walker"), V(3, 2, 4)});
    const float floor = record.position.y;
    EXPECT_LE(std::abs(floor), 0.25f) << floor;
    const float steps = (floor - 2.0f) / 0.25f;
    EXPECT_NEAR(steps, std::round(steps), 1e-4f) << "on the probe's 0.25 m lattice";
    EXPECT_EQ(record.position.x, 3.0f);
    EXPECT_EQ(record.position.z, 4.0f);
    // The record holds the feet on the floor, and the hunter's body sits groundOffset above it.
    EXPECT_FLOAT_EQ(hunter.position.y, floor + offset);
    EXPECT_FLOAT_EQ(hunter.feet().y, floor);

    // Over the hole beyond the floor, and in a runtime without a collision world: 40 misses.
    s.call("moveentity", {S("walker"), V(30, 2, 0)});
    EXPECT_FLOAT_EQ(record.position.y, -8.0f);
    EXPECT_FLOAT_EQ(hunter.feet().y, -8.0f);
    // Without a collision world every probe misses, which gives the same -8.
    s.runtime.collision = nullptr;
    s.call("moveentity", {S("walker"), V(3, 2, 4)});
    EXPECT_FLOAT_EQ(record.position.y, -8.0f);

    // The player by the session's request; a trigger stays.
    s.call("moveentity", {S("player"), V(5, 1, 6)});
    const auto teleport = s.runtime.takePlayerTeleport();
    EXPECT_TRUE(teleport.pending);
    EXPECT_EQ(teleport.value, (Math::Vector3{5, 1, 6}));
    const Math::Vector3 trigger = s.record("trig_a").position;
    // A trigger's record is not moved.
    s.call("moveentity", {S("trig_a"), V(5, 1, 6)});
    EXPECT_EQ(s.record("trig_a").position, trigger);
}

TEST(EntityNatives, MovedObjectsReplaceTheirTranslationAndCarryTheirLight) {
    EntityNativesLevel s;
    // lodbox01 lies at file (-6, -6, 0): engine (-6, 0, 6) in the test world.
    s.call("moveentity", {S("lodbox01"), V(1, 0, 1)});
    // Each move replaces the translation and is counted from placement: target (3, 0.5, 4) less
    // engine (-6, 0, 6) is (9, 0.5, -2), with nothing left over from the first move.
    s.call("moveentity", {S("lodbox01"), V(3, 0.5f, 4)});
    const Math::Matrix4 expected = Math::Matrix4::translation({9, 0.5f, -2});
    ASSERT_EQ(meshesOf(s, "lodbox01").size(), 4u);
    for (const Renderer::Mesh* mesh : meshesOf(s, "lodbox01"))
        for (size_t k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ(mesh->transform.m[k], expected.m[k]) << k;
    EXPECT_EQ(s.record("lodbox01").position, (Math::Vector3{3, 0.5f, 4}));

    Game::LevelWorld::LightRecord* light = s.level.world.findLight(s.record("lamp01").instanceId);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->light, nullptr);
    const Math::Vector3 base = light->basePosition;
    const Math::Vector3 placed = s.record("lamp01").position;
    // The light moves from its base position by the same delta as the entity, (2, 0, -1).
    s.call("moveentity", {S("lamp01"), V(placed.x + 2, placed.y, placed.z - 1)});
    EXPECT_EQ(light->light->position, (base + Math::Vector3{2, 0, -1}));
}

// The natives' level where crate01 is solid: by a 0.5 m sphere about its placed point, or by the faces
// of a 1 m cube about it.
struct SolidCrateLevel {
    TestSupport::TestLevel level;
    // The reference binds to the runtime inside level, which is declared first and so is built
    // before this reference is taken.
    Game::LevelRuntime& runtime;

    // The collision file has to be in the level's files before load.
    explicit SolidCrateLevel(bool faces) : runtime(*level.runtime) {
        TestSupport::addNativeFiles(level.files);
        TestSupport::ColEntryDesc crate;
        crate.name = "crate";
        if (faces) {
            // The vertex index is 4x + 2y + z, where each coordinate contributes 1 for +0.5, so
            // the twelve triangles below pair up into the cube's six faces.
            for (const float x : {-0.5f, 0.5f})
                for (const float y : {-0.5f, 0.5f})
                    for (const float z : {-0.5f, 0.5f})
                        crate.vertices.push_back({x, y, z});
            crate.faces = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                           {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
        } else {
            // A single sphere of radius 0.5 at the entry's origin.
            crate.spheres = {{{0, 0, 0}, 0.5f, {}}};
        }
        level.files.levelFiles["collisions.col"] = TestSupport::colFile({crate});
        level.load();
    }
    Math::Vector3 cratePosition() { return runtime.entity(runtime.findEntity("crate01"))->position; }
    // Moves take script coordinates, so world points go through toScript.
    Value scriptPoint(const Math::Vector3& world) const {
        const Math::Vector3 p = runtime.toScript(world);
        return V(p.x, p.y, p.z);
    }
    // Whether the player's sphere, 0.7 m above the point, is pushed by anything.
    bool blocked(const Math::Vector3& point) const {
        const Math::Vector3 start = point + Math::Vector3{0, 0.7f, 0};
        Math::Vector3 centre = start;
        Math::Vector3 velocity;
        // The point is blocked when the push moved the centre more than 1e-4 m from where it
        // started.
        runtime.collision->pushSphereOut(centre, velocity);
        return Math::length(centre - start) > 1e-4f;
    }
};

// A moved crate is solid where it now stands and no longer where it stood, its spheres and faces alike,
// each move counted from its placement; hidden, it comes back at its new place.
TEST(EntityNatives, MovedObjectTakesItsCollisionAlong) {
    // The sphere form and the face form of the crate go through the same checks.
    for (const bool faces : {false, true}) {
        SolidCrateLevel s(faces);
        const Math::Vector3 placed = s.cratePosition();
        const Math::Vector3 there = placed + Math::Vector3{5, 0, 0};
        const Math::Vector3 further = placed + Math::Vector3{0, 0, 4};
        ASSERT_TRUE(s.blocked(placed)) << faces;
        ASSERT_FALSE(s.blocked(there)) << faces;
        // The crate moves 5 m along world x.
        TestSupport::callNative(s.runtime, "moveentity", {S("crate01"), s.scriptPoint(there)});
        EXPECT_FALSE(s.blocked(placed)) << faces;
        EXPECT_TRUE(s.blocked(there)) << faces;

        TestSupport::callNative(s.runtime, "entityignorecollisions", {S("crate01"), B(true)});
        // While collisions are ignored the move still happens, yet nothing is solid at the new
        // place.
        TestSupport::callNative(s.runtime, "moveentity", {S("crate01"), s.scriptPoint(further)});
        EXPECT_FALSE(s.blocked(further)) << faces;
        TestSupport::callNative(s.runtime, "entityignorecollisions", {S("crate01"), B(false)});
        // Once collisions are re-enabled, the collision comes back at the latest place, 4 m along
        // z from placement, not at the earlier one.
        EXPECT_FALSE(s.blocked(there)) << faces;
        EXPECT_TRUE(s.blocked(further)) << faces;
    }
}

TEST(EntityNatives, CollisionsOnlyForObjectsGivenTheTruth) {
    for (const bool faces : {false, true}) {
        SolidCrateLevel s(faces);
        const Math::Vector3 crate = s.cratePosition();
        ASSERT_TRUE(s.blocked(crate)) << faces;
        TestSupport::callNative(s.runtime, "entityignorecollisions", {S("crate01"), B(true)});
        EXPECT_FALSE(s.blocked(crate)) << faces;
        // A real 0.0 counts as false and turns collisions back on.
        TestSupport::callNative(s.runtime, "entityignorecollisions", {S("crate01"), R(0.0)});
        EXPECT_TRUE(s.blocked(crate)) << faces;
    }

    EntityNativesLevel s;
    s.level.addHunter("walker", {1, 0, 2});
    // The log lowercases the name; a missing flag, a hunter and an unknown name log nothing.
    EXPECT_EQ(s.logOf("entityignorecollisions", {S("crate01"), B(true)}),
              "[script] crate01 ignores collisions\n");
    EXPECT_EQ(s.logOf("entityignorecollisions", {S("Crate01"), R(0.0)}), "[script] crate01 collides again\n");
    EXPECT_EQ(s.logOf("entityignorecollisions", {S("crate01")}), "");
    EXPECT_EQ(s.logOf("entityignorecollisions", {S("walker"), B(true)}), "");
    EXPECT_EQ(s.logOf("entityignorecollisions", {S("nobody"), B(true)}), "");
}

TEST(EntityNatives, LevelsOfDetail) {
    EntityNativesLevel s;
    // lodbox01 has three numbered meshes and one unnumbered mesh, so it has three levels; glock01
    // and an unknown name report 1.
    EXPECT_EQ(s.call("getnumlodlevels", {S("lodbox01")}).integer, 3);
    EXPECT_EQ(s.call("getnumlodlevels", {S("glock01")}).integer, 1) << "no numbered mesh";
    EXPECT_EQ(s.call("getnumlodlevels", {S("nobody")}).integer, 1);

    const std::vector<Renderer::Mesh*>& meshes = meshesOf(s, "lodbox01");
    ASSERT_EQ(meshes.size(), 4u);
    meshes[3]->visible = false; // the unnumbered part
    // Level 1 shows only the numbered mesh with that index and hides the other numbered ones.
    s.call("setcurrentlod", {S("lodbox01"), I(1)});
    EXPECT_FALSE(meshes[0]->visible);
    EXPECT_TRUE(meshes[1]->visible);
    EXPECT_FALSE(meshes[2]->visible);
    EXPECT_FALSE(meshes[3]->visible) << "an unnumbered mesh keeps its visibility";

    // showentity makes every mesh visible, including the unnumbered one.
    s.call("showentity", {S("lodbox01")});
    for (const Renderer::Mesh* mesh : meshes)
        EXPECT_TRUE(mesh->visible);

    // The loader keeps states up to 2^31 - 1, whose count needs 64 bits.
    s.level.world.meshStates[meshes[2]] = std::numeric_limits<int32_t>::max();
    // The count is the highest state plus one, so 2^31 - 1 gives 2^31.
    EXPECT_EQ(s.call("getnumlodlevels", {S("lodbox01")}).integer, int64_t(1) << 31);
}

TEST(EntityNatives, ShowingAHiddenObjectUnlessAnimated) {
    EntityNativesLevel s;
    const int32_t id = s.record("lodbox01").instanceId;
    s.call("hideentity", {S("lodbox01")});
    EXPECT_TRUE(s.runtime.hiddenInstances.contains(id));
    // Marking the instance animated after hiding it leaves its visibility to the animation.
    s.runtime.animatedInstances.insert(id);
    // showentity still takes the instance off the hidden list but makes no mesh visible.
    s.call("showentity", {S("lodbox01")});
    EXPECT_FALSE(s.runtime.hiddenInstances.contains(id));
    for (const Renderer::Mesh* mesh : meshesOf(s, "lodbox01"))
        EXPECT_FALSE(mesh->visible) << "its animation decides";

    Game::Doors::Door* door = s.runtime.doors.find("door01");
    ASSERT_NE(door, nullptr);
    ASSERT_FALSE(door->meshes.empty());
    door->meshes[0]->visible = false;
    s.call("showentity", {S("door01")});
    EXPECT_TRUE(door->meshes[0]->visible);
    door->removed = true;
    s.call("showentity", {S("door01")});
    EXPECT_FALSE(door->meshes[0]->visible) << "a broken door stays hidden";

    // A frozen door stays where it stands; unfrozen, its spring swings it shut.
    door->removed = false;
    // Unfreezing and then freezing leaves the door held whatever its state before, and then it is
    // set swinging at 1 rad/s.
    s.call("unfreezeentity", {S("door01")});
    s.call("freezeentity", {S("door01")});
    door->angle = door->lastAngle = 0.5f;
    door->angularVelocity = 1.0f;
    door->swinging = true;
    // One 0.05 s frame leaves a held door's angle alone.
    s.level.update(0.05f);
    EXPECT_EQ(door->angle, 0.5f) << "frozen";
    s.call("unfreezeentity", {S("door01")});
    EXPECT_FALSE(door->held);
    s.level.update(0.05f);
    EXPECT_NE(door->angle, 0.5f) << "free";
}

TEST(EntityNatives, AttachingTriggersAndObjects) {
    EntityNativesLevel s;
    s.level.world.centre = {1, 2, 3};
    s.level.world.scale = 2;
    s.level.addHunter("walker", {1, 0, 2});
    // The trigger is found through its record's index into the runtime's trigger table.
    auto& trigger = s.runtime.triggers[size_t(s.record("trig_a").triggerIndex)];
    const Math::Vector3 a = trigger.a;
    s.call("attachtoentity", {S("trig_a"), S("walker")});
    EXPECT_EQ(trigger.attachedEntity, s.handle("walker"));
    EXPECT_EQ(trigger.attachOffset, (a + Math::Vector3{2, 4, 6}));
    s.runtime.hunters.back()->position.x += 3.0f;
    // The parent position is read after the hunter moves 3 m along x, so the frame's update must
    // carry the trigger along.
    const Math::Vector3 parent = *s.runtime.currentPosition(s.handle("walker"));
    s.level.update(0.05f);
    EXPECT_EQ(trigger.a, parent + trigger.attachOffset);

    s.call("attachtoentity", {S("crate01"), S("walker")});
    // An object attached to a hunter becomes a link that is not hanging and has zero offset.
    ASSERT_EQ(s.runtime.hangingLinks.size(), 1u);
    EXPECT_EQ(s.runtime.hangingLinks[0].child, s.handle("crate01"));
    EXPECT_EQ(s.runtime.hangingLinks[0].parent, s.handle("walker"));
    EXPECT_EQ(s.runtime.hangingLinks[0].offset, (Math::Vector3{}));
    EXPECT_FALSE(s.runtime.hangingLinks[0].hanging);
    // A hunter child, a parent beyond the table, an unknown child: nothing.
    s.call("attachtoentity", {S("walker"), S("crate01")});
    s.call("attachtoentity", {S("crate01"), H(999)});
    s.call("attachtoentity", {S("nobody"), S("crate01")});
    EXPECT_EQ(s.runtime.hangingLinks.size(), 1u);

    // linkhangingenttoent makes a hanging link and stores its offset as given, with neither the
    // scale nor the centre applied.
    s.call("linkhangingenttoent", {S("walker"), S("crate01"), V(0, -2, 0.5f)});
    ASSERT_EQ(s.runtime.hangingLinks.size(), 2u);
    EXPECT_TRUE(s.runtime.hangingLinks[1].hanging);
    EXPECT_EQ(s.runtime.hangingLinks[1].offset, (Math::Vector3{0, -2, 0.5f})) << "not converted";
    // An unknown entity adds no link.
    s.call("linkhangingenttoent", {S("walker"), S("nobody"), V(0, -2, 0)});
    EXPECT_EQ(s.runtime.hangingLinks.size(), 2u);
}

TEST(EntityNatives, HeldFirearmsAndWorldItemAmmo) {
    EntityNativesLevel s;
    Game::Hunter& hunter = s.level.addHunter("walker", {1, 0, 2});
    const Game::EntityType* pistol = s.runtime.entityTypes.find("Pistol_(CT)");
    const Game::EntityType* brick = s.runtime.entityTypes.find("Brick_(CT)");
    ASSERT_NE(pistol, nullptr);
    ASSERT_NE(brick, nullptr);
    struct Case {
        const Game::EntityType* held;
        bool firearm;
    };
    for (const Case c : {Case{pistol, true}, Case{brick, false}, Case{nullptr, false}}) {
        s.runtime.heldItem = c.held;
        hunter.heldItemType = c.held;
        // The player is checked through the runtime's held item and the hunter through its own
        // held type; a pistol counts, while a brick and empty hands do not.
        EXPECT_EQ(s.call("isentityholdingammoweapon", {S("player")}).integer, c.firearm);
        EXPECT_EQ(s.call("isentityholdingammoweapon", {S("walker")}).integer, c.firearm);
    }
    // An object holds nothing.
    EXPECT_EQ(s.call("isentityholdingammoweapon", {S("crate01")}).integer, 0);

    const int32_t id = s.record("glock01").instanceId;
    ASSERT_TRUE(std::any_of(s.runtime.worldItems.begin(), s.runtime.worldItems.end(),
                            [id](const Game::WorldItem& item) { return item.instanceId == id; }));
    // The world item's rounds take the real cut toward zero, so 7.9 gives 7.
    s.call("setweaponammo", {S("glock01"), R(7.9)});
    for (const Game::WorldItem& item : s.runtime.worldItems) {
        if (item.instanceId == id) {
            EXPECT_EQ(item.rounds, 7);
        }
    }
}

} // namespace
