/*
 * Tests hit detection against a character and the aiming helpers around it. The subjects are zone
 * names, a cylinder test that picks zones by height, capsule volumes built from bone positions and
 * ray tests against them, view cones, aim heights, lock-on ranges, random spread and recoil. Every
 * hit test here passes a zero position and yaw, so volumes and rays are already in world space.
 * One random test checks the capsule search against TestSupport::capsuleEntry computed in double
 * precision.
 */
#include "Game/Objects/hit_zones.h"
#include "Game/Tables/type_data.h"
#include "tests/support/capsule_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Math::Vector3;

TEST(HitZones, BodyPartNames) {
    // Zones 0 to 4 have names, and zone 5 and negative zones fall back to "none".
    const char* names[] = {"none", "head", "torso", "arm", "leg", "none"};
    for (int zone = 0; zone <= 5; ++zone)
        EXPECT_STREQ(Game::bodyPartName(zone), names[zone]);
    EXPECT_STREQ(Game::bodyPartName(-1), "none");
}

// Feet at the origin, facing -Z; rays come from 5 m in front unless a row says otherwise.
TEST(HitZones, CylinderZonesByHeightAndSide) {
    struct Case {
        Vector3 origin;
        Vector3 direction;
        float maxDistance;
        int zone;
        float distance;
        bool left;
        bool fromFront;
    };
    const Case cases[] = {
        {{0, 1.0f, -5}, {0, 0, 1}, 20, Game::HitZoneTorso, 4.7f, false, true},
        {{0, 0.5f, -5}, {0, 0, 1}, 20, Game::HitZoneLeg, 4.7f, false, true},
        {{0, 1.7f, -5}, {0, 0, 1}, 20, Game::HitZoneHead, 4.85f, false, true},
        {{0.25f, 1.2f, -5},
         {0, 0, 1},
         20,
         Game::HitZoneArm,
         4.7f + 0.3f - std::sqrt(0.09f - 0.0625f),
         false,
         true},
        {{-0.25f, 1.2f, 5},
         {0, 0, -1},
         20,
         Game::HitZoneArm,
         4.7f + 0.3f - std::sqrt(0.09f - 0.0625f),
         true,
         false},
        {{0, 1.0f, -5}, {0, 0, 1}, 4.6f, Game::HitZoneNone, 0, false, true},   // beyond the maximum
        {{0, 2.0f, -5}, {0, 0, 1}, 20, Game::HitZoneNone, 0, false, true},     // over the head
        {{0, 5.0f, 0}, {0, -1, 0}, 20, Game::HitZoneHead, 3.15f, false, true}, // straight down: head first
        {{0, 1.0f, 0}, {1, 0, 0}, 20, Game::HitZoneTorso, 0, false, true},     // inside the body
    };
    for (const Case& c : cases) {
        // A ray that starts inside the body returns distance 0 with the zone it starts in.
        const Game::HitResult hit = Game::cylinderHitTest({}, 0.0f, c.origin, c.direction, c.maxDistance);
        EXPECT_EQ(hit.zone, c.zone) << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        if (c.zone == Game::HitZoneNone)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.origin.y;
        EXPECT_EQ(hit.left, c.left) << c.origin.x;
        EXPECT_EQ(hit.fromFront, c.fromFront) << c.origin.z;
    }
}

// A standing skeleton with every bone of the table, feet at the origin, arms spread sideways.
std::unordered_map<int16_t, Vector3> uprightBones() {
    // Bone positions keyed by bone id; removing 1078 or 1001 makes buildHitVolumes return no
    // volumes, as the next test shows.
    return {{1045, {0, 1.0f, 0}},        {1096, {0, 1.25f, 0}},      {1040, {0, 1.5f, 0}},
            {1001, {0, 1.65f, 0}},       {1039, {-0.2f, 1.45f, 0}},  {1093, {0.2f, 1.45f, 0}},
            {1020, {-0.45f, 1.2f, 0}},   {1074, {0.45f, 1.2f, 0}},   {1021, {-0.6f, 1.0f, 0}},
            {1075, {0.6f, 1.0f, 0}},     {1006, {-0.65f, 0.9f, 0}},  {1060, {0.65f, 0.9f, 0}},
            {1023, {-0.1f, 0.95f, 0}},   {1077, {0.1f, 0.95f, 0}},   {1002, {-0.12f, 0.5f, 0}},
            {1056, {0.12f, 0.5f, 0}},    {1019, {-0.12f, 0.08f, 0}}, {1073, {0.12f, 0.08f, 0}},
            {1024, {-0.12f, 0, -0.15f}}, {1078, {0.12f, 0, -0.15f}}};
}

// The set builds 17 volumes, and the last is the head, from bone 1040 at 1.5 past bone 1001 at
// 1.65. Its far end b is pushed a further 0.15, the length of that segment, to reach 1.8, and its
// radius is 0.12. Once the two bones coincide the segment has no length, and b stays at 1.5.
TEST(HitZones, VolumesNeedEveryBoneAndExtendTheHead) {
    auto bones = uprightBones();
    const auto volumes = Game::buildHitVolumes(bones);
    ASSERT_EQ(volumes.size(), 17u);
    EXPECT_EQ(volumes.back().zone, Game::HitZoneHead);
    EXPECT_NEAR(volumes.back().b.y, 1.8f, 1e-6f);
    EXPECT_FLOAT_EQ(volumes.back().radius, 0.12f);
    EXPECT_TRUE(volumes[2].left);
    EXPECT_FALSE(volumes[3].left);

    bones[1001] = bones[1040]; // coinciding: no extension
    EXPECT_NEAR(Game::buildHitVolumes(bones).back().b.y, 1.5f, 1e-6f);
    bones.erase(1078);
    EXPECT_TRUE(Game::buildHitVolumes(bones).empty());
    bones = uprightBones();
    bones.erase(1001);
    EXPECT_TRUE(Game::buildHitVolumes(bones).empty());
}

// The chest ray enters the torso capsule of radius 0.15 at z = −0.15, 4.85 m from the origin. The
// head ray from behind enters at z = 0.12, matching the head radius, 4.88 m out. A ray that starts
// inside a capsule reports distance 0.
TEST(HitZones, CapsulesPickTheNearestAndOriginInsideIsZero) {
    const auto volumes = Game::buildHitVolumes(uprightBones());
    // Through the chest from the front: the torso capsule (radius 0.15 about the 1096-1040 bone).
    Game::HitResult hit = Game::shotHitTest(volumes, {}, 0.0f, {0, 1.4f, -5}, {0, 0, 1}, 50);
    EXPECT_EQ(hit.zone, Game::HitZoneTorso);
    EXPECT_NEAR(hit.distance, 4.85f, 1e-4f);
    EXPECT_NEAR(hit.point.z, -0.15f, 1e-4f);
    EXPECT_TRUE(hit.fromFront);
    // Through the head from behind.
    hit = Game::shotHitTest(volumes, {}, 0.0f, {0, 1.75f, 5}, {0, 0, -1}, 50);
    EXPECT_EQ(hit.zone, Game::HitZoneHead);
    EXPECT_NEAR(hit.distance, 4.88f, 1e-4f);
    EXPECT_FALSE(hit.fromFront);
    // Starting inside the chest.
    hit = Game::shotHitTest(volumes, {}, 0.0f, {0, 1.3f, 0.05f}, {1, 0, 0}, 50);
    EXPECT_EQ(hit.zone, Game::HitZoneTorso);
    EXPECT_EQ(hit.distance, 0.0f);
    // Short of the body, and past it.
    EXPECT_EQ(Game::shotHitTest(volumes, {}, 0.0f, {0, 1.4f, -5}, {0, 0, 1}, 4.8f).zone, 0);
    EXPECT_EQ(Game::shotHitTest(volumes, {}, 0.0f, {0, 3.0f, -5}, {0, 0, 1}, 50).zone, 0);
}

// Random capsules, with radii between 0.05 and 0.3, are shot from a sphere 6 m around the origin.
// Each ray aims near the bone's midpoint with up to 0.4 of jitter, so roughly a third to nine
// tenths of the rays hit. The float search must find the same entry as the double-precision
// reference to within 1e-4, or miss wherever the reference is negative.
TEST(HitZones, CapsuleSearchAgreesWithTheClosedForm) {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
        Game::HitVolume v;
        v.a = {unit(rng), unit(rng) + 1.0f, unit(rng)};
        v.b = v.a + Vector3{unit(rng), unit(rng), unit(rng)} * 0.6f;
        v.radius = 0.05f + 0.25f * (unit(rng) + 1.0f) * 0.5f;
        v.zone = Game::HitZoneArm;
        const Vector3 origin = Math::normalize(Vector3{unit(rng), unit(rng), unit(rng)}) * 6.0f;
        const Vector3 aim = (v.a + v.b) * 0.5f + Vector3{unit(rng), unit(rng), unit(rng)} * 0.4f;
        const Vector3 direction = Math::normalize(aim - origin);
        const double expected = TestSupport::capsuleEntry<double>(v.a, v.b, v.radius, origin, direction);
        const Game::HitResult hit = Game::shotHitTest({v}, {}, 0.0f, origin, direction, 20.0f);
        if (expected < 0) {
            EXPECT_EQ(hit.zone, 0) << i;
            continue;
        }
        ++hits;
        ASSERT_EQ(hit.zone, Game::HitZoneArm) << i << " expected " << expected;
        EXPECT_NEAR(hit.distance, expected, 1e-4) << i;
    }
    EXPECT_GT(hits, 300); // the rays are aimed so that both outcomes are well represented
    EXPECT_LT(hits, 900);
}

// Rays that make the closest approach a special case: parallel to the bone, a bone of no length, a
// capsule behind the origin or beyond the reach.
TEST(HitZones, CapsuleEntryInSpecialPositions) {
    struct Case {
        const char* what;
        Vector3 a, b;
        Vector3 origin, direction;
        float reach;
        float entry; // negative: no hit
    } cases[] = {
        {"along the bone into its end", {0, 1, 0}, {0, 2, 0}, {0, -3, 0}, {0, 1, 0}, 20, 3.8f},
        {"parallel, within the radius",
         {0, 1, 0},
         {0, 2, 0},
         {0.1f, -3, 0},
         {0, 1, 0},
         20,
         4.0f - std::sqrt(0.04f - 0.01f)},
        {"parallel, beside it", {0, 1, 0}, {0, 2, 0}, {0.3f, -3, 0}, {0, 1, 0}, 20, -1},
        {"a bone of no length", {0, 1, 0}, {0, 1, 0}, {0, 1, -5}, {0, 0, 1}, 20, 4.8f},
        {"behind the origin", {0, 1, 0}, {0, 2, 0}, {0, 1.5f, 5}, {0, 0, 1}, 20, -1},
        {"beyond the reach", {0, 1, 0}, {0, 2, 0}, {0, 1.5f, -5}, {0, 0, 1}, 4.7f, -1},
        {"just within the reach", {0, 1, 0}, {0, 2, 0}, {0, 1.5f, -5}, {0, 0, 1}, 4.81f, 4.8f},
        {"across the far end sphere",
         {0, 1, 0},
         {0, 2, 0},
         {-5, 2.1f, 0},
         {1, 0, 0},
         20,
         5.0f - std::sqrt(0.04f - 0.01f)},
    };
    for (const Case& c : cases) {
        Game::HitVolume v;
        v.a = c.a;
        v.b = c.b;
        v.radius = 0.2f;
        v.zone = Game::HitZoneLeg;
        const Game::HitResult hit = Game::shotHitTest({v}, {}, 0.0f, c.origin, c.direction, c.reach);
        if (c.entry < 0) {
            EXPECT_EQ(hit.zone, 0) << c.what;
            continue;
        }
        EXPECT_EQ(hit.zone, Game::HitZoneLeg) << c.what;
        EXPECT_NEAR(hit.distance, c.entry, 1e-5f) << c.what;
    }
}

TEST(HitZones, ViewConeAndAimOrigin) {
    const Game::ViewCone cone{90, 60, 10};
    EXPECT_TRUE(Game::inViewCone(cone, {}, 0, 0, {0, 0, -5}));
    EXPECT_FALSE(Game::inViewCone(cone, {}, 0, 0, {0, 0, 5}));     // behind
    EXPECT_FALSE(Game::inViewCone(cone, {}, 0, 0, {0, 0, -11}));   // out of range
    EXPECT_TRUE(Game::inViewCone(cone, {}, 0, 0, {-4.9f, 0, -5})); // 44 degrees left
    EXPECT_FALSE(Game::inViewCone(cone, {}, 0, 0, {-5.2f, 0, -5}));
    EXPECT_FALSE(Game::inViewCone(cone, {}, 0, 0, {0, 4, -5})); // 38.7 degrees up
    EXPECT_TRUE(Game::inViewCone(cone, {}, 0, 0.5f, {0, 4, -5}));
    EXPECT_TRUE(Game::inViewCone(cone, {}, 3.0f, 0, {0, 0, 5})); // facing +Z (yaw pi) wraps
    // Straight above the origin and in range: any angles.
    EXPECT_TRUE(Game::inViewCone({1, 1, 10}, {}, 2.0f, -1.0f, {0.0005f, 5, 0}));

    // aimOrigin raises the given y by 1.675 when its flag is set and by 1.2 when it is not: 2 +
    // 1.675 = 3.675 and 2 + 1.2 = 3.2.
    EXPECT_FLOAT_EQ(Game::aimOrigin({1, 2, 3}, true).y, 3.675f);
    EXPECT_FLOAT_EQ(Game::aimOrigin({1, 2, 3}, false).y, 3.2f);
    Game::Firearm firearm;
    // With the flag off, withinRange checks against the first range, and with it on, against the
    // second. The bound itself is excluded: 4.9 passes against 5, 6 fails, and 8 fails against 8.
    firearm.lockonTargetRanges = {5, 8};
    EXPECT_TRUE(Game::Firearm::withinRange(firearm, 4.9f, false));
    EXPECT_FALSE(Game::Firearm::withinRange(firearm, 6, false));
    EXPECT_TRUE(Game::Firearm::withinRange(firearm, 6, true));
    EXPECT_FALSE(Game::Firearm::withinRange(firearm, 8, true));
}

// A spread of 0 returns the direction unchanged and uses no random numbers. Otherwise each call
// draws exactly two numbers and returns a unit vector within half the spread of the input, 5° for
// a spread of 10°. The input directions include straight up and straight down as well as −Z.
TEST(HitZones, AimSpreadStaysInTheConeAndDrawsTwice) {
    std::mt19937 rng(1), reference(1);
    EXPECT_EQ(Game::aimSpread({0, 0, -1}, 0.0f, rng), (Vector3{0, 0, -1}));
    EXPECT_EQ(rng(), reference()); // nothing drawn for no spread

    for (const Vector3 direction : {Vector3{0, 0, -1}, Vector3{0, 1, 0}, Vector3{0, -1, 0}}) {
        for (int i = 0; i < 200; ++i) {
            const Vector3 out = Game::aimSpread(direction, 10.0f, rng);
            reference();
            reference();
            EXPECT_NEAR(Math::length(out), 1.0f, 1e-5f);
            EXPECT_GE(Math::dot(out, direction), std::cos(5.0f * 3.14159265f / 180.0f) - 1e-6f);
        }
    }
    EXPECT_EQ(rng(), reference()); // exactly two draws per call
}

// Each kick adds recoilDist[0] × scale to pitch, up to maxRecoilVertDist: 3 after the first kick,
// then 6 capped to 5. After the second kick yaw reads −2, the negated recoilDist[1]. The rates are
// the totals spread over recoilTime: 5 / 0.2 = 25 and 2 / 0.2 = 10.
TEST(HitZones, RecoilKicksAccumulateToTheCapAndRecover) {
    Game::Firearm firearm;
    firearm.recoilDist = {3, 2};
    firearm.maxRecoilVertDist = 5;
    firearm.recoilVertAccumulator = 1;
    firearm.recoilTime = 0.2f;
    Game::Recoil recoil;
    recoil.kick(firearm, 1.0f, false);
    EXPECT_FLOAT_EQ(recoil.pitch, 3);
    recoil.kick(firearm, 1.0f, true);
    EXPECT_FLOAT_EQ(recoil.pitch, 5);
    EXPECT_FLOAT_EQ(recoil.yaw, -2);
    EXPECT_FLOAT_EQ(recoil.pitchRate, 25);
    EXPECT_FLOAT_EQ(recoil.yawRate, 10);

    // With the cap at 0, pitch after four kicks of 3 × 1.5 is still 4.5, the size of one kick.
    firearm.maxRecoilVertDist = 0; // uncapped: one kick, however many
    Game::Recoil single;
    for (int i = 0; i < 4; ++i)
        single.kick(firearm, 1.5f, false);
    EXPECT_FLOAT_EQ(single.pitch, 4.5f);

    struct Case {
        float dt, yaw;
    };
    // At a yawRate of 10, 0.1 s moves yaw from −2 to −1. In 0.3 s yaw would pass zero, and it
    // stops at 0 instead. recover returns −2 in both cases.
    for (const Case c : {Case{0.1f, -1}, Case{0.3f, 0}}) {
        Game::Recoil r{0, -2, 0, 10};
        EXPECT_FLOAT_EQ(r.recover(c.dt), -2);
        EXPECT_FLOAT_EQ(r.yaw, c.yaw) << c.dt;
    }
    // A pitch of 1 falling at 100 per second would reach −9 in 0.1 s; it stops at 0 instead.
    Game::Recoil r{1, 0, 100, 0};
    r.recover(0.1f);
    EXPECT_EQ(r.pitch, 0.0f); // never negative
}

} // namespace
