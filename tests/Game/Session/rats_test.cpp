/*
 * Checks Rats, a fixed array of Rat slots with an active flag and a count. The rats advance one
 * tick at a time through step, or through advance, which runs whole kStep ticks from a time
 * accumulator and also moves rats by the world clock. Worlds come from lambdaWorld, whose
 * floorProbe and sightTest answer the rats' floor and view checks. Decisions in think read the top
 * byte of generator outputs, so tests either use a fixed seed or search seeds with generatorWhere
 * until the wanted bytes come first.
 */
#include "Game/Session/rats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using Game::Rat;
using Game::RatFloor;
using Game::Rats;
using Game::RatWorld;
using Math::Vector3;

// A flat patch of floor at a height, of one prelit grey.
struct Area {
    // Rectangle corners in x and z, bounds included; a patch matches only with x0 ≤ x1 and z0 ≤
    // z1.
    float x0, z0, x1, z1;
    float grey;
    // Floor height; the probe finds it only between y - drop and y.
    float height = 0.0f;
};

// A lambda world: floor patches (the first that lies under a point and within the drop wins) and
// walls standing across x = const that block every view through them. The player stands far off.
RatWorld lambdaWorld(std::vector<Area> areas, std::vector<float> wallsAtX = {}) {
    RatWorld world;
    // Returns the first area that contains (x, z) and whose height lies between y - drop and y,
    // with brightness 3 * grey: grey 0.5 gives 1.5, and grey 0.1 gives 0.3.
    world.floorProbe = [areas](float x, float y, float z, float drop) {
        for (const Area& a : areas)
            if (x >= a.x0 && x <= a.x1 && z >= a.z0 && z <= a.z1 && a.height <= y && a.height >= y - drop)
                return RatFloor{true, a.height, 3.0f * a.grey, {a.grey, a.grey, a.grey}};
        return RatFloor{};
    };
    world.sightTest = [wallsAtX](const Vector3& from, const Vector3& to) {
        for (const float x : wallsAtX)
            if ((from.x - x) * (to.x - x) < 0.0f)
                return false;
        return true;
    };
    // The player stands about 141 m away, so he neither scares, squashes nor lures rats unless a
    // test moves him.
    world.centre = {0.0f, 1.6f, 0.0f};
    world.playerFeet = {100.0f, 0.0f, 100.0f};
    return world;
}

// Grey 0.1 gives brightness 0.3, the same as placeRat's default.
const Area kDarkEverywhere{-1000.0f, -1000.0f, 1000.0f, 1000.0f, 0.1f};

// A standing rat put straight into a slot.
Rat& placeRat(Rats& rats, int32_t slot, const Vector3& at, float brightness = 0.3f) {
    Rat& rat = rats.rats[size_t(slot)];
    rat = {};
    rat.active = 1;
    rat.position = rat.moveStart = rat.moveTarget = at;
    rat.brightness = brightness;
    ++rats.count;
    return rat;
}

// The top byte, 0 to 255, of a 32-bit output.
uint32_t byteOf(uint32_t output) {
    return output >> 24;
}

// A generator whose first outputs' top bytes pass the test, found by trying seeds.
std::mt19937 generatorWhere(const std::function<bool(std::mt19937&)>& wanted) {
    for (uint32_t seed = 1;; ++seed) {
        std::mt19937 probe(seed);
        if (wanted(probe))
            return std::mt19937(seed);
    }
}

// At both distances, spawn chances fall on steps 6, 22 and 38, 16 apart. Each new rat sits
// spawnDistance from the centre horizontally, on the floor at height 0, with the floor's
// brightness and a heading already at its target between 0 and 6.26.
TEST(Rats, SpawnChancesComeEvery16StepsAtTheSpawnDistance) {
    for (const float distance : {27.0f, 4.0f}) {
        Rats rats;
        rats.maximum = 16;
        RatWorld world = lambdaWorld({kDarkEverywhere});
        world.spawnDistance = distance;
        std::mt19937 random(7);
        std::vector<Vector3> squashed;
        std::vector<int32_t> spawnSteps;
        for (int32_t n = 1; n <= 40; ++n) {
            const int32_t before = rats.count;
            rats.step(world, random, squashed);
            // Only steps that add a rat are recorded.
            if (rats.count == before)
                continue;
            spawnSteps.push_back(n);
            const Rat& rat = rats.rats[size_t(rats.count - 1)];
            EXPECT_NEAR(std::hypot(rat.position.x, rat.position.z), distance, 1e-4f) << distance;
            EXPECT_EQ(rat.position.y, 0.0f);
            EXPECT_FLOAT_EQ(rat.brightness, 0.3f);
            EXPECT_EQ(rat.heading, rat.headingTarget);
            EXPECT_GE(rat.heading, 0.0f);
            EXPECT_LT(rat.heading, 6.26f);
        }
        EXPECT_EQ(spawnSteps, (std::vector<int32_t>{6, 22, 38})) << distance;
    }
}

// Six steps reach only the first spawn chance, on step 6. Brightness must stay below 1.5 (grey
// 0.49 gives 1.47 and spawns), and a floor at -5.3 is found while one at -5.5 is not.
TEST(Rats, SpawnsOnlyOnDarkFloorNearTheCentresHeight) {
    const struct {
        float grey;
        float height;
        bool spawns;
    } cases[] = {{0.4f, 0.0f, true},
                 {0.49f, 0.0f, true},
                 {0.5f, 0.0f, false}, // 1.5 is too bright
                 {0.1f, -5.3f, true},
                 {0.1f, -5.5f, false}}; // 6.9 and 7.1 m below the centre
    for (const auto& c : cases) {
        Rats rats;
        rats.maximum = 16;
        const RatWorld world = lambdaWorld({{-100.0f, -100.0f, 100.0f, 100.0f, c.grey, c.height}});
        std::mt19937 random(3);
        std::vector<Vector3> squashed;
        for (int n = 0; n < 6; ++n)
            rats.step(world, random, squashed);
        EXPECT_EQ(rats.count, c.spawns ? 1 : 0) << c.grey << " at " << c.height;
    }
}

// maximum keeps its default, which these checks show spawns nothing, while a rat already placed 3
// m off stays for 200 steps.
TEST(Rats, CapZeroSpawnsNoneButLivingRatsStay) {
    Rats rats;
    const RatWorld world = lambdaWorld({kDarkEverywhere});
    placeRat(rats, 5, {3.0f, 0.0f, 0.0f});
    std::mt19937 random(11);
    std::vector<Vector3> squashed;
    for (int n = 0; n < 200; ++n)
        rats.step(world, random, squashed);
    EXPECT_EQ(rats.count, 1);
    EXPECT_TRUE(rats.rats[5].active);
    for (size_t slot = 0; slot < Rats::kSlots; ++slot)
        EXPECT_EQ(rats.rats[slot].active, slot == 5 ? 1 : 0) << slot;
}

// The lure is chosen on steps 54, 118, 182 and 246, 64 apart, as the body nearest the centre in
// three dimensions within 25 m; between checks it keeps its last state. A dead player becomes the
// lure at once, on step 247, without waiting for the next check.
TEST(Rats, TheLureIsSoughtEvery64StepsAndTheDeadPlayerIsOne) {
    Rats rats;
    RatWorld world = lambdaWorld({});
    world.bodies = {{30.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {-8.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 24.5f}};
    std::mt19937 random(1);
    std::vector<Vector3> squashed;
    const auto runTo = [&](int32_t n) {
        // Steps until stepCounter reaches n, so runTo(n) leaves exactly n steps done.
        while (rats.stepCounter < n)
            rats.step(world, random, squashed);
    };
    runTo(53);
    EXPECT_FALSE(rats.lureActive);
    runTo(54);
    ASSERT_TRUE(rats.lureActive);
    // The body at -8 m is about 8.16 m from the centre, which sits 1.6 m up, nearer than the
    // bodies at 10, 24.5 and 30 m.
    EXPECT_EQ(rats.lure.x, -8.0f) << "the body nearest the centre";
    world.bodies.clear();
    runTo(117);
    EXPECT_TRUE(rats.lureActive);
    runTo(118);
    EXPECT_FALSE(rats.lureActive);

    world.bodies = {{0.0f, 0.0f, 24.9f}}; // 24.95 m from the centre in three dimensions
    runTo(182);
    EXPECT_TRUE(rats.lureActive);
    world.bodies = {{0.0f, 0.0f, 25.0f}};
    runTo(246);
    EXPECT_FALSE(rats.lureActive) << "25 m is too far";

    world.playerAlive = false;
    world.playerFeet = {4.0f, 0.0f, 5.0f};
    runTo(247);
    ASSERT_TRUE(rats.lureActive);
    EXPECT_EQ(rats.lure.z, 5.0f);
}

// A living player squashes a rat 0.34 m from his feet but not one 0.36 m away. A dead player
// squashes nothing but becomes the lure on the very first step.
TEST(Rats, ARatUnderfootIsSquashedOnlyByALivingPlayer) {
    const struct {
        float distance;
        bool alive;
        bool squashed;
    } cases[] = {{0.34f, true, true}, {0.36f, true, false}, {0.0f, false, false}, {0.34f, false, false}};
    for (const auto& c : cases) {
        Rats rats;
        RatWorld world = lambdaWorld({});
        world.playerFeet = {2.0f, 0.0f, 2.0f};
        world.playerAlive = c.alive;
        const Vector3 at{2.0f, 0.0f, 2.0f - c.distance};
        placeRat(rats, 2, at);
        std::mt19937 random(5);
        // An exact kStep runs one tick, and advance returns the squashed positions.
        const std::vector<Vector3> squashed = rats.advance(world, Rats::kStep, random);
        ASSERT_EQ(rats.stepCounter, 1);
        if (c.squashed) {
            ASSERT_EQ(squashed.size(), 1u) << c.distance;
            EXPECT_EQ(squashed[0].z, at.z);
            EXPECT_EQ(rats.count, 0);
            EXPECT_FALSE(rats.rats[2].active);
        } else {
            EXPECT_TRUE(squashed.empty()) << c.distance << (c.alive ? " alive" : " dead");
            EXPECT_EQ(rats.count, 1);
        }
        if (!c.alive) {
            EXPECT_TRUE(rats.lureActive);
            EXPECT_EQ(rats.lure.z, 2.0f);
        }
    }
}

// A shot kills rats within 0.5 m of the nearest point on its segment, measured to the end when the
// rat lies past it. The 0.00005 m shot behaves like one of no length: a rat at 1.51 is 0.49 m from
// a, so it is hit.
TEST(Rats, ShotsKillRatsWithinHalfAMetreOfTheirLine) {
    const struct {
        Vector3 a, b, rat;
        bool hit;
    } cases[] = {
        {{-5, 1, 0}, {5, 1, 0}, {1, 1, 0.49f}, true},       {{-5, 1, 0}, {5, 1, 0}, {1, 1, 0.51f}, false},
        {{-5, 1, 0}, {5, 1, 0}, {5.3f, 1, 0.3f}, true},   // 0.42 m past the end
        {{-5, 1, 0}, {5, 1, 0}, {5.45f, 1, 0.3f}, false}, // 0.54 m past the end
        {{2, 0, 0}, {2, 0, 0}, {2.49f, 0, 0}, true},      // a shot of no length is its start
        {{2, 0, 0}, {2.00005f, 0, 0}, {1.51f, 0, 0}, true}, {{2, 0, 0}, {2, 0, 0}, {2.51f, 0, 0}, false},
    };
    for (const auto& c : cases) {
        Rats rats;
        placeRat(rats, 4, c.rat);
        const std::vector<Vector3> hit = rats.alongSegment(c.a, c.b);
        EXPECT_EQ(hit.size(), c.hit ? 1u : 0u) << c.rat.x << ", " << c.rat.z;
        EXPECT_EQ(rats.count, c.hit ? 0 : 1);
        EXPECT_EQ(rats.rats[4].active, c.hit ? 0 : 1);
    }

    // One shot through several: their positions in slot order, the others left.
    Rats rats;
    placeRat(rats, 9, {3.0f, 0.0f, 0.2f});
    placeRat(rats, 1, {-3.0f, 0.0f, -0.2f});
    placeRat(rats, 6, {0.0f, 0.0f, 2.0f});
    const std::vector<Vector3> hit = rats.alongSegment({-10, 0, 0}, {10, 0, 0});
    ASSERT_EQ(hit.size(), 2u);
    EXPECT_EQ(hit[0].x, -3.0f);
    EXPECT_EQ(hit[1].x, 3.0f);
    EXPECT_EQ(rats.count, 1);
    EXPECT_TRUE(rats.rats[6].active);
}

// A walk (kind 1) is refused if the target floor is brighter than where the rat stands, while a
// run (kind 2) is accepted either way. Grey 0.4 gives 1.2, and grey 2/3 gives 2.0.
TEST(Rats, AWanderingWalkIntoTheLightIsRefusedAFlightIsNot) {
    // Dark floor (1.2) west of x = 0, lit floor (2.0) east of it.
    const RatWorld base = lambdaWorld({{-50, -50, 0, 50, 0.4f}, {0, -50, 50, 50, 2.0f / 3.0f}});
    const struct {
        float ratBrightness;
        float targetX;
        uint8_t kind;
        bool accepted;
    } cases[] = {
        {1.2f, 1.0f, 1, false}, // walking into the light
        {1.2f, 1.0f, 2, true},  // running is fine
        {1.2f, -2.0f, 1, true}, // walking in the dark
        {2.0f, 1.0f, 1, true},  // no brighter than where it stands
    };
    for (const auto& c : cases) {
        Rats rats;
        placeRat(rats, 0, {-1.0f, 0.0f, 0.0f}, c.ratBrightness);
        EXPECT_EQ(rats.tryMove(0, {c.targetX, 0.0f, 0.0f}, c.kind, base), c.accepted)
            << c.ratBrightness << " to " << c.targetX << " kind " << int(c.kind);
    }

    // A rat 1.5 m from the player flees straight away from him, into the light.
    Rats rats;
    // v points from the rat toward the player, scaled to 3 m: (-3, 0, 0). The flight goes to rat
    // minus v, x = -1 + 3 = 2. It takes the target floor's brightness, starts at the world clock
    // and faces +x, a heading of π/2.
    placeRat(rats, 0, {-1.0f, 0.0f, 0.0f}, 1.2f);
    RatWorld world = base;
    world.playerFeet = {-2.5f, 0.0f, 0.0f};
    world.clock = 5000;
    std::mt19937 random(1);
    const std::mt19937 untouched = random;
    rats.think(0, world, random);
    const Rat& rat = rats.rats[0];
    EXPECT_EQ(rat.moveKind, 2);
    EXPECT_FLOAT_EQ(rat.moveTarget.x, 2.0f);
    EXPECT_FLOAT_EQ(rat.brightness, 2.0f);
    EXPECT_EQ(rat.moveStartTime, 5000);
    EXPECT_FLOAT_EQ(rat.headingTarget, 1.5707964f);
    EXPECT_EQ(random, untouched) << "a flight draws nothing";
}

TEST(Rats, AFlightTriesBothSidesWhenTheWayBackIsBlocked) {
    // A wall just east of the rat: running east fails, the first side (v.z, -v.x) is taken.
    Rats rats;
    placeRat(rats, 0, {0.0f, 0.0f, 0.0f});
    RatWorld world = lambdaWorld({kDarkEverywhere}, {0.5f});
    world.playerFeet = {-1.0f, 0.0f, 0.0f}; // v = (-3, 0, 0)
    std::mt19937 random(1);
    // The straight target, rat minus v = (3, 0, 0), lies past the wall at x = 0.5, so the side
    // target (0, 0, 3) from the rat at the origin is used.
    rats.think(0, world, random);
    EXPECT_EQ(rats.rats[0].moveKind, 2);
    EXPECT_FLOAT_EQ(rats.rats[0].moveTarget.x, 0.0f);
    EXPECT_FLOAT_EQ(rats.rats[0].moveTarget.z, 3.0f);
}

// A move needs three things. The floor under the target must lie within 1 m of the rat's height
// either way (0.99 up or down is fine, 1 m up is not). The target must differ from where the move
// began. The view must stay clear to 0.2 m past the target: 4.7 + 0.2 = 4.9 stays short of the
// wall at 5, while 4.9 + 0.2 = 5.1 crosses it.
TEST(Rats, MovesNeedFloorNearTheRatsHeightAndAClearView) {
    const struct {
        const char* what;
        Vector3 target;
        float floorHeight;
        bool accepted;
    } cases[] = {
        {"plain", {2.0f, 0.0f, 0.0f}, 0.0f, true},
        {"a step up of 0.99 m", {2.0f, 0.0f, 0.0f}, 0.99f, true},
        {"a step up of 1 m", {2.0f, 0.0f, 0.0f}, 1.0f, false},
        {"a drop of 0.99 m", {2.0f, 0.0f, 0.0f}, -0.99f, true},
        {"off the floor", {20.0f, 0.0f, 0.0f}, 0.0f, false},
        {"where its move began", {0.0f, 0.0f, 0.0f}, 0.0f, false},
        {"0.3 m short of a wall", {4.7f, 0.0f, 0.0f}, 0.0f, true},
        {"0.1 m short of a wall: it looks 0.2 m past", {4.9f, 0.0f, 0.0f}, 0.0f, false},
        {"behind a wall", {6.0f, 0.0f, 0.0f}, 0.0f, false},
    };
    for (const auto& c : cases) {
        Rats rats;
        placeRat(rats, 3, {0.0f, 0.0f, 0.0f});
        const RatWorld world =
            lambdaWorld({{-1, -1, 1, 1, 0.1f}, {1, -1, 10, 1, 0.1f, c.floorHeight}}, {5.0f});
        EXPECT_EQ(rats.tryMove(3, c.target, 1, world), c.accepted) << c.what;
        if (c.accepted) {
            // An accepted target takes the floor's height as its y.
            EXPECT_EQ(rats.rats[3].moveTarget.y, c.floorHeight) << c.what;
        }
    }
}

// Positions follow the clock from moveStartTime, and dt 0 moves rats without a tick: the walk
// covers 2 m in 2000 ms and the run covers 4 m in 600 ms. A tick ends a move whose time is up,
// snapping position and heading to their targets. An unfinished move turns 0.4 rad per tick toward
// its heading target and stops there.
TEST(Rats, MovingRatsFollowTheClockArriveAndTurn) {
    Rats rats;
    RatWorld world = lambdaWorld({});
    std::mt19937 random(1);
    Rat& walker = placeRat(rats, 0, {});
    walker.moveKind = 1;
    walker.moveTarget = {2.0f, 0.0f, 0.0f};
    walker.moveStartTime = 1000;
    walker.headingTarget = 1.0f;
    Rat& runner = placeRat(rats, 1, {});
    runner.moveKind = 2;
    runner.moveTarget = {0.0f, 0.0f, -4.0f};
    runner.moveStartTime = 1000;
    runner.heading = -3.0f;
    runner.headingTarget = 3.0f; // 0.28 rad the short way round

    world.clock = 2000;
    rats.advance(world, 0.0f, random);
    EXPECT_FLOAT_EQ(walker.position.x, 1.0f);
    EXPECT_EQ(runner.position.z, 0.0f) << "past its end: it arrives in the next step";
    world.clock = 1300;
    rats.advance(world, 0.0f, random);
    // 300 ms into the 600 ms run, halfway to -4; the walk at the same moment is at 0.3 of its 2 m.
    EXPECT_FLOAT_EQ(runner.position.z, -2.0f);
    EXPECT_FLOAT_EQ(walker.position.x, 0.3f);

    world.clock = 1600; // the run is over, the walk is not
    rats.advance(world, Rats::kStep, random);
    EXPECT_EQ(runner.moveKind, 0);
    EXPECT_EQ(runner.position.z, -4.0f);
    // The run's heading snaps to its target on arrival.
    EXPECT_EQ(runner.heading, 3.0f);
    EXPECT_EQ(walker.moveKind, 1);
    // The first tick turns 0.4 rad from heading 0.
    EXPECT_FLOAT_EQ(walker.heading, 0.4f);
    rats.advance(world, Rats::kStep, random);
    EXPECT_FLOAT_EQ(walker.heading, 0.8f);
    rats.advance(world, Rats::kStep, random);
    // The third tick stops at the target instead of going on to 1.2.
    EXPECT_EQ(walker.heading, 1.0f);
    world.clock = 3000;
    rats.advance(world, Rats::kStep, random);
    EXPECT_EQ(walker.moveKind, 0);
    EXPECT_EQ(walker.position.x, 2.0f);
}

// Infinite and NaN frame times add no ticks; only the 0.04 s that follows runs one. 0.02 s alone
// is not enough, but two of them are. 0.1 s runs two ticks and leaves 0.1 - 2 * 0.0333 ≈ 0.0333 s.
TEST(Rats, TheAccumulatorRunsWholeStepsOnly) {
    const struct {
        std::vector<float> frames;
        int32_t steps;
    } cases[] = {{{0.1f}, 2}, {{0.02f}, 0}, {{0.02f, 0.02f}, 1}, {{INFINITY, 0.04f}, 1}, {{NAN, 0.04f}, 1}};
    for (const auto& c : cases) {
        Rats rats;
        const RatWorld world = lambdaWorld({});
        std::mt19937 random(1);
        for (const float dt : c.frames)
            rats.advance(world, dt, random);
        EXPECT_EQ(rats.stepCounter, c.steps) << c.frames[0];
    }
    Rats rats;
    std::mt19937 random(1);
    rats.advance(lambdaWorld({}), 0.1f, random);
    EXPECT_NEAR(rats.accumulator, 0.03333333f, 1e-8f);
    EXPECT_LT(rats.accumulator, Rats::kStep);
}

// Slots are checked one per step, slot 3 on the third step. The rat 30.5 m off leaves then, while
// the one 29.5 m off horizontally but 5 m up stays through 40 steps.
TEST(Rats, ARatBeyond30MetresLeavesWhenItsSlotIsChecked) {
    Rats rats;
    const RatWorld world = lambdaWorld({});
    placeRat(rats, 3, {30.5f, 0.0f, 0.0f});
    placeRat(rats, 4, {0.0f, 5.0f, 29.5f}); // only the horizontal distance counts
    std::mt19937 random(1);
    std::vector<Vector3> squashed;
    for (int n = 1; n <= 2; ++n)
        rats.step(world, random, squashed);
    EXPECT_EQ(rats.count, 2);
    rats.step(world, random, squashed);
    EXPECT_FALSE(rats.rats[3].active);
    EXPECT_EQ(rats.count, 1);
    for (int n = 4; n <= 40; ++n)
        rats.step(world, random, squashed);
    EXPECT_TRUE(rats.rats[4].active);
}

TEST(Rats, AStandingRatGoesToTheLureWandersOrFollowsAnother) {
    // A rat decides to move when the top byte's low six bits equal 18, about one step in 64. The
    // next byte's value-8 bit then picks wandering when set and following when clear.
    const auto decides = [](std::mt19937& g) { return (byteOf(g()) & 63u) == 18; };
    const auto wanders = [&](std::mt19937& g) { return decides(g) && (byteOf(g()) & 8u); };
    const auto follows = [&](std::mt19937& g) { return decides(g) && !(byteOf(g()) & 8u); };

    // Most steps it stays put.
    {
        Rats rats;
        placeRat(rats, 0, {});
        placeRat(rats, 1, {4.0f, 0.0f, 0.0f});
        // The seed makes the first byte fail, so the rat stands even with another rat 4 m away.
        std::mt19937 random = generatorWhere([&](std::mt19937& g) { return !decides(g); });
        rats.think(0, lambdaWorld({kDarkEverywhere}), random);
        EXPECT_EQ(rats.rats[0].moveKind, 0);
    }
    // A lure within 10 m: it runs part of the way, or stays within 1 m of it.
    const struct {
        float lureX;
        uint8_t kind;
        float targetX;
    } lures[] = {{5.0f, 2, 2.3f}, {2.0f, 2, 1.5f}, {0.9f, 0, 0.0f}};
    // A lure at 5 m brings a run to 2.3 m, one at 2 m a run to 1.5 m, and one within 1 m no move
    // at all.
    for (const auto& c : lures) {
        Rats rats;
        placeRat(rats, 0, {});
        rats.lureActive = true;
        rats.lure = {c.lureX, 0.0f, 0.0f};
        std::mt19937 random = generatorWhere(decides);
        rats.think(0, lambdaWorld({kDarkEverywhere}), random);
        EXPECT_EQ(rats.rats[0].moveKind, c.kind) << c.lureX;
        EXPECT_FLOAT_EQ(rats.rats[0].moveTarget.x, c.targetX) << c.lureX;
    }
    // A far lure is no lure: the rat wanders by the next two bytes.
    {
        Rats rats;
        placeRat(rats, 0, {});
        rats.lureActive = true;
        rats.lure = {11.0f, 0.0f, 0.0f};
        std::mt19937 random = generatorWhere(wanders);
        std::mt19937 replay = random;
        // Skips the two draws that decide to move and choose wandering, then reads the two used
        // for the offsets: (b - 128) * 0.03 m each, with 0.01 added on x.
        replay.discard(2);
        const float b1 = float(byteOf(replay())), b2 = float(byteOf(replay()));
        rats.think(0, lambdaWorld({kDarkEverywhere}), random);
        EXPECT_EQ(rats.rats[0].moveKind, 1);
        EXPECT_FLOAT_EQ(rats.rats[0].moveTarget.x, (b1 - 128.0f) * 0.03f + 0.01f);
        EXPECT_FLOAT_EQ(rats.rats[0].moveTarget.z, (b2 - 128.0f) * 0.03f);
    }
    // Following: the nearest other rat between 1 and 20 m, the first slot on a tie.
    const struct {
        std::vector<Vector3> others;
        uint8_t kind;
        Vector3 target;
    } follow[] = {
        {{{4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -4.0f}, {8.0f, 0.0f, 0.0f}}, 2, {2.3f, 0.0f, 0.0f}},
        {{{0.0f, 0.0f, 2.0f}}, 2, {0.0f, 0.0f, 1.5f}},
        {{{0.0f, 0.0f, 0.9f}, {5.0f, 0.0f, 0.0f}}, 0, {}}, // the nearest is too near
        {{{21.0f, 0.0f, 0.0f}}, 0, {}},
    };
    // The rats at 4 m on +x and on -z tie, and slot 1 wins. When the nearest rat is under 1 m
    // away, the rat does not follow even with another at 5 m, and a rat past 20 m is ignored.
    for (const auto& c : follow) {
        Rats rats;
        placeRat(rats, 0, {});
        for (size_t i = 0; i < c.others.size(); ++i)
            placeRat(rats, int32_t(i + 1), c.others[i]);
        std::mt19937 random = generatorWhere(follows);
        rats.think(0, lambdaWorld({kDarkEverywhere}), random);
        EXPECT_EQ(rats.rats[0].moveKind, c.kind) << c.others[0].x;
        EXPECT_FLOAT_EQ(rats.rats[0].moveTarget.x, c.target.x) << c.others[0].x;
        EXPECT_FLOAT_EQ(rats.rats[0].moveTarget.z, c.target.z) << c.others[0].x;
    }
    // Neither wandering nor following brings it within 3 m of the player.
    {
        Rats rats;
        placeRat(rats, 0, {});
        placeRat(rats, 1, {4.0f, 0.0f, 0.0f});
        RatWorld world = lambdaWorld({kDarkEverywhere});
        // The follow target (2.3, 0, 0) lies 2.5 m from the player, inside 3 m, so the move is
        // refused.
        world.playerFeet = {2.3f, 0.0f, 2.5f}; // 3.4 m from the rat, 2.5 m from the target
        std::mt19937 random = generatorWhere(follows);
        rats.think(0, world, random);
        EXPECT_EQ(rats.rats[0].moveKind, 0);
    }
}

// sizeFactor repeats every five slots, so slots 5, 10 and 15 match slot 0 and slot 6 matches slot
// 1. shownHeading gives the plain heading while standing. Walking or running adds ±0.1 rad that
// alternates with the clock: the walk shows +0.1 at 128 and -0.1 at 127, the run +0.1 at 384 and
// -0.1 at 256.
TEST(Rats, SizeAndShownHeading) {
    const float sizes[] = {1.0f, 0.8f, 1.1f, 1.07f, 0.7f, 1.0f, 0.8f};
    for (int32_t slot = 0; slot < 7; ++slot)
        EXPECT_EQ(Rats::sizeFactor(slot), sizes[slot]) << slot;
    for (const int32_t slot : {10, 15})
        EXPECT_EQ(Rats::sizeFactor(slot), sizes[slot % 5]) << slot;

    Rats rats;
    Rat& rat = placeRat(rats, 7, {});
    rat.heading = 1.0f;
    const struct {
        uint8_t kind;
        int32_t clock;
        float shown;
    } cases[] = {{0, 128, 1.0f}, {1, 128, 1.1f}, {1, 127, 0.9f}, {2, 384, 1.1f}, {2, 256, 0.9f}};
    for (const auto& c : cases) {
        rat.moveKind = c.kind;
        EXPECT_FLOAT_EQ(rats.shownHeading(7, c.clock), c.shown) << int(c.kind) << " at " << c.clock;
    }
}

} // namespace
