#include "Game/Session/crows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Math::Vector3;

constexpr float kDt = Game::Crows::kStepTime;

// Open sky, the camera at 1.6 m above the origin looking down -z, the player standing below it.
Game::CrowWorld openSky() {
    Game::CrowWorld world;
    world.centre = {0.0f, 1.6f, 0.0f};
    world.forward = {0.0f, 0.0f, -1.0f};
    world.playerFeet = {0.0f, 0.0f, 0.0f};
    world.crowsAllowed = true;
    world.clock = 1000;
    return world;
}

Game::Crow flyingCrow(uint8_t kind, const Vector3& position) {
    Game::Crow crow;
    crow.active = 1;
    crow.flightKind = kind;
    crow.position = position;
    return crow;
}

int activeCount(const Game::Crows& crows) {
    int n = 0;
    for (const Game::Crow& crow : crows.slots)
        n += crow.active;
    return n;
}

TEST(Crows, AFrameRunsTheWholeStepsItGathered) {
    std::mt19937 random(1);
    Game::Crows crows;
    const Game::CrowWorld world = openSky();
    crows.advance(0.1f, world, random);
    EXPECT_EQ(crows.stepCounter, 2); // 0.1 s in single precision is just short of three steps
    EXPECT_NEAR(crows.accumulator, 0.0333333f, 1e-6f);
    crows.advance(0.02f, world, random);
    EXPECT_EQ(crows.stepCounter, 3);
    crows.advance(0.0f, world, random);
    EXPECT_EQ(crows.stepCounter, 3);
}

// The sixth step of every 256 sends a crow in from 27 m, at most 8 m above the camera, flying at 3 m/s
// towards a point 8 m ahead of the camera; the draws come from the shared generator in a fixed order.
TEST(Crows, ACrowFliesInOnTheSixthStepFromTheGeneratorsDirection) {
    for (uint32_t seed : {1u, 2u, 7u, 0x52415453u}) {
        std::mt19937 random(seed);
        std::mt19937 replay(seed);
        const uint32_t first = replay() >> 24;
        const uint32_t second = replay() >> 24;
        const float d = (first & 1u)
                            ? static_cast<float>(second) * 0.02453125f
                            : std::atan2(0.0f, -1.0f) + (static_cast<float>(second) - 128.0f) / 256.0f;
        const float rise = 8.0f * static_cast<float>(replay() >> 21) / 2047.0f;

        Game::Crows crows;
        Game::CrowWorld world = openSky();
        world.clock = 0; // it stays where it appeared
        for (int i = 0; i < 5; ++i)
            crows.step(kDt, world, random);
        EXPECT_EQ(crows.count, 0);
        crows.step(kDt, world, random);
        ASSERT_EQ(crows.count, 1) << seed;
        const Game::Crow& crow = crows.slots[0];
        EXPECT_EQ(crow.flightKind, 1);
        EXPECT_EQ(crow.flapPeriod, 1024u);
        EXPECT_NEAR(crow.position.x, 27.0f * std::sin(d), 1e-3f);
        EXPECT_NEAR(crow.position.z, 27.0f * std::cos(d), 1e-3f);
        EXPECT_NEAR(crow.position.y, 1.6f + rise, 1e-4f);
        const Vector3 toAim = Vector3{0.0f, crow.position.y, -8.0f} - crow.position;
        EXPECT_NEAR(Math::dot(crow.velocity, Math::normalize(toAim)), 3.0f, 1e-4f);
        EXPECT_EQ(crow.velocity, crow.steering);
        EXPECT_NEAR(crow.heading, std::atan2(toAim.x, toAim.z), 1e-4f);
    }
}

TEST(Crows, NoCrowComesUnderARoofOrWhereItsWayIsBlocked) {
    struct Case {
        const char* name;
        bool allowed;
        bool clear;
    } const cases[] = {{"under a roof", false, true}, {"way blocked", true, false}};
    for (const Case& c : cases) {
        std::mt19937 random(3);
        Game::Crows crows;
        Game::CrowWorld world = openSky();
        world.crowsAllowed = c.allowed;
        world.sightTest = [&](const Vector3&, const Vector3&) { return c.clear; };
        world.bodies = {{0.0f, 0.0f, -25.0f}};
        for (int i = 0; i < 300; ++i)
            crows.step(kDt, world, random);
        EXPECT_EQ(crows.count, 0) << c.name;
    }
}

// Crows settle at bodies on step 101 of every 128: only at bodies 22 to 30 m away with open sky above.
TEST(Crows, ABodyInRangeGetsEveryFreeSlotInOneStep) {
    struct Case {
        float distance;
        bool skyAbove;
        int before, after;
    } const cases[] = {{21.0f, true, 0, 0},
                       {31.0f, true, 0, 0},
                       {25.0f, false, 0, 0},
                       {25.0f, true, 0, 6},
                       {25.0f, true, 2, 6}};
    for (const Case& c : cases) {
        std::mt19937 random(5);
        Game::Crows crows;
        Game::CrowWorld world = openSky();
        const Vector3 body{0.0f, 1.6f, -c.distance};
        world.bodies = {body};
        world.sightTest = [&](const Vector3& from, const Vector3& to) {
            const bool upward = from == body && to.x == body.x && to.z == body.z && to.y > body.y;
            return !upward || c.skyAbove;
        };
        for (int i = 0; i < c.before; ++i)
            crows.slots[static_cast<size_t>(2 * i + 1)] = flyingCrow(1, {0.0f, 5.0f, -5.0f});
        crows.count = c.before;
        crows.stepCounter = 100;
        crows.step(kDt, world, random);
        EXPECT_EQ(crows.count, c.after) << c.distance;
        EXPECT_EQ(activeCount(crows), c.after) << c.distance;
        if (c.after == 0)
            continue;
        for (const Game::Crow& crow : crows.slots) {
            if (crow.flightKind != 0)
                continue;
            EXPECT_LE(std::abs(crow.position.x - body.x), 0.4f);
            EXPECT_LE(std::abs(crow.position.z - body.z), 0.4f);
            EXPECT_FLOAT_EQ(crow.position.y, body.y + 0.2f);
            EXPECT_EQ(crow.flapPeriod, 512u);
            EXPECT_EQ(crow.velocity, Vector3{});
        }
    }
}

// The player coming within 5 m makes a grounded crow take off: it waits up to 511 ms, then moves, its
// wings opening from 0 to 0.5 over the first 400 ms of flight.
TEST(Crows, ATakeOffWaitsThenFlapsOpen) {
    int dives = 0, flights = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        Game::Crows crows;
        Game::CrowWorld world = openSky();
        world.crowsAllowed = false;
        world.playerFeet = {0.0f, 0.0f, -21.0f};
        Game::Crow& crow = crows.slots[3];
        crow.active = 1;
        crow.flapPeriod = 512;
        crow.position = {0.0f, 0.2f, -25.0f};
        crows.count = 1;
        crows.step(kDt, world, random);
        ASSERT_TRUE(crow.flies()) << seed;
        (crow.flightKind == 2 ? dives : flights) += 1;
        const int64_t wait = int64_t{crow.flightStart} - world.clock;
        EXPECT_GE(wait, 0);
        EXPECT_LE(wait, 511);
        EXPECT_EQ(crow.velocity.y, 1.0f);
        EXPECT_LE(std::abs(crow.velocity.x), 128 * 0.03f);

        const Vector3 start = crow.position;
        world.clock = static_cast<int32_t>(crow.flightStart);
        crows.step(kDt, world, random);
        EXPECT_EQ(crow.position, start) << "moved before its start time";
        EXPECT_EQ(crows.flapStrength(3, world.clock), 0.0f);
        EXPECT_FLOAT_EQ(crows.flapStrength(3, world.clock + 200), 0.25f);
        EXPECT_FLOAT_EQ(crows.flapStrength(3, world.clock + 400), 0.5f);
        EXPECT_FLOAT_EQ(crows.flapStrength(3, world.clock + 5000), 0.5f);
        world.clock += 1;
        crows.step(kDt, world, random);
        EXPECT_NE(crow.position, start);
    }
    EXPECT_GT(dives, 0);
    EXPECT_GT(flights, 0);
}

TEST(Crows, AFlyingCrowAvoidsBlockedWaysUpAndADivingOneHeadsForTheCamera) {
    // Only straight up-and-north escapes are clear: the crow takes the first such try.
    std::mt19937 random(9);
    Game::Crows crows;
    Game::CrowWorld world = openSky();
    world.crowsAllowed = false;
    int tries = 0;
    world.sightTest = [&](const Vector3& from, const Vector3& to) {
        ++tries;
        return to.z < from.z - 10.0f;
    };
    for (uint32_t seed = 1; seed < 60 && crows.slots[0].flightKind != 1; ++seed) {
        random.seed(seed);
        crows.slots[0] = Game::Crow{};
        crows.slots[0].active = 1;
        crows.slots[0].position = {0.0f, 0.2f, 3.0f};
        tries = 0;
        crows.step(kDt, world, random);
    }
    ASSERT_EQ(crows.slots[0].flightKind, 1);
    const Vector3 steering = crows.slots[0].steering;
    EXPECT_NEAR(Math::length(steering), 10.0f, 1e-4f);
    EXPECT_LT(steering.z * 3.0f, -10.0f * 1.0f); // the clear way: 30 m along it ends over 10 m north
    EXPECT_LE(tries, 11);

    // A diving crow steers at 20 m/s straight at the camera point.
    Game::Crows diving;
    Game::CrowWorld still = openSky();
    diving.slots[1] = flyingCrow(2, {10.0f, 1.6f, -10.0f});
    diving.count = 1;
    diving.step(kDt, still, random);
    const Vector3 expected = Math::normalize(still.centre - Vector3{10.0f, 1.6f, -10.0f}) * 20.0f;
    EXPECT_NEAR(diving.slots[1].steering.x, expected.x, 1e-4f);
    EXPECT_NEAR(diving.slots[1].steering.z, expected.z, 1e-4f);
    EXPECT_NEAR(diving.slots[1].heading, std::atan2(expected.x, expected.z), 1e-5f);
}

TEST(Crows, CrowsLeaveBehindTheCameraWhenDivingOrBeyond30Metres) {
    struct Case {
        const char* name;
        uint8_t kind;
        Vector3 position;
        bool leaves;
    } const cases[] = {
        {"diving, behind", 2, {0.0f, 1.6f, 2.0f}, true},
        {"flying, behind", 1, {0.0f, 1.6f, 2.0f}, false},
        {"diving, ahead far off", 2, {0.0f, 1.6f, -29.0f}, false},
        {"on the ground beyond 30 m", 0, {30.5f, 0.0f, 0.0f}, true},
        {"high above, within 30 m across", 1, {29.0f, 60.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        for (size_t slot = 0; slot < Game::Crows::kSlots; ++slot) {
            std::mt19937 random(11);
            Game::Crows crows;
            Game::CrowWorld world = openSky();
            world.crowsAllowed = false;
            world.playerFeet = {100.0f, 0.0f, 100.0f}; // nobody near to scare a grounded crow
            world.clock = 0;                           // nobody moves: the check alone decides
            crows.slots[slot] = flyingCrow(c.kind, c.position);
            crows.count = 1;
            for (int i = 0; i < Game::Crows::kSlots; ++i)
                crows.step(kDt, world, random);
            EXPECT_EQ(crows.slots[slot].active == 0, c.leaves) << c.name << " slot " << slot;
            EXPECT_EQ(crows.count, c.leaves ? 0 : 1) << c.name;
        }
    }
}

TEST(Crows, AShotFreesTheCrowsWithinHalfAMetreInSlotOrder) {
    Game::Crows crows;
    crows.slots[4] = flyingCrow(1, {2.0f, 0.49f, 0.0f});
    crows.slots[1] = flyingCrow(0, {-1.0f, -0.49f, 0.0f});
    crows.slots[2] = flyingCrow(1, {0.0f, 0.51f, 0.0f});
    crows.slots[5] = flyingCrow(1, {5.6f, 0.0f, 0.0f}); // past the end
    crows.count = 4;
    const std::vector<Vector3> struck = crows.alongSegment({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    ASSERT_EQ(struck.size(), 2u);
    EXPECT_EQ(struck[0], (Vector3{-1.0f, -0.49f, 0.0f}));
    EXPECT_EQ(struck[1], (Vector3{2.0f, 0.49f, 0.0f}));
    EXPECT_EQ(crows.count, 2);
    EXPECT_EQ(crows.slots[1].active, 0);
    EXPECT_EQ(crows.slots[1].flapPeriod, 1024u); // freed slots are reset
    EXPECT_EQ(crows.slots[2].active, 1);
    EXPECT_EQ(crows.slots[5].active, 1);
    EXPECT_TRUE(crows.alongSegment({-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}).empty());
}

TEST(Crows, BobAndWingsFollowTheFlapPeriod) {
    Game::Crows crows;
    crows.slots[0] = flyingCrow(1, {});
    crows.slots[2] = flyingCrow(0, {});
    // A quarter period in: the highest point of the bob; slot 2 on the ground does not bob.
    EXPECT_NEAR(crows.bobOffset(0, 256), 0.1f, 1e-6f);
    EXPECT_NEAR(crows.bobOffset(0, 1024 + 768), -0.1f, 1e-6f);
    EXPECT_EQ(crows.bobOffset(2, 256), 0.0f);
    // Each slot is 100 ms further on: slot 1 at clock 156 is where slot 0 is at 256.
    crows.slots[1] = flyingCrow(2, {});
    EXPECT_NEAR(crows.bobOffset(1, 156), 0.1f, 1e-6f);

    // Wide open from 400 ms after the start; at a whole period the outer segment lies level.
    const Game::Crows::WingPoints w = crows.wingPoints(0, 1024);
    EXPECT_NEAR(std::hypot(w.p, w.q), 0.5f, 1e-5f);
    EXPECT_NEAR(w.r - w.p, 0.5f, 1e-5f);
    EXPECT_NEAR(w.v - w.q, 0.0f, 1e-5f);
    const Game::Crows::WingPoints later = crows.wingPoints(0, 1300);
    EXPECT_NEAR(std::hypot(later.r - later.p, later.v - later.q), 0.5f, 1e-5f);
    EXPECT_NE(later.q, w.q);
    const Game::Crows::WingPoints ground = crows.wingPoints(2, 1024);
    EXPECT_EQ(ground.p, 0.0f);
    EXPECT_EQ(ground.v, 0.0f);
    EXPECT_EQ(crows.wingPoints(9, 1024).p, 0.0f); // no such slot
}

// Rats, blood splats and gunfire draw from the same generator, so how many draws a step takes is part
// of what every later draw gives.
TEST(Crows, EachStepTakesItsDrawsFromTheSharedGenerator) {
    struct Case {
        const char* name;
        int32_t stepBefore;   // the step counter before the step
        int crowSlot;         // -1: no crow
        Vector3 crowPosition; // a grounded crow
        bool clear;           // what every sight test answers
        bool takeOffDives;    // for a take-off: look for a seed whose first draw dives
        int draws;            // what the step takes
    } const cases[] = {
        {"nothing due", 0, -1, {}, true, false, 0},
        {"the checked slot's crow", 0, 1, {0.0f, 0.0f, -20.0f}, true, false, 1},
        {"another slot's crow", 0, 2, {0.0f, 0.0f, -20.0f}, true, false, 0},
        {"a fly-in, then the check of its slot 0", 5, -1, {}, true, false, 4},
        {"a blocked fly-in", 5, -1, {}, false, false, 3},
        {"six crows at a body, then the check of slot 5", 100, -1, {}, true, false, 19},
        {"a take-off that dives", 1, 0, {0.0f, 0.0f, -3.0f}, true, true, 4},
        {"a take-off, first way clear", 1, 0, {0.0f, 0.0f, -3.0f}, true, false, 6},
        {"a take-off, every way blocked", 1, 0, {0.0f, 0.0f, -3.0f}, false, false, 26},
    };
    for (const Case& c : cases) {
        uint32_t seed = 1;
        if (c.crowSlot == 0) // find a seed whose first draw dives (bit 24 set) or flies as asked
            while (((std::mt19937(seed)() >> 24) & 1u) != (c.takeOffDives ? 1u : 0u))
                ++seed;
        std::mt19937 random(seed);
        std::mt19937 replay(seed);
        Game::Crows crows;
        Game::CrowWorld world = openSky();
        world.clock = 0;
        world.sightTest = [&](const Vector3&, const Vector3&) { return c.clear; };
        world.bodies = {{0.0f, 0.0f, -25.0f}};
        if (c.crowSlot >= 0) {
            crows.slots[static_cast<size_t>(c.crowSlot)] = flyingCrow(0, c.crowPosition);
            crows.count = 1;
        }
        crows.stepCounter = c.stepBefore;
        crows.step(kDt, world, random);
        replay.discard(static_cast<unsigned long long>(c.draws));
        EXPECT_EQ(random(), replay()) << c.name;
    }
}

} // namespace
