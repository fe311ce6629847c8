/*
 * Tests Doors, a list of Door records. Each has a box in door-local space, a hinge angle or a
 * slide offset, and mesh pointers whose transforms are rewritten from its pose. update advances
 * every door by dt against the pushing bodies and appends Event codes to events, which the caller
 * drains. pushOut moves a sphere out of the door boxes. build makes doors from a LevelWorld's
 * movable props, and refreshReach prepares a cheap reach test that must not change any result.
 * Pushes and builds print lines to stderr, which tests capture to compare or to keep the output
 * quiet.
 */
#include "Game/Objects/doors.h"

#include "Game/World/level_world.h"
#include "Renderer/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

using Game::Doors;
using Math::Vector3;

// One door of 1 m width (x 0..1 from the hinge), 2 m height and 0.1 m thickness at the origin, with
// one mesh, released.
struct OneDoor {
    Doors doors;
    Renderer::Mesh mesh;

    // Sets held to false so that pushes can move the door; build marks hinged doors as held.
    explicit OneDoor(bool sliding = false, Vector3 boxMin = {0, 0, -0.05f}, Vector3 boxMax = {1, 2, 0.05f}) {
        Doors::Door& door = doors.doors.emplace_back();
        door.name = "door01";
        door.boxMin = boxMin;
        door.boxMax = boxMax;
        door.meshes = {&mesh};
        door.sliding = sliding;
        door.held = false;
    }
    Doors::Door& door() { return doors.doors[0]; }
    // Drains the events so that each check sees only what the latest update added.
    std::vector<int16_t> takeCodes() {
        std::vector<int16_t> codes;
        for (const Doors::Event& e : doors.events)
            codes.push_back(e.code);
        doors.events.clear();
        return codes;
    }
};

// A body of the player's size walking into the door's face from +z at 1 m/s.
Doors::Pusher walker(float z) {
    // The centre is 0.7 across the 1 m door at mid height, moving toward -z; 0.5 is the radius.
    return {{0.7f, 1.0f, z}, {0, 0, -1.0f}, 0.5f, 65.0f};
}

TEST(Doors, AReleasedDoorIsPushedOpenAndSwingsShut) {
    OneDoor d;
    testing::internal::CaptureStderr();
    std::vector<int16_t> codes;
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 10; ++frame) {
        // The walker starts 0.6 in front and comes dt nearer each frame. The push is reported
        // once, with the angle the door had before it moved.
        d.doors.update(dt, {walker(0.6f - dt * static_cast<float>(frame))});
        for (int16_t c : d.takeCodes())
            codes.push_back(c);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "doors: door01 pushed at 0 deg\n");
    EXPECT_EQ(codes, std::vector<int16_t>{Doors::kPushed});
    // Pushed from +z, the door swings to a positive angle and its mesh leaves the identity pose.
    EXPECT_GT(d.door().angle, 0.0f);
    EXPECT_TRUE(d.door().swinging);
    EXPECT_NE(d.mesh.transform, Math::Matrix4::identity());

    // Left alone, the spring brings it back and it latches at exactly 0.
    int frames = 0;
    // The cap of 2000 frames ends the loop if the door never latches.
    while (codes.back() != Doors::kShut && frames++ < 2000) {
        d.doors.update(dt, {});
        for (int16_t c : d.takeCodes())
            codes.push_back(c);
    }
    EXPECT_EQ(codes, (std::vector<int16_t>{Doors::kPushed, Doors::kShut}));
    EXPECT_EQ(d.door().angle, 0.0f);
    EXPECT_EQ(d.door().angularVelocity, 0.0f);
    EXPECT_FALSE(d.door().swinging);
    EXPECT_EQ(d.mesh.transform, Math::Matrix4::identity());
}

TEST(Doors, TheOpenLimitBangsOnceUntilTheDoorIsBackBy0_3) {
    OneDoor d;
    Doors::Door& door = d.door();
    const float limit = door.openLimitIn;
    // Starts 0.05 short of the limit at 10 rad/s, so a 0.01 step would pass the limit.
    door.angle = door.lastAngle = limit - 0.05f;
    door.angularVelocity = 10.0f;
    d.doors.update(0.01f, {});
    ASSERT_EQ(d.doors.events.size(), 1u);
    EXPECT_EQ(d.doors.events[0].code, Doors::kBanged);
    // The event value is the swing energy at the speed before impact, not after.
    EXPECT_FLOAT_EQ(d.doors.events[0].value, Doors::swingEnergy(Doors::inertia(door), 10.0f));
    EXPECT_EQ(door.angle, limit);
    // The door is clamped onto the limit and bounces back with a fifth of its speed: 10 becomes
    // -2.
    EXPECT_FLOAT_EQ(door.angularVelocity, -2.0f);
    d.takeCodes();

    struct Step {
        float angularVelocity;
        bool bangs;
    } steps[] = {
        {-2.0f, false},                   // away by 0.02
        {10.0f, false},                   // back into the limit, not re-armed
        {-25.0f, false}, {-10.0f, false}, // 0.35 back from the limit: re-armed
        {50.0f, true},
    };
    // Over 0.01 s steps, the door moves 0.02 away and then 0.1 back into the limit without
    // banging. It must first be 0.25 + 0.1 = 0.35 back, past 0.3, before 0.5 forward bangs again.
    for (const Step& step : steps) {
        door.angularVelocity = step.angularVelocity;
        d.doors.update(0.01f, {});
        EXPECT_EQ(d.takeCodes(), step.bangs ? std::vector<int16_t>{Doors::kBanged} : std::vector<int16_t>{})
            << step.angularVelocity;
    }
}

TEST(Doors, HeldLockedAndDriven) {
    struct Case {
        const char* what;
        bool held, locked, driven;
        bool moves;
    } cases[] = {
        {"held", true, false, false, false},
        {"locked", false, true, false, false},
        {"held, with an override", true, false, true, true},
        {"locked, with an override", false, true, true, true},
        {"released, with an override", false, false, true, true},
    };
    for (const Case& c : cases) {
        OneDoor d;
        Doors::Door& door = d.door();
        door.held = c.held;
        door.locked = c.locked;
        // An override both sets the target and starts the drive.
        door.hasOverride = door.driven = c.driven;
        door.overrideAngle = 1.0f;
        // Stops as soon as the drive ends; the cap of 600 frames covers doors that never move.
        for (int frame = 0; frame < 600 && door.driven == c.driven; ++frame)
            d.doors.update(1.0f / 60.0f, {walker(0.6f)});
        if (!c.moves) {
            EXPECT_EQ(door.angle, 0.0f) << c.what;
            EXPECT_EQ(door.angularVelocity, 0.0f) << c.what;
            continue;
        }
        // The drive stops once the angle has reached the override.
        EXPECT_GE(door.angle, 1.0f) << c.what;
        EXPECT_FALSE(door.driven) << c.what;
        EXPECT_EQ(door.angularVelocity, 0.0f) << c.what;
    }
}

TEST(Doors, ASlidingDoorStartsAndArrives) {
    OneDoor d(true, {-0.9f, 0, -0.05f}, {0.1f, 2, 0.05f});
    Doors::Door& door = d.door();
    // The box spans x -0.9..0.1, and the target is a slide of 2 m.
    door.slideTarget = 2.0f;
    std::vector<std::vector<int16_t>> perFrame;
    for (int frame = 0; frame < 9; ++frame) {
        d.doors.update(0.25f, {});
        perFrame.push_back(d.takeCodes());
    }
    EXPECT_EQ(perFrame[0], std::vector<int16_t>{Doors::kSlideStarted});
    for (int frame = 1; frame < 7; ++frame)
        EXPECT_TRUE(perFrame[frame].empty()) << frame;
    // The eighth 0.25 s frame ends at 2 s: the door arrives and two stopped events come out in
    // that one frame.
    EXPECT_EQ(perFrame[7], (std::vector<int16_t>{Doors::kSlideStopped, Doors::kSlideStopped})); // at 2 s
    EXPECT_TRUE(perFrame[8].empty());
    EXPECT_EQ(door.slideOffset, 2.0f);
    EXPECT_FALSE(door.moving);
    // The mesh is moved by the full offset, 2 along x.
    EXPECT_EQ(d.mesh.transform, Math::Matrix4::translation({2, 0, 0}));
}

TEST(Doors, PushOutSeesTheSlidPoseAndSkipsSpheresAboveOrBelow) {
    OneDoor d(true, {-0.9f, 0, -0.05f}, {0.1f, 2, 0.05f});
    d.door().slideOffset = 1.0f; // the box now spans x 0.1..1.1
    struct Case {
        const char* what;
        Vector3 centre;
        bool pushed;
        Vector3 after;
    } cases[] = {
        {"in front of the slid door", {0.5f, 1, 0.3f}, true, {0.5f, 1, 0.55f}},
        {"where the door stood shut", {-0.5f, 1, 0.3f}, false, {-0.5f, 1, 0.3f}},
        {"a radius above", {0.5f, 2.5f, 0.3f}, false, {0.5f, 2.5f, 0.3f}},
        {"just under a radius above", {0.5f, 2.49f, 0.3f}, true, {0.5f, 2.49f, 0.55f}},
        {"a radius below", {0.5f, -0.5f, 0.3f}, false, {0.5f, -0.5f, 0.3f}},
        {"inside the box seen from above", {0.5f, 1, 0.0f}, false, {0.5f, 1, 0.0f}},
    };
    for (const Case& c : cases) {
        Vector3 centre = c.centre;
        Vector3 velocity{0.3f, 0, -1};
        // The sphere of radius 0.5 is pushed out of the slid box, from z 0.3 to 0.05 + 0.5 = 0.55.
        // Spheres whose centre is a full radius above or below the box are skipped, as are centres
        // inside the box, and the old shut position counts for nothing.
        EXPECT_EQ(d.doors.pushOut(centre, 0.5f, velocity), c.pushed) << c.what;
        EXPECT_NEAR(centre.x, c.after.x, 1e-5f) << c.what;
        EXPECT_NEAR(centre.y, c.after.y, 1e-5f) << c.what;
        EXPECT_NEAR(centre.z, c.after.z, 1e-5f) << c.what;
        // Only the velocity toward the door is cleared; the sideways x part is kept.
        EXPECT_EQ(velocity.z, c.pushed ? 0.0f : -1.0f) << c.what; // the part into the door is gone
        EXPECT_EQ(velocity.x, 0.3f) << c.what;
    }
    d.door().removed = true;
    Vector3 centre{0.5f, 1, 0.3f}, velocity;
    // Removed doors take no part in pushOut.
    EXPECT_FALSE(d.doors.pushOut(centre, 0.5f, velocity));
}

TEST(Doors, ContactPointFollowsTheSwing) {
    OneDoor d;
    d.door().angle = static_cast<float>(M_PI / 2); // the door's far edge turns from +x to -z
    // At a quarter turn the door covers z 0..-1 and x -0.05..0.05, so a point at z -3 meets it at
    // its far edge (0.05, -1).
    const Vector3 c = Doors::contactPoint(d.door(), {0.5f, 1, -3});
    EXPECT_NEAR(c.x, 0.05f, 1e-5f);
    EXPECT_NEAR(c.z, -1.0f, 1e-5f);
    Doors::updatePose(d.door());
    const Vector3 edge = d.mesh.transform.transformPoint({1, 0, 0});
    EXPECT_NEAR(edge.x, 0.0f, 1e-5f);
    EXPECT_NEAR(edge.z, -1.0f, 1e-5f);
}

// A level world with door props built the way the prop placement builds them.
struct DoorLevel {
    Game::LevelWorld world;
    std::vector<std::unique_ptr<Renderer::Mesh>> meshes;

    DoorLevel() {
        world.scale = 1.0f;
        // Each prop keeps a pointer to its instance, and reserving 8 keeps those pointers valid
        // across later emplace_back calls.
        world.instances.reserve(8);
    }
    void add(const std::string& name, std::array<float, 3> raw, std::array<float, 4> rotation, Vector3 lo,
             Vector3 hi, bool slides, bool withMesh = true) {
        Assets::InstRecord& instance = world.instances.emplace_back();
        instance.name = name;
        instance.typeName = "Door_Type";
        // A hinged door's prop has class Door_Inst and a sliding one's Base_Inst; both use the
        // same type.
        instance.className = slides ? "Base_Inst" : "Door_Inst";
        instance.position = raw;
        instance.rotation = rotation;
        Game::LevelWorld::MovableProp& prop = world.movableProps.emplace_back();
        prop.instance = &instance;
        prop.boundsMin = lo;
        prop.boundsMax = hi;
        prop.slides = slides;
        if (withMesh) {
            meshes.push_back(std::make_unique<Renderer::Mesh>());
            prop.meshes = {meshes.back().get()};
        }
    }
};

TEST(Doors, BuildFromTheLevelsDoorProps) {
    const float h = std::sqrt(0.5f);
    DoorLevel level;
    level.add("Door01", {1, -5, 0}, {0, 0, 0, 0}, {0, 0, -0.05f}, {1.5f, 2, 0.05f}, false);
    level.add("NoMesh", {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1}, false, false);
    level.add("Slide01", {0, -1, 0}, {0, 0, h, h}, {-0.9f, 0, 0}, {0.1f, 2, 0.1f}, true);
    level.add("Slide02", {0, -1, 0}, {0, 0, h, h}, {-0.1f, 0, 0}, {0.9f, 2, 0.1f}, true);

    Doors doors;
    testing::internal::CaptureStderr();
    doors.build(level.world);
    // Names come out in lower case, and a raw position (x, y, z) is placed at (x, z, -y): (1, -5,
    // 0) becomes (1, 0, 5). The width is the box's x span (1.5). The prop without a mesh is not
    // counted.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "doors: 3 door01 at (1, 0, 5) 1.5 m wide; slide01 at (0, 0, 1) 1 m wide; slide02 at (0, 0, 1) "
              "1 m wide;\n");
    ASSERT_EQ(doors.doors.size(), 3u);
    const Doors::Door& hinged = doors.doors[0];
    EXPECT_EQ(hinged.localAxes, Math::Matrix4::identity()); // a zero quaternion
    EXPECT_TRUE(hinged.held);
    // The type name is lowered as well.
    EXPECT_EQ(hinged.typeName, "door_type");

    // The x axis of the turned model, and each sliding door goes toward its shorter side.
    const Vector3 ax = Game::instanceRotation(0, 0, h, h).transformDirection({1, 0, 0});
    EXPECT_GT(std::fabs(ax.z), 0.99f);
    const Doors::Door& plus = doors.doors[1];
    const Doors::Door& minus = doors.doors[2];
    EXPECT_FALSE(plus.held);
    // Slide01's box reaches only 0.1 on +x, so it slides along +x. Slide02 reaches only 0.1 on -x,
    // so it slides the other way.
    for (int i = 0; i < 3; ++i) {
        const float axis[] = {ax.x, ax.y, ax.z};
        const float got[] = {plus.slideAxis.x, plus.slideAxis.y, plus.slideAxis.z};
        const float back[] = {minus.slideAxis.x, minus.slideAxis.y, minus.slideAxis.z};
        EXPECT_NEAR(got[i], axis[i], 1e-6f);
        EXPECT_NEAR(back[i], -axis[i], 1e-6f);
    }
    // The centre of the box at rest, turned with the door.
    const Vector3 c = Doors::centre(plus);
    // The box spans (-0.9..0.1, 0..2, 0..0.1), so its centre is (-0.4, 1, 0.05), turned with the
    // door and added to the position.
    const Vector3 expected =
        Vector3{0, 0, 1} + Game::instanceRotation(0, 0, h, h).transformDirection({-0.4f, 1, 0.05f});
    EXPECT_NEAR(c.x, expected.x, 1e-5f);
    EXPECT_NEAR(c.z, expected.z, 1e-5f);

    // find ignores case, and the mesh-less prop was never made a door.
    EXPECT_EQ(doors.find("SLIDE02"), &doors.doors[2]);
    EXPECT_EQ(doors.find("nomesh"), nullptr);

    Game::LevelWorld empty;
    testing::internal::CaptureStderr();
    // Building again replaces the doors, even with an empty world.
    doors.build(empty);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "doors: 0\n");
    EXPECT_TRUE(doors.doors.empty());
}

} // namespace

namespace {

// The cheap reach test only passes by doors that could not have pushed: the same spheres come out
// the same with and without it, for hinged doors at any angle and slid doors.
TEST(Doors, ReachTestChangesNoPush) {
    // A fixed seed makes the random doors and spheres the same on every run.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> any(-3, 3), angle(-2.4f, 2.4f);
    Doors exact;
    Renderer::Mesh mesh;
    for (int i = 0; i < 8; ++i) {
        Doors::Door& door = exact.doors.emplace_back();
        door.position = {any(rng), 0, any(rng)};
        // A small tilt about x, so that the boxes are not upright.
        door.localAxes = Math::Matrix4::rotationY(angle(rng)) * Math::Matrix4::rotationX(0.3f * angle(rng));
        door.boxMin = {-0.2f, 0, -0.05f};
        door.boxMax = {1.2f, 2.2f, 0.05f};
        // Every third door slides, at a random offset; the others hinge at a random angle.
        door.sliding = i % 3 == 0;
        door.slideAxis = {1, 0, 0};
        door.slideOffset = door.sliding ? any(rng) : 0.0f;
        door.angle = door.sliding ? 0.0f : angle(rng);
        door.meshes = {&mesh};
        door.held = false;
    }
    // The copy is taken before refreshReach, so only cheap carries the reach data.
    Doors cheap = exact;
    testing::internal::CaptureStderr();
    cheap.refreshReach();
    for (int i = 0; i < 4000; ++i) {
        const Vector3 start{2 * any(rng), 1 + any(rng) / 3, 2 * any(rng)};
        const Vector3 moving{any(rng), 0, any(rng)};
        Vector3 a = start, b = start, va = moving, vb = moving;
        // Both results must match exactly, not just closely, for the same sphere, and then the
        // door angles must match too.
        ASSERT_EQ(exact.pushOut(a, 0.5f, va), cheap.pushOut(b, 0.5f, vb));
        ASSERT_EQ(a, b);
        ASSERT_EQ(va, vb);
        const std::vector<Doors::Pusher> pushers{{start, moving, 0.5f, 80.0f}};
        exact.update(1.0f / 60.0f, pushers);
        cheap.update(1.0f / 60.0f, pushers);
        for (size_t d = 0; d < exact.doors.size(); ++d)
            ASSERT_EQ(exact.doors[d].angle, cheap.doors[d].angle);
    }
    // Text on stderr shows that pushes took place, so the comparison covered doors that really
    // moved.
    EXPECT_NE(testing::internal::GetCapturedStderr(), ""); // some pushes happened
}

} // namespace
