/*
 * Checks the door natives on the test level's hinged door01, sliding slide01 and trig_link.
 * DoorLevel loads those files once per level and wraps callNative, either capturing what it wrote
 * to stderr or reading the answer of a state or lock query. Door motion is advanced through
 * runtime doors.update, either with no bodies or with one pusher walked into a door's face. Each
 * case builds its own DoorLevel so that earlier state changes cannot leak into it.
 */
#include "Game/Runtime/level_runtime.h"
#include "Renderer/mesh.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Game::Doors;
using Game::Script::Value;
using Game::Script::ValueKind;
using TestSupport::TestLevel;

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// The test level with the world-object tests' door01 and the natives' slide01 and trig_link.
struct DoorLevel : TestLevel {
    // The instance and native files must be added before load() so the doors exist in the runtime.
    DoorLevel() {
        TestSupport::addObjectInstances(files);
        TestSupport::addNativeFiles(files);
        load();
    }
    Doors::Door& door(const char* name) { return *runtime->doors.find(name); }
    // Calls the native and returns what it wrote to std::cerr.
    std::string log(const std::string& native, std::vector<Value> args) {
        testing::internal::CaptureStderr();
        last = callNative(native, std::move(args));
        return testing::internal::GetCapturedStderr();
    }
    // getdoorstate gives 0 for open, 1 for between and 2 for shut, as the state tests show.
    int64_t state(const char* name) { return callNative("getdoorstate", {Value::fromString(name)}).integer; }
    // Also expects isentitylocked to answer with a Boolean, and counts any nonzero integer as
    // locked.
    bool locked(const char* name) {
        const Value answer = callNative("isentitylocked", {Value::fromString(name)});
        EXPECT_EQ(answer.kind, ValueKind::Boolean);
        return answer.integer != 0;
    }
    // Runs door updates with no pushing bodies, at 30 frames a second by default.
    void frames(int count, float dt = 1.0f / 30.0f) {
        for (int i = 0; i < count; ++i)
            runtime->doors.update(dt, {});
    }
    Value last;
};

Value name(const char* text) {
    return Value::fromString(text);
}

// A body walking at 2 m/s into the door's face 0.8 of the way out from the hinge, for a second.
float angleAfterAPush(DoorLevel& level, Doors::Door& door) {
    const float outward =
        std::fabs(door.boxMax.x) >= std::fabs(door.boxMin.x) ? door.boxMax.x : door.boxMin.x;
    const Math::Vector3 face = door.position + Math::Vector3{0.8f * outward, 1.0f, 0.0f};
    Doors::Pusher pusher{face + Math::Vector3{0.0f, 0.0f, -0.4f}, {0.0f, 0.0f, 2.0f}, 0.35f, 70.0f};
    testing::internal::CaptureStderr();
    for (int i = 0; i < 30; ++i) {
        level.runtime->doors.update(1.0f / 30.0f, {pusher});
        pusher.position.z += 2.0f / 30.0f;
    }
    testing::internal::GetCapturedStderr();
    return door.angle;
}

// lockentity finds the door in any case and writes nothing, while unlockentity writes one line and
// clears held, so the door can swing under a push.
TEST(DoorNatives, LockAndUnlockReleaseTheDoorForPushes) {
    {
        DoorLevel level;
        Doors::Door& door = level.door("door01");
        EXPECT_TRUE(door.held) << "a hinged door starts held";
        EXPECT_FALSE(level.locked("door01"));
        EXPECT_EQ(level.log("lockentity", {name("DOOR01")}), "");
        EXPECT_TRUE(level.locked("door01"));
        EXPECT_EQ(level.log("unlockentity", {name("door01")}), "[script] door door01 unlocked\n");
        EXPECT_FALSE(level.locked("door01"));
        EXPECT_FALSE(door.held);
        EXPECT_NE(angleAfterAPush(level, door), 0.0f) << "an unlocked door swings when pushed";
    }
    {
        DoorLevel level; // locked, the same push moves nothing
        level.log("lockentity", {name("door01")});
        // held is cleared by hand so that only the lock keeps the door still.
        level.door("door01").held = false;
        EXPECT_EQ(angleAfterAPush(level, level.door("door01")), 0.0f);
    }
    DoorLevel level;
    // Unknown names and entities that are no doors log nothing and read as unlocked.
    EXPECT_EQ(level.log("lockentity", {name("nobody")}), "");
    EXPECT_EQ(level.log("unlockentity", {name("nobody")}), "") << "no door, no line";
    EXPECT_FALSE(level.locked("nobody"));
    EXPECT_FALSE(level.locked("crate01")) << "an entity that is no door";
}

TEST(DoorNatives, StateOfASwingingDoorByItsLimitsOrItsOverride) {
    DoorLevel level;
    Doors::Door& door = level.door("door01");
    // Open limits are given in degrees and stored in radians.
    level.callNative("setdooropenanglein", {name("door01"), Value::fromInteger(90)});
    level.callNative("setdooropenangleout", {name("door01"), Value::fromReal(60.0)});
    EXPECT_FLOAT_EQ(door.openLimitIn, 90 * kDegree);
    EXPECT_FLOAT_EQ(door.openLimitOut, 60 * kDegree);
    struct Case {
        float angle;
        int64_t state;
    };
    // The smaller limit (60°) less 0.05 rad counts as open, either way.
    for (const Case c : {Case{1.0f, 0}, {-1.0f, 0}, {0.5f, 1}, {0.01f, 2}, {-0.019f, 2}}) {
        door.angle = c.angle;
        EXPECT_EQ(level.state("door01"), c.state) << c.angle;
    }
    // An override angle of 0.3 rad replaces the limits.
    level.callNative("setdooroverrideangle", {name("door01"), Value::fromReal(0.3 / kDegree)});
    EXPECT_NEAR(door.overrideAngle, 0.3f, 1e-6f);
    EXPECT_TRUE(door.hasOverride && door.driven);
    // With the override the open mark becomes 0.3 - 0.05 = 0.25, so 0.26 and 1.0 are open and 0.2
    // is between.
    for (const Case c : {Case{0.26f, 0}, {0.2f, 1}, {1.0f, 0}}) {
        door.angle = c.angle;
        EXPECT_EQ(level.state("door01"), c.state) << c.angle;
    }
    // A name with no door reads as shut.
    EXPECT_EQ(level.state("nobody"), 2);
}

TEST(DoorNatives, SettingTheStateOfASwingingDoor) {
    {
        DoorLevel level; // 0: open in the same call, meshes moved
        Doors::Door& door = level.door("door01");
        level.callNative("setdooropenanglein", {name("door01"), Value::fromInteger(80)});
        ASSERT_FALSE(door.meshes.empty());
        // State 0 opens the door fully to its inward limit within the call. It sets the angle and
        // lastAngle and rotates the meshes, whose first transform element is cos 80 degrees.
        level.callNative("setdoorstate", {name("door01"), Value::fromInteger(0)});
        EXPECT_FLOAT_EQ(door.angle, 80 * kDegree);
        EXPECT_FLOAT_EQ(door.lastAngle, 80 * kDegree);
        EXPECT_FALSE(door.held);
        EXPECT_TRUE(door.hasOverride && door.driven);
        EXPECT_FLOAT_EQ(door.overrideAngle, door.openLimitIn);
        EXPECT_NEAR(door.meshes[0]->transform.at(0, 0), std::cos(80 * kDegree), 1e-6f);
        EXPECT_EQ(level.state("door01"), 0);

        // 2 (and 3) release it: the spring swings it shut under the door updates.
        level.callNative("setdoorstate", {name("door01"), Value::fromReal(2.7)});
        EXPECT_FALSE(door.hasOverride || door.driven);
        EXPECT_TRUE(door.swinging);
        testing::internal::CaptureStderr();
        level.frames(300);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(door.angle, 0.0f);
        EXPECT_EQ(level.state("door01"), 2);
    }
    // Any other state drives the door open over later updates instead of snapping it there.
    for (const int64_t state : {1, 7, -4}) { // any other value drives it open
        DoorLevel level;
        Doors::Door& door = level.door("door01");
        level.callNative("setdoorstate", {name("door01"), Value::fromInteger(state)});
        EXPECT_EQ(door.angle, 0.0f) << state;
        EXPECT_TRUE(door.hasOverride && door.driven) << state;
        EXPECT_FALSE(door.held) << state;
        level.frames(10);
        EXPECT_GT(door.angle, 0.0f) << state << ": the drive swings the door";
    }
    {
        DoorLevel level; // 3 releases a driven door as 2 does
        Doors::Door& door = level.door("door01");
        level.callNative("setdoorstate", {name("door01"), Value::fromInteger(1)});
        level.callNative("setdoorstate", {name("door01"), Value::fromInteger(3)});
        EXPECT_FALSE(door.hasOverride || door.driven || door.held);
        EXPECT_TRUE(door.swinging);
    }
}

TEST(DoorNatives, SlidingDoors) {
    DoorLevel level;
    Doors::Door& slide = level.door("slide01");
    ASSERT_TRUE(slide.sliding);
    ASSERT_FALSE(slide.meshes.empty());
    // Ajar distance and speed are in metres and metres per second. State 0 snaps a sliding door
    // open at once and moves the mesh translation by the slide axis times 0.5.
    level.callNative("setslidedoorajardistance", {name("slide01"), Value::fromReal(0.5)});
    level.callNative("setslidedoorspeed", {name("slide01"), Value::fromInteger(2)});
    EXPECT_EQ(level.log("setdoorstate", {name("slide01"), Value::fromInteger(0)}),
              "[door] slide01 slides to 0.5 m\n");
    EXPECT_FLOAT_EQ(slide.slideOffset, 0.5f) << "open at once";
    EXPECT_FLOAT_EQ(slide.slideTarget, 0.5f);
    const Math::Vector3 moved = slide.slideAxis * 0.5f;
    EXPECT_FLOAT_EQ(slide.meshes[0]->transform.at(0, 3), moved.x);
    EXPECT_FLOAT_EQ(slide.meshes[0]->transform.at(2, 3), moved.z);
    EXPECT_EQ(level.state("slide01"), 0);

    // Closing: the door update slides it home at 2 m/s, 0.25 s for the half metre.
    EXPECT_EQ(level.log("setdoorstate", {name("slide01"), Value::fromInteger(4)}),
              "[door] slide01 slides to 0 m\n");
    // At 2 m/s, four 0.05 s frames cover 0.4 m of the 0.5 m, so the door is between. The fifth
    // frame brings it home.
    level.frames(4, 0.05f);
    EXPECT_EQ(level.state("slide01"), 1);
    level.frames(1, 0.05f);
    EXPECT_NEAR(slide.slideOffset, 0.0f, 1e-6f);
    EXPECT_EQ(level.state("slide01"), 2);

    // State 1 sets the target only.
    EXPECT_EQ(level.log("setdoorstate", {name("slide01"), Value::fromInteger(1)}),
              "[door] slide01 slides to 0.5 m\n");
    EXPECT_NEAR(slide.slideOffset, 0.0f, 1e-6f);
    level.frames(1, 0.05f);
    EXPECT_EQ(level.state("slide01"), 1);

    // The floors of the ajar distance and the speed; a swinging door keeps its own.
    level.callNative("setslidedoorspeed", {name("slide01"), Value::fromInteger(0)});
    EXPECT_FLOAT_EQ(slide.slideSpeed, 0.01f);
    level.callNative("setslidedoorajardistance", {name("slide01"), Value::fromInteger(-1)});
    EXPECT_EQ(slide.ajarDistance, 0.0f);
    Doors::Door& hinged = level.door("door01");
    level.callNative("setslidedoorajardistance", {name("door01"), Value::fromReal(0.5)});
    level.callNative("setslidedoorspeed", {name("door01"), Value::fromReal(3.0)});
    EXPECT_EQ(hinged.ajarDistance, 2.0f);
    EXPECT_EQ(hinged.slideSpeed, 1.0f);
}

// NaN, infinities and 1e300, which is beyond the float range, are all ignored by the angle,
// override, ajar and speed natives. A drive after that still leaves the angle finite.
TEST(DoorNatives, NumbersThatAreNotFiniteChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf, -inf, 1e300}) {
        DoorLevel level;
        Doors::Door& door = level.door("door01");
        Doors::Door& slide = level.door("slide01");
        const Doors::Door hingedBefore = door;
        const Doors::Door slideBefore = slide;
        for (const char* native : {"setdooropenanglein", "setdooropenangleout", "setdooroverrideangle"})
            level.callNative(native, {name("door01"), Value::fromReal(bad)});
        for (const char* native : {"setslidedoorajardistance", "setslidedoorspeed"})
            level.callNative(native, {name("slide01"), Value::fromReal(bad)});
        EXPECT_EQ(door.openLimitIn, hingedBefore.openLimitIn) << bad;
        EXPECT_EQ(door.openLimitOut, hingedBefore.openLimitOut) << bad;
        EXPECT_FALSE(door.hasOverride || door.driven) << bad;
        EXPECT_EQ(slide.ajarDistance, slideBefore.ajarDistance) << bad;
        EXPECT_EQ(slide.slideSpeed, slideBefore.slideSpeed) << bad;
        level.callNative("setdoorstate", {name("door01"), Value::fromInteger(1)});
        level.frames(30);
        EXPECT_TRUE(std::isfinite(door.angle)) << bad;
    }
}

// graphmodifyconnections closes the graph links near an entity for a truncated 0 and opens them
// for any other number. It returns 1 when links were found, logs the count and the total closed,
// and says nothing for an unknown name.
TEST(DoorNatives, GraphLinksNearADoorOrAnEntity) {
    DoorLevel level;
    ASSERT_EQ(level.runtime->graph.closedLinkCount(), 0);
    // trig_link lies 1 m beside the link d0 - l0, which both its nodes list.
    EXPECT_EQ(level.log("graphmodifyconnections", {name("Trig_Link"), Value::fromInteger(0)}),
              "[script] graph links closed: 2 near trig_link (2 closed)\n");
    EXPECT_EQ(level.last.integer, 1);
    EXPECT_EQ(level.log("graphmodifyconnections", {name("trig_link"), Value::fromInteger(1)}),
              "[script] graph links opened: 2 near trig_link (0 closed)\n");
    EXPECT_EQ(level.log("graphmodifyconnections", {name("trig_link"), Value::fromReal(0.9)}),
              "[script] graph links closed: 2 near trig_link (2 closed)\n")
        << "0.9 reads as 0";
    // door01 stands far from every link: a line, but false.
    EXPECT_EQ(level.log("graphmodifyconnections", {name("door01"), Value::fromInteger(1)}),
              "[script] graph links opened: 0 near door01 (2 closed)\n");
    // When no link lies near the entity, the native still logs a line but answers Boolean false.
    EXPECT_EQ(level.last.kind, ValueKind::Boolean);
    EXPECT_EQ(level.last.integer, 0);
    EXPECT_EQ(level.log("graphmodifyconnections", {name("Nobody"), Value::fromInteger(1)}), "");
    EXPECT_EQ(level.last.integer, 0);
    EXPECT_EQ(level.runtime->graph.closedLinkCount(), 2);
}

} // namespace
