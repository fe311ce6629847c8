/*
 * Exercises a litter simulation whose fixed slots hold pieces that rest, hop in gusts, spin in
 * whirls, fade with distance from the camera, and get scattered or cleared around it. Each test
 * drives Litter::step, whirl or advance with a LitterWorld whose rayTest comes from an analytic
 * Ground, a millisecond clock raised by kStepMs per step, and a std::mt19937 on one fixed seed.
 * Gusts and whirls draw from that generator, so a second generator on the same seed replays the
 * draws to predict which slot moves and where a whirl centres. Comparing generator states proves
 * when nothing was drawn.
 */
#include "Game/Session/litter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace {

using Game::Litter;
using Game::LitterItem;
using Game::LitterRayHit;
using Game::LitterWorld;

// Every test seeds with this, so a copy of the generator replays exactly the draws Litter makes.
constexpr uint32_t kLitterSeed = 0x4C495454;
// Milliseconds added to the world clock per step; flight starts and lengths are compared against
// that clock.
constexpr int32_t kStepMs = 33;

// Keeps the top 15 bits of a 32-bit output, 0 to 32767; the tests mask the result (& 31 for a
// slot, & 2047 for a whirl offset) to predict the picks they then check in Litter.
uint32_t litterDraw(std::mt19937& random) {
    return random() >> 17;
}

// Distance in the x-z plane only, so a piece hovering above its rest point still counts as being
// on it.
float horizontal(const Math::Vector3& a, const Math::Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// An analytic level: a floor at height 0 (dropping to `lowFloor` from x = `dropAt` on), and optionally a
// roof over everything and walls at a fixed distance from any ray's start along x or z.
struct Ground {
    // Far enough that no tested ray starts past it, so the floor stays level by default.
    float dropAt = 1e9f;
    float lowFloor = 0.0f;
    bool roof = false;
    std::optional<float> wallAt; // distance of the walls around a horizontal ray's start
    bool wallOnlyAlongMinusX = false;

    // Answers a ray by its direction: rising rays hit the roof halfway along when there is one,
    // level rays hit the walls, and falling rays hit the floor under the start. Example: from (0,
    // 0.1, 0) to (0, -1, 0) on level ground gives t = 0.1 / 1.1 and a hit at height 0 with an
    // upward normal.
    LitterRayHit cast(const Math::Vector3& from, const Math::Vector3& to) const {
        const Math::Vector3 d = to - from;
        // Any rising component at all counts as upward, even for a nearly level ray.
        if (d.y > 0.0f)
            return roof ? LitterRayHit{from + d * 0.5f, {0, -1, 0}, true} : LitterRayHit{};
        if (d.y == 0.0f) {
            // With wallOnlyAlongMinusX set, only rays whose x component is negative can meet a
            // wall; all others pass.
            if (!wallAt || (wallOnlyAlongMinusX && !(d.x < 0.0f)))
                return {};
            const float length = Math::length(d);
            // A ray shorter than the wall distance stops before the wall and misses.
            if (*wallAt > length)
                return {};
            // The hit lies wallAt metres from the start along the ray, with the normal pointing
            // back along it.
            return {from + d * (*wallAt / length), Math::normalize(d) * -1.0f, true};
        }
        // The floor is picked by where the ray starts, not where it ends, so the drop only shows
        // for rays starting at or beyond dropAt.
        const float floor = from.x >= dropAt ? lowFloor : 0.0f;
        // A segment wholly above or wholly below the floor does not cross it.
        if (from.y < floor || to.y > floor)
            return {};
        // Fraction of the segment at which the height reaches the floor; d.y is negative here, so
        // the denominator is positive and the checks above keep t within 0 to 1.
        const float t = (from.y - floor) / (from.y - to.y);
        return {from + d * t, {0, 1, 0}, true};
    }
    LitterWorld world(const Math::Vector3& centre, float wind, int32_t clock) const {
        LitterWorld w;
        // The lambda captures this, so the Ground must outlive every world made from it; each test
        // keeps its Ground alive throughout.
        w.rayTest = [this](const Math::Vector3& from, const Math::Vector3& to) { return cast(from, to); };
        w.centre = centre;
        // Forward along -Z; whirlSpot places its anchor 5 m along this direction.
        w.forward = {0.0f, 0.0f, -1.0f};
        w.wind = wind;
        w.clock = clock;
        return w;
    }
};

// Level floor at height 0 up to x = at, and a floor at height low from there on.
Ground dropping(float at, float low) {
    Ground ground;
    ground.dropAt = at;
    ground.lowFloor = low;
    return ground;
}

Ground roofed() {
    Ground ground;
    ground.roof = true;
    return ground;
}

// Walls only for rays heading toward -x, at `distance` from each ray's start.
Ground walledAlongMinusX(float distance) {
    Ground ground;
    ground.wallAt = distance;
    ground.wallOnlyAlongMinusX = true;
    return ground;
}

// A world without a ray test: nothing is scattered or lifted, flights run on.
LitterWorld bare(int32_t clock, float wind = 0.0f) {
    // rayTest is left empty; the centre stays at its default.
    LitterWorld world;
    world.clock = clock;
    world.wind = wind;
    return world;
}

// Clearing the whole item first drops flight fields left from any earlier use of the slot.
void lay(LitterItem& item, const Math::Vector3& at) {
    item = LitterItem{};
    item.state = LitterItem::Resting;
    item.rest = at;
}

// Every slot holds a resting piece on a 4 m grid around the origin, 0.1 m above the floor.
Litter fullGrid() {
    // Fills slots in rows of eight: x runs from -7 to 7 in 2 m steps, and each row of eight sits 2
    // m further along z, starting at -3.
    Litter litter;
    for (size_t i = 0; i < Litter::kSlots; ++i)
        lay(litter.items[i], {float(i % 8) * 2.0f - 7.0f, 0.1f, float(i / 8) * 2.0f - 3.0f});
    return litter;
}

// Disabling lowers alpha by 5 per step from 255: 50 steps leave 5, the 51st reaches 0, after which
// a step must change nothing. Re-enabling raises it by 5 again.
TEST(Litter, SwitchedOffItFadesOutAndStops) {
    const Ground ground;
    Litter litter = fullGrid();
    litter.enabled = false;
    std::mt19937 random(kLitterSeed);
    int32_t clock = 0;
    for (int i = 0; i < 50; ++i)
        litter.step(Litter::kStep, ground.world({}, 0.0f, clock += kStepMs), random);
    // 255 - 50 * 5 = 5, which is still drawn at level 1.
    EXPECT_EQ(litter.alpha, 5);
    EXPECT_EQ(litter.fadeLevel(0, {}), 1);
    litter.step(Litter::kStep, ground.world({}, 0.0f, clock += kStepMs), random);
    EXPECT_EQ(litter.alpha, 0);
    EXPECT_EQ(litter.fadeLevel(0, {}), 0);

    // Faded out: no draw, no gust, no flight, no clean-up, even with the camera far away.
    const std::mt19937 before = random;
    const Litter faded = litter;
    for (int i = 0; i < 200; ++i)
        litter.step(Litter::kStep, ground.world({100.0f, 0.0f, 0.0f}, 1.0f, clock += kStepMs), random);
    // mt19937 equality compares the whole engine state, so any draw would make these differ.
    EXPECT_TRUE(random == before);
    for (size_t i = 0; i < Litter::kSlots; ++i) {
        EXPECT_EQ(litter.items[i].state, faded.items[i].state) << i;
        EXPECT_EQ(litter.items[i].rest, faded.items[i].rest) << i;
        EXPECT_EQ(litter.items[i].shown, faded.items[i].shown) << i;
    }

    litter.enabled = true;
    litter.step(Litter::kStep, ground.world({}, 0.0f, clock += kStepMs), random);
    EXPECT_EQ(litter.alpha, 5);
    EXPECT_EQ(litter.fadeLevel(0, {}), 1);
}

// With no wind, a gust comes every 32nd step and makes one draw whose low five bits name the slot
// that hops. Each hop lasts 1000 ms and rises at most 0.26 m, and every piece lands back on its
// rest point.
TEST(Litter, CalmWeatherHopsOnePieceEvery32Steps) {
    const Ground ground;
    Litter litter = fullGrid();
    const Litter start = litter;
    std::mt19937 random(kLitterSeed);
    std::mt19937 reference(kLitterSeed);
    int32_t clock = 0;
    float highest = 0.0f;
    int hops = 0;
    // 12 gust checks at n = 32 to 384, plus 31 more steps so the final 1000 ms hop, about 30 steps
    // of 33 ms, can land.
    for (int n = 1; n <= 32 * 12 + 31; ++n) { // the last hop lands 31 steps after it starts
        clock += kStepMs;
        litter.step(Litter::kStep, ground.world({}, 0.0f, clock), random);
        // The reference draws only at gust steps, mirroring the single draw Litter is expected to
        // make there.
        if (n % 32 == 0) {
            const LitterItem& lifted = litter.items[litterDraw(reference) & 31];
            // A pick counts as a hop only when that piece is flying and its flight began at this
            // step's clock.
            if (lifted.flightStart == uint32_t(clock) && lifted.state == LitterItem::Flying) {
                ++hops;
                EXPECT_EQ(lifted.flightLength, 1000u);
            }
        }
        for (const LitterItem& item : litter.items)
            if (item.state == LitterItem::Flying)
                highest = std::max(highest, item.shown.y - item.rest.y);
    }
    // Equal states mean Litter drew exactly as often as the reference: once per gust and nowhere
    // else.
    EXPECT_TRUE(random == reference); // one draw per gust and nothing else
    // At least 10 of the 12 picks must produce a hop.
    EXPECT_GE(hops, 10);
    EXPECT_GT(highest, 0.2f);
    // A small tolerance above 0.26 m covers float rounding of the arc.
    EXPECT_LE(highest, 0.26f + 1e-5f);
    for (size_t i = 0; i < Litter::kSlots; ++i) {
        EXPECT_EQ(litter.items[i].state, LitterItem::Resting) << i;
        EXPECT_NEAR(litter.items[i].rest.x, start.items[i].rest.x, 1e-6f) << i;
        EXPECT_NEAR(litter.items[i].rest.y, start.items[i].rest.y, 1e-6f) << i;
        EXPECT_NEAR(litter.items[i].rest.z, start.items[i].rest.z, 1e-6f) << i;
    }
}

TEST(Litter, GustsCarryPiecesDownwindUnlessTheGroundDrops) {
    const struct {
        const char* name;
        Ground ground;
        bool flies;
    } cases[] = {
        {"level ground", Ground{}, true},
        {"a 2 m drop downwind", dropping(1.0f, -2.0f), false},
        {"a 1 m drop downwind", dropping(1.0f, -1.0f), true},
    };
    for (const auto& c : cases) {
        Litter litter;
        // Every slot starts on the same spot, so whichever slot the gust picks has the same start.
        for (LitterItem& item : litter.items)
            lay(item, {0.0f, 0.1f, 0.0f});
        std::mt19937 random(kLitterSeed);
        // Wind 0.5: a gust every second step, 1.5 m along x and z, for 1750 ms.
        litter.step(Litter::kStep, c.ground.world({}, 0.5f, 0), random);
        litter.step(Litter::kStep, c.ground.world({}, 0.5f, 0), random);
        const auto flying = std::ranges::count(litter.items, LitterItem::Flying, &LitterItem::state);
        EXPECT_EQ(flying, c.flies ? 1 : 0) << c.name;
        if (!c.flies)
            continue;
        const auto piece = std::ranges::find(litter.items, LitterItem::Flying, &LitterItem::state);
        EXPECT_EQ(piece->flightLength, 1750u) << c.name;
        // A bare world has no ray test, so the rest of the flight runs on the clock alone; at 1749
        // ms the piece is within 0.02 m of its 1.5 m target.
        litter.step(Litter::kStep, bare(1749, 0.5f), random);
        EXPECT_EQ(piece->state, LitterItem::Flying) << c.name;
        EXPECT_NEAR(piece->shown.x, 1.5f, 0.02f) << c.name;
        // At clock 1750, equal to flightLength, the flight ends and the landing point becomes the
        // new rest.
        litter.step(Litter::kStep, bare(1750, 0.5f), random);
        EXPECT_EQ(piece->state, LitterItem::Resting) << c.name;
        EXPECT_FLOAT_EQ(piece->rest.x, 1.5f) << c.name;
        EXPECT_FLOAT_EQ(piece->rest.z, 1.5f) << c.name;
        // Rest height is the floor under the landing point plus the 0.1 m the piece started above
        // its floor. The 1 m drop begins at x = 1, so that case lands at -1 + 0.1 = -0.9.
        EXPECT_FLOAT_EQ(piece->rest.y, (c.ground.dropAt < 1.5f ? c.ground.lowFloor : 0.0f) + 0.1f) << c.name;
    }
}

// The fade level depends on camera distance and alpha. It is 99 out to 16 m, falls through 49 at
// 17.5 m and 2 at 18.9 m, reaches 0 from 19 m on, and is about halved at alpha 128.
TEST(Litter, FadeByDistanceFromTheCamera) {
    const struct {
        float distance;
        int32_t alpha;
        int32_t level;
    } cases[] = {
        {0.0f, 255, 99}, {10.0f, 255, 99}, {15.99f, 255, 99}, {16.0f, 255, 99}, {17.5f, 255, 49},
        {18.9f, 255, 2}, {19.0f, 255, 0},  {25.0f, 255, 0},   {10.0f, 128, 50}, {17.5f, 128, 25},
    };
    for (const auto& c : cases) {
        Litter litter;
        litter.alpha = c.alpha;
        // Offsetting along z only keeps the horizontal distance equal to c.distance while the
        // camera sits 4.9 m above the piece.
        lay(litter.items[3], {3.0f, 0.1f, 4.0f + c.distance}); // straight behind a camera at (3, 5, 4)
        EXPECT_EQ(litter.fadeLevel(3, {3.0f, 5.0f, 4.0f}), c.level) << c.distance << " m, alpha " << c.alpha;
        // A flying piece is measured where it is drawn.
        litter.items[3].state = LitterItem::Flying;
        litter.items[3].shown = litter.items[3].rest;
        // If fadeLevel measured from rest, moving rest this far away would give level 0; an
        // unchanged level shows it measures flying pieces from shown.
        litter.items[3].rest = {500.0f, 0.0f, 500.0f};
        EXPECT_EQ(litter.fadeLevel(3, {3.0f, 5.0f, 4.0f}), c.level) << c.distance << " m flying";
    }
    Litter litter;
    // A free slot gives 0 even at the default alpha of 255.
    EXPECT_EQ(litter.fadeLevel(0, {}), 0); // a free slot
    // A NaN coordinate must give level 0, not a level from an undefined distance.
    lay(litter.items[0], {std::nanf(""), 0.0f, 0.0f});
    EXPECT_EQ(litter.fadeLevel(0, {}), 0);
}

// Where the whirl's spot falls: two draws of the generator around 5 m ahead of the camera.
Math::Vector3 whirlSpot(std::mt19937 random, const LitterWorld& world) {
    const Math::Vector3 anchor = world.centre + Math::normalize(world.forward) * 5.0f;
    const float x = float(litterDraw(random) & 2047) / 2047.0f * 12.0f - 6.0f;
    const float z = float(litterDraw(random) & 2047) / 2047.0f * 12.0f - 6.0f;
    return {anchor.x + x, anchor.y, anchor.z + z};
}

// A whirl lifts resting pieces that lie closer to its spot than a reach, and the nearer a piece,
// the more turns it makes. Open ground gives a 9 m reach, a roof or a wall at 1.9 m gives 0, and a
// wall at 4 m shortens the reach to 4 m.
TEST(Litter, AWhirlLiftsPiecesNearItsSpot) {
    const float distances[] = {0.5f, 3.0f, 5.0f, 8.5f, 10.0f};
    const struct {
        const char* name;
        Ground ground;
        float reach; // pieces closer than this fly
    } cases[] = {
        {"open ground", Ground{}, 9.0f},
        {"under a roof", roofed(), 0.0f},
        {"a wall 1.9 m away", walledAlongMinusX(1.9f), 0.0f},
        {"a wall 4 m away", walledAlongMinusX(4.0f), 4.0f},
    };
    for (const auto& c : cases) {
        // Clock 5000 must become each lifted piece's flightStart.
        const LitterWorld world = c.ground.world({2.0f, 1.5f, 3.0f}, 1.0f, 5000);
        std::mt19937 random(kLitterSeed);
        const Math::Vector3 spot = whirlSpot(random, world);
        Litter litter;
        for (size_t i = 0; i < std::size(distances); ++i) {
            const float angle = float(i) * 1.3f;
            // Pieces go in even slots at different bearings (i * 1.3 rad), leaving odd slots free
            // to show that the whirl fills none.
            lay(litter.items[i * 2],
                {spot.x + distances[i] * std::sin(angle), 0.1f, spot.z + distances[i] * std::cos(angle)});
        }
        litter.whirl(world, random);
        for (size_t i = 0; i < std::size(distances); ++i) {
            const LitterItem& item = litter.items[i * 2];
            const bool flies = distances[i] < c.reach;
            ASSERT_EQ(item.state, flies ? LitterItem::Flying : LitterItem::Resting)
                << c.name << ", " << distances[i];
            if (!flies)
                continue;
            EXPECT_EQ(item.flightKind, LitterItem::Whirl);
            EXPECT_EQ(item.flightStart, 5000u);
            // Whirl flights last 10000 ms plus up to 2047 ms and lift between 3 and 5.048 m.
            EXPECT_GE(item.flightLength, 10000u);
            EXPECT_LE(item.flightLength, 12047u);
            EXPECT_GE(item.lift, 3.0f);
            EXPECT_LE(item.lift, 5.048f);
            // Turns are floor((1 - d / reach) * 10), at least 1. On open ground, d = 0.5 gives
            // floor(9.44) = 9, and d = 8.5 gives 0, raised to 1; with the 4 m wall, d = 3 gives
            // floor(2.5) = 2.
            EXPECT_EQ(item.turns, std::max(1, int(std::floor((1.0f - distances[i] / c.reach) * 10.0f))))
                << c.name << ", " << distances[i];
        }
        EXPECT_EQ(litter.items[1].state, LitterItem::Free);
    }
}

// Whirled pieces stay airborne no longer than their flight length, never land before 10000 ms,
// travel more than 1 m from home on the way, and come back to their exact rest points.
TEST(Litter, WhirledPiecesComeBackToTheirSpots) {
    const Ground ground;
    const LitterWorld start = ground.world({}, 1.0f, 0);
    std::mt19937 random(kLitterSeed);
    // The same spot whirl will choose, since whirlSpot works on a copy of the generator.
    const Math::Vector3 spot = whirlSpot(random, start);
    Litter litter;
    // Six pieces 1 m apart along x, from -2.5 to 2.5 m around the spot and 1 m along z, at the
    // spot's height plus 0.1.
    for (size_t i = 0; i < 6; ++i)
        lay(litter.items[i], spot + Math::Vector3{float(i) - 2.5f, 0.1f, 1.0f});
    const Litter before = litter;
    litter.whirl(start, random);
    ASSERT_TRUE(std::ranges::all_of(litter.items.begin(), litter.items.begin() + 6,
                                    [](const LitterItem& item) { return item.state == LitterItem::Flying; }));
    float farthest = 0.0f;
    // 12100 ms is past the longest whirl flight of 12047 ms, so every piece has landed by the end.
    for (int32_t clock = 0; clock <= 12100; clock += kStepMs) {
        litter.step(Litter::kStep, bare(clock), random);
        for (size_t i = 0; i < 6; ++i) {
            const LitterItem& item = litter.items[i];
            if (item.state == LitterItem::Flying) {
                farthest = std::max(farthest, horizontal(item.shown, before.items[i].rest));
                // Flights start at 0, so a flying piece's clock must stay below its length.
                EXPECT_LT(uint32_t(clock), item.flightLength) << i;
            } else {
                // No whirl flight is shorter than 10000 ms, so no piece rests again before then.
                EXPECT_GE(uint32_t(clock), 10000u) << i;
            }
        }
    }
    EXPECT_GT(farthest, 1.0f); // they went round
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(litter.items[i].state, LitterItem::Resting) << i;
        EXPECT_NEAR(litter.items[i].rest.x, before.items[i].rest.x, 1e-5f) << i;
        EXPECT_NEAR(litter.items[i].rest.y, before.items[i].rest.y, 1e-5f) << i;
        EXPECT_NEAR(litter.items[i].rest.z, before.items[i].rest.z, 1e-5f) << i;
    }
}

// While the camera is in a cutscene, a latch holds far pieces in place and only one new piece is
// scattered, at the edge of view. Once the cutscene ends, pieces beyond 20 m go and new ones fill
// in around the camera.
TEST(Litter, AfterACutSceneCameraFarPiecesGoAndNewOnesCome) {
    const Ground ground;
    const Math::Vector3 camera{0.0f, 2.0f, 0.0f};
    Litter litter;
    for (size_t i = 10; i < 20; ++i) // 25 m away: beyond the clean-up's reach
        lay(litter.items[i], {25.0f * std::sin(float(i)), 0.1f, 25.0f * std::cos(float(i))});
    std::mt19937 random(kLitterSeed);
    LitterWorld world = ground.world(camera, 0.0f, 1000);
    world.cutsceneCamera = true;
    litter.step(Litter::kStep, world, random); // slots 2 and 3 checked; one piece at the edge of view
    EXPECT_TRUE(litter.cutsceneLatch);
    auto resting = [&] { return std::ranges::count(litter.items, LitterItem::Resting, &LitterItem::state); };
    // The 10 far pieces plus the new edge piece; the far ones survive while the latch holds.
    ASSERT_EQ(resting(), 11);
    const LitterItem edge = litter.items[0];
    EXPECT_GE(horizontal(edge.rest, camera), 19.0f);
    EXPECT_LE(horizontal(edge.rest, camera), 20.0f);

    // Clearing the flag releases the latch on the next step, which removes pieces beyond 20 m and
    // scatters 30 more in that one step.
    world.cutsceneCamera = false;
    litter.step(Litter::kStep, world, random);
    EXPECT_FALSE(litter.cutsceneLatch);
    EXPECT_EQ(resting(), 31); // the edge piece and 30 new ones
    // Every resting piece lies within 20 m horizontally, with a small float tolerance.
    for (const LitterItem& item : litter.items)
        EXPECT_TRUE(item.state != LitterItem::Resting || horizontal(item.rest, camera) <= 20.0f + 1e-4f);
    // The edge piece scattered during the cutscene stays in slot 0 untouched.
    EXPECT_EQ(litter.items[0].rest, edge.rest);
}

// Scattering needs both a ray test and a floor found by the ray down. Without a floor, slot 0
// stays free; without a ray test, nothing is drawn either.
TEST(Litter, ScatteringNeedsAFloorAndARayTest) {
    const Ground ground;
    std::mt19937 random(kLitterSeed);
    Litter litter;
    LitterWorld world = ground.world({}, 0.0f, 0);
    world.centre.y = -1.0f; // under the floor: the ray down finds nothing
    litter.step(Litter::kStep, world, random);
    EXPECT_EQ(litter.items[0].state, LitterItem::Free);
    const std::mt19937 before = random;
    // A default LitterWorld has no ray test.
    litter.step(Litter::kStep, LitterWorld{}, random);
    EXPECT_EQ(litter.items[0].state, LitterItem::Free);
    EXPECT_TRUE(random == before);
}

// advance adds the frame time to a remainder and runs as many whole kStep steps as fit. 0.1 s runs
// two steps, and 0.02 s more completes a third from the leftover; alpha stays at 255 while
// enabled.
TEST(Litter, AdvanceRunsWholeSteps) {
    Litter litter;
    std::mt19937 random(kLitterSeed);
    litter.advance(0.1f, LitterWorld{}, random);
    EXPECT_EQ(litter.stepCounter, 2);
    litter.advance(0.02f, LitterWorld{}, random);
    EXPECT_EQ(litter.stepCounter, 3);
    EXPECT_EQ(litter.alpha, 255);
}

} // namespace
