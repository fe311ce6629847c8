/*
 * Simulates the litter in fixed 1/30 s steps. advance feeds whole steps to step, which fades alpha
 * toward the litter switch, frees distant resting pieces a pair of slots at a time, scatters new
 * ones through the level's ray test, moves flying pieces and now and then starts a gust or a
 * whirlwind. Flights are timed by the world clock in milliseconds rather than by dt, so fly reads
 * the flightStart and flightLength written when the flight began. Every random choice takes
 * fifteen bits from the shared generator.
 */
#include "Game/Session/litter.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

// 256 units make 256 × 0.02453125 = 6.28, so a masked byte times this gives an angle from 0 to
// about 6.26.
constexpr float kTurnPerUnit = 0.02453125f; // a byte's worth of a full turn
constexpr float kFullTurn = 6.28f;
constexpr float kClearDistanceSquared = 400.0f; // 20 m
// Seventeen keys bound sixteen segments; fly picks a segment j from 0 to 15 and reads keys j and j
// + 1.
constexpr int kKeyframes = 17;

// How far along its drift a gust has carried a piece, and the height curve every flight shares.
constexpr std::array<float, kKeyframes> kGustProgress{0.0f,  0.05f, 0.12f, 0.25f, 0.42f, 0.57f,
                                                      0.68f, 0.8f,  0.86f, 0.9f,  0.93f, 0.95f,
                                                      0.96f, 0.97f, 0.98f, 0.99f, 1.0f};
// The height curve starts and ends at 0 and peaks at 1.3 times lift, so a flight leaves and lands
// on its straight base line.
constexpr std::array<float, kKeyframes> kFlightHeight{0.0f,  0.2f, 0.5f, 0.9f,  1.2f, 1.25f, 1.3f, 1.2f, 1.1f,
                                                      0.95f, 0.8f, 0.6f, 0.45f, 0.3f, 0.2f,  0.1f, 0.0f};

// Fifteen bits of one output.
uint32_t draw(std::mt19937& random) {
    // Keeps the top 15 of mt19937's 32 bits, 0 to 32767; callers mask further with & 255, & 31 or
    // & 2047.
    return random() >> 17;
}

// std::hypot's float result without the call: the squares of floats are exact in double, and the
// double root rounds once to float as it does there.
float planeDistance(const Math::Vector3& a, const Math::Vector3& b) {
    const double dx = a.x - b.x, dz = a.z - b.z;
    return static_cast<float>(std::sqrt(dx * dx + dz * dz));
}

// j must be at most 15 so that j + 1 stays inside the array.
float keyframe(const std::array<float, kKeyframes>& keys, int64_t j, float blend) {
    return keys[size_t(j)] * (1.0f - blend) + keys[size_t(j + 1)] * blend;
}

} // namespace

void Litter::advance(float dt, const LitterWorld& world, std::mt19937& random) {
    // Time below one step carries to the next call; a long frame runs several steps in a row, e.g.
    // dt 0.1 gives about three.
    accumulator += dt;
    while (accumulator >= kStep) {
        accumulator -= kStep;
        step(kStep, world, random);
    }
}

void Litter::step(float dt, const LitterWorld& world, std::mt19937& random) {
    // Incremented through uint32_t so the counter wraps instead of overflowing a signed int.
    stepCounter = static_cast<int32_t>(static_cast<uint32_t>(stepCounter) + 1u);
    const uint32_t n = static_cast<uint32_t>(stepCounter);
    // Alpha moves 5 per step, so a full fade takes 51 steps, 1.7 s; at 0 the step ends here, and
    // pieces freeze with nothing cleared or scattered.
    alpha = enabled ? std::min(alpha + 5, 255) : std::max(alpha - 5, 0);
    if (alpha == 0)
        return;

    bool reset = false;
    if (world.cutsceneCamera) {
        cutsceneLatch = true;
    } else {
        // reset is true only on the first step after a cut-scene camera ends; it widens both the
        // clearing and the scattering.
        reset = cutsceneLatch;
        cutsceneLatch = false;
    }
    clearFar(world, reset, n);
    scatter(world, reset, random);
    for (LitterItem& item : items)
        if (item.state == LitterItem::Flying)
            fly(item, dt, world.clock);

    // A non-finite wind counts as calm.
    const float wind = std::isfinite(world.wind) ? world.wind : 0.0f;
    // Whirlwinds are tried once every 128 steps, about 4.3 s.
    if (wind > 0.15f && n % 128 == 76)
        whirl(world, random);
    // Steps between gust tries: wind 0.3 gives 8, one try every 0.27 s; from 0.7 up a gust is
    // tried every step.
    const uint32_t period = wind < 0.1f ? 32 : wind < 0.4f ? 8 : wind < 0.7f ? 2 : 1;
    if (n % period == 0)
        gust(world, wind, random);
}

void Litter::clearFar(const LitterWorld& world, bool reset, uint32_t n) {
    // Normally n % 16 picks two slots, so all 32 are checked every 16 steps. Only resting pieces
    // over 20 m from the camera on the ground plane are freed.
    const size_t first = reset ? 0 : 2 * (n % 16);
    const size_t end = reset ? kSlots : first + 2;
    for (size_t i = first; i < end; ++i) {
        LitterItem& item = items[i];
        const float dx = item.rest.x - world.centre.x;
        const float dz = item.rest.z - world.centre.z;
        if (item.state == LitterItem::Resting && dx * dx + dz * dz > kClearDistanceSquared)
            item.state = LitterItem::Free;
    }
}

void Litter::scatter(const LitterWorld& world, bool reset, std::mt19937& random) {
    if (!world.rayTest)
        return;
    // After a cut-scene camera the pieces come anywhere within 20 m, else at the edge of view.
    const int attempts = reset ? 30 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // A failed ground test leaves the slot free for the next attempt, so a reset may fill
        // fewer than 30 slots.
        const auto slot = std::ranges::find(items, LitterItem::Free, &LitterItem::state);
        if (slot == items.end())
            return;
        const uint32_t r1 = draw(random);
        // After a reset 0 to 20 m out (255 × 0.078431375 = 20); otherwise a ring 19 to 20 m out,
        // just inside the clearing distance.
        const float distance = reset ? float(r1 & 255) * 0.078431375f : 19.0f + float(r1 & 255) / 255.0f;
        const uint32_t r2 = draw(random);
        const uint32_t r3 = draw(random);
        float direction;
        // An odd draw picks any heading; an even one stays within −0.5 to 0.496 rad of the
        // camera's heading.
        if (r2 & 1) {
            direction = float(r3 & 255) * kTurnPerUnit;
        } else {
            const float forwardX = world.forward.x == 0.0f ? 0.01f : world.forward.x;
            direction = std::atan2(forwardX, world.forward.z) + (float(r3 & 255) - 128.0f) / 256.0f;
        }
        // Headings run from +Z toward +X, matching the atan2(x, z) above.
        const Math::Vector3 point{world.centre.x + distance * std::sin(direction), world.centre.y,
                                  world.centre.z + distance * std::cos(direction)};
        // Probes 20 m down from camera height; ground with normal.y below 0.5, steeper than 60°,
        // is refused.
        const LitterRayHit ground = world.rayTest(point, point - Math::Vector3{0.0f, 20.0f, 0.0f});
        if (!ground.hit || ground.normal.y < 0.5f)
            continue;
        *slot = LitterItem{};
        slot->state = LitterItem::Resting;
        slot->rest = {point.x, ground.point.y + 0.1f, point.z};
        slot->spin = float(draw(random) & 255) * kTurnPerUnit;
    }
}

void Litter::fly(LitterItem& item, float dt, int32_t clock) const {
    // The uint32_t subtraction stays correct across clock wrap; widening to int64_t keeps elapsed
    // * 16 from overflowing.
    const int64_t elapsed = static_cast<uint32_t>(clock) - item.flightStart;
    const int64_t length = item.flightLength;
    // Also ends a zero-length flight without a division by zero. A whirl has no drift, so it lands
    // where it rose.
    if (elapsed >= length) {
        item.state = LitterItem::Resting;
        item.rest = {item.rest.x + item.driftX, item.landingHeight, item.rest.z + item.driftZ};
        return;
    }
    const float progress = float(elapsed) / float(length);
    // Example: length 1000, elapsed 500 gives segment 62, j = 8, blend = (500 − 496) / 62 ≈ 0.06.
    const int64_t segment = std::max<int64_t>(length / 16, 1);
    const int64_t j = std::min<int64_t>(elapsed * 16 / length, 15);
    const float blend = float(elapsed - segment * j) / float(segment);
    item.shown.y = keyframe(kFlightHeight, j, blend) * item.lift + item.landingHeight * progress +
                   item.rest.y * (1.0f - progress);
    if (item.flightKind == LitterItem::Whirl) {
        // 0.5 − 0.5 cos eases the angle from 0 up to turns full turns, slow at both ends, so the
        // piece circles the whirl centre back round to its start.
        const float angle = float(item.turns) * (0.5f - 0.5f * std::cos(3.14f * progress)) * kFullTurn;
        const float x = item.rest.x - item.whirlX;
        const float z = item.rest.z - item.whirlZ;
        item.shown.x = item.whirlX + x * std::cos(angle) + z * std::sin(angle);
        item.shown.z = item.whirlZ + z * std::cos(angle) - x * std::sin(angle);
    } else {
        const float along = keyframe(kGustProgress, j, blend);
        item.shown.x = item.rest.x + item.driftX * along;
        item.shown.z = item.rest.z + item.driftZ * along;
    }
    // Spin turns at 2 rad/s and wraps at 6.28.
    item.spin += 2.0f * dt;
    if (item.spin > kFullTurn)
        item.spin -= kFullTurn;
}

void Litter::gust(const LitterWorld& world, float wind, std::mt19937& random) {
    if (!world.rayTest)
        return;
    // One random slot of 32; the try is wasted unless that piece is resting.
    LitterItem& item = items[draw(random) & 31];
    if (item.state != LitterItem::Resting)
        return;
    item.flightStart = static_cast<uint32_t>(world.clock);
    // Wind 0.4 gives 1600 ms.
    item.flightLength = static_cast<uint32_t>(std::clamp(std::floor(wind * 1500.0f + 1000.0f), 0.0f, 1e9f));
    item.lift = 0.2f;
    // The same drift on X and Z means each gust carries the piece toward +X +Z, 3 m per unit of
    // wind.
    item.driftX = item.driftZ = 3.0f * wind;
    const Math::Vector3 from = item.rest + Math::Vector3{3.0f * wind, 3.0f, 3.0f * wind};
    const LitterRayHit landing = world.rayTest(from, from - Math::Vector3{0.0f, 10.0f, 0.0f});
    item.landingHeight = landing.point.y + 0.1f;
    // The negated comparisons also refuse NaN. A refused piece stays resting, so the flight fields
    // written above are not read.
    if (!landing.hit || !(landing.normal.y > 0.5f) || !(std::fabs(item.landingHeight - item.rest.y) <= 1.5f))
        return;
    item.state = LitterItem::Flying;
    item.flightKind = LitterItem::Gust;
    item.shown = item.rest;
}

void Litter::whirl(const LitterWorld& world, std::mt19937& random) {
    if (!world.rayTest)
        return;
    const float forwardLength = Math::length(world.forward);
    // A near-zero forward falls back to 5 m along +Z.
    const Math::Vector3 ahead =
        forwardLength < 0.00001f ? Math::Vector3{0.0f, 0.0f, 5.0f} : world.forward * (5.0f / forwardLength);
    const Math::Vector3 anchor = world.centre + ahead;
    // (draw & 2047) / 2047 spans 0 to 1, giving −6 to 6 m on each axis.
    const float offsetX = float(draw(random) & 2047) / 2047.0f * 12.0f - 6.0f;
    const float offsetZ = float(draw(random) & 2047) / 2047.0f * 12.0f - 6.0f;
    const Math::Vector3 spot{anchor.x + offsetX, anchor.y, anchor.z + offsetZ};
    if (world.rayTest(spot, spot + Math::Vector3{0.0f, 100.0f, 0.0f}).hit)
        return; // under a roof
    float radius = 9.0f;
    // Each wall hit shrinks radius, so later rays are cast only that far; a wall within 2 m
    // cancels the whirl.
    for (const Math::Vector3 direction :
         {Math::Vector3{1.0f, 0.0f, 0.0f}, Math::Vector3{-1.0f, 0.0f, 0.0f}, Math::Vector3{0.0f, 0.0f, 1.0f},
          Math::Vector3{0.0f, 0.0f, -1.0f}}) {
        const LitterRayHit wall = world.rayTest(spot, spot + direction * radius);
        if (!wall.hit)
            continue;
        const float distance = Math::length(wall.point - spot);
        if (distance < 2.0f)
            return;
        radius = distance;
    }
    for (LitterItem& item : items) {
        const float distance = planeDistance(item.rest, spot);
        if (item.state != LitterItem::Resting || !(distance < radius))
            continue;
        item.state = LitterItem::Flying;
        item.flightKind = LitterItem::Whirl;
        item.flightStart = static_cast<uint32_t>(world.clock);
        // 10 to about 12 s.
        item.flightLength = (draw(random) & 2047) + 10000;
        item.whirlX = spot.x;
        item.whirlZ = spot.z;
        item.landingHeight = item.rest.y;
        item.lift = float(draw(random) & 2047) * 0.001f + 3.0f;
        item.driftX = item.driftZ = 0.0f;
        item.shown = item.rest;
        // Pieces nearer the centre turn more: distance 2 in radius 9 gives floor(7.8) = 7 turns,
        // and the minimum is 1.
        item.turns = static_cast<uint8_t>(std::max(1.0f, std::floor((1.0f - distance / radius) * 10.0f)));
    }
}

int32_t Litter::fadeLevel(size_t slot, const Math::Vector3& camera) const {
    if (items[slot].state == LitterItem::Free)
        return 0;
    const float distance = planeDistance(shownPosition(slot), camera);
    if (!(distance < 19.0f))
        return 0;
    // Alpha 255 gives 25500 >> 8 = 99.
    if (distance < 16.0f)
        return (alpha * 100) >> 8;
    // Linear from 100 at 16 m to 0 at 19 m, then scaled by alpha: 17.5 m gives 50, and 50 × 255 >>
    // 8 = 49.
    return static_cast<int32_t>(std::lround(100.0f - (distance - 16.0f) * 100.0f / 3.0f)) * alpha >> 8;
}

} // namespace Game
