/*
 * Runs a small flock of crows in fixed steps: an accumulator feeds whole steps, and each step may
 * fly a crow in or settle crows on bodies, frees one far or passed crow, then moves the flyers and
 * lifts ground crows the player comes near. `count` must match the active slots: every fill
 * increments it and `free` decrements it. Flying crows wait until the world clock passes
 * `flightStart`. The pose queries read a slot and a clock and change nothing.
 */
#include "Game/Session/crows.h"

#include "Game/Session/point_segment.h"
#include "Game/Session/session_random.h"
#include "Math/angles.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

constexpr float kFlyInDistance = 27.0f;
constexpr float kLeaveDistance = 30.0f;
constexpr float kBodyNear = 22.0f;
constexpr float kBodyFar = 30.0f;
constexpr float kTakeOffDistance = 5.0f;
constexpr float kHitRadius = 0.5f;
constexpr float kTiny = 0.00001f;
constexpr int32_t kTakeOffTries = 11;

// With no sight test set, every line counts as clear.
bool clearLine(const CrowWorld& world, const Math::Vector3& from, const Math::Vector3& to) {
    return !world.sightTest || world.sightTest(from, to);
}

// sin of the phase (clock + offset) within the period, as an angle over a whole turn.
float flapWave(int32_t clock, uint32_t offset, uint32_t period) {
    // The mask gives the phase only when `period` is a power of two. The offset shifts each slot's
    // wave so the crows do not flap in step.
    const uint32_t phase = (static_cast<uint32_t>(clock) + offset) & (period - 1);
    return std::sin(static_cast<float>(phase) * Math::kTwoPi / static_cast<float>(period));
}

} // namespace

void Crows::advance(float dt, const CrowWorld& world, std::mt19937& random) {
    accumulator += dt;
    // Leftover time below one step stays in the accumulator for the next call.
    while (accumulator >= kStepTime) {
        accumulator -= kStepTime;
        step(kStepTime, world, random);
    }
}

// Resets the slot to a fresh crow and keeps `count` in line with the active slots.
void Crows::free(Crow& crow) {
    crow = Crow{};
    --count;
}

void Crows::flyIn(const CrowWorld& world, std::mt19937& random) {
    // This is the first slot whose `active` is 0. With none free, no crow comes.
    const auto slot = std::ranges::find(slots, uint8_t{0}, &Crow::active);
    if (slot == slots.end())
        return;
    const Math::Vector3& centre = world.centre;
    const Math::Vector3 flat{world.forward.x, 0.0f, world.forward.z};
    float direction = 0.0f;
    // Half the time the bearing is any direction; a byte times this factor spans about 0 to 6.26
    // radians. Otherwise it lies within about half a radian of the view's facing.
    if (randomByte(random) & 1u) {
        direction = static_cast<float>(randomByte(random)) * 0.02453125f;
    } else {
        const float facing = std::atan2(world.forward.x, world.forward.z);
        direction = facing + (static_cast<float>(randomByte(random)) - 128.0f) * 0.00390625f;
    }
    const float rise = 8.0f * elevenBitFraction(random);
    const Math::Vector3 start{centre.x + kFlyInDistance * std::sin(direction), centre.y + rise,
                              centre.z + kFlyInDistance * std::cos(direction)};
    const float flatLength = Math::length(flat);
    // The crow heads for a point 8 units ahead of the centre along the flattened forward, at its
    // own start height. If forward has no horizontal part, it aims 8 units along +z instead.
    Math::Vector3 aim =
        flatLength > kTiny ? centre + flat * (8.0f / flatLength) : centre + Math::Vector3{0, 0, 8};
    aim.y = start.y;
    const Math::Vector3 toAim = aim - start;
    const float aimLength = Math::length(toAim);
    const Math::Vector3 heading = aimLength < kTiny ? Math::Vector3{1.0f, 0.0f, 0.0f} : toAim / aimLength;
    // If 100 units of the heading are blocked, nothing is filled and no draw is undone, so this
    // step adds no crow.
    if (!clearLine(world, start, start + heading * 100.0f))
        return;
    Crow& crow = *slot;
    crow.active = 1;
    crow.flightKind = 1;
    crow.position = start;
    crow.velocity = crow.steering = heading * 3.0f;
    crow.heading = std::atan2(heading.x, heading.z);
    crow.flightStart = 0;
    crow.flapPeriod = Crow::kFlyInPeriod;
    ++count;
}

void Crows::settleAtBodies(const CrowWorld& world, std::mt19937& random) {
    for (const Math::Vector3& body : world.bodies) {
        const float distance = Math::length(body - world.centre);
        if (distance <= kBodyNear || distance >= kBodyFar ||
            !clearLine(world, body, body + Math::Vector3{0.0f, 100.0f, 0.0f}))
            continue;
        for (Crow& crow : slots) {
            // One qualifying body fills every free slot until `count` reaches kSlots, each crow
            // scattered up to 0.4 units around it.
            if (crow.active || count > kSlots - 1)
                continue;
            const float u1 = elevenBitFraction(random);
            const float u2 = elevenBitFraction(random);
            const float u3 = elevenBitFraction(random);
            crow = Crow{};
            crow.active = 1;
            crow.position = {body.x + 0.8f * u1 - 0.4f, body.y + 0.2f, body.z + 0.8f * u2 - 0.4f};
            crow.heading = 6.28f * u3;
            crow.flapPeriod = Crow::kGroundPeriod;
            ++count;
        }
    }
}

void Crows::takeOff(Crow& crow, const CrowWorld& world, std::mt19937& random) {
    // Bit 24 of one draw chooses the flight. A dive (kind 2) steers at the centre later. A flight
    // away (kind 1) tries up to 11 random climbing directions, and if none has a clear line of 30
    // units it keeps the last one tried.
    if (random() & (1u << 24)) {
        crow.flightKind = 2;
    } else {
        Math::Vector3 direction;
        for (int32_t attempt = 0; attempt < kTakeOffTries; ++attempt) {
            const float yaw = 6.28f * elevenBitFraction(random);
            const float climb = 0.4f * elevenBitFraction(random) + 0.2f;
            direction = Math::normalize({std::sin(yaw), climb, std::cos(yaw)});
            if (clearLine(world, crow.position, crow.position + direction * 30.0f))
                break;
        }
        crow.flightKind = 1;
        crow.steering = direction * 10.0f;
    }
    // The start velocity is one unit up plus a sideways jitter of about ±3.84 per axis.
    const float sideX = (static_cast<float>(randomByte(random)) - 128.0f) * 0.03f;
    const float sideZ = (static_cast<float>(randomByte(random)) - 128.0f) * 0.03f;
    crow.velocity = {sideX, 1.0f, sideZ};
    // The top 9 bits of a draw delay the flight by 0 to 511 clock units.
    crow.flightStart = static_cast<uint32_t>(world.clock) + (random() >> 23);
}

void Crows::step(float dt, const CrowWorld& world, std::mt19937& random) {
    const int32_t n = ++stepCounter;
    // Because n % 256 == 6 implies n % 128 == 6, the two spawns never fall on the same step.
    // Settling happens every 128 steps and flying in every 256.
    if (world.crowsAllowed && count < kSlots) {
        if (n % 256 == 6)
            flyIn(world, random);
        else if (n % 128 == 101)
            settleAtBodies(world, random);
    }

    // Only one slot is checked for leaving each step, going round the slots in turn.
    Crow& checked = slots[static_cast<size_t>(n % kSlots)];
    if (checked.active) {
        random(); // drawn and not used
        const Math::Vector3 offset = checked.position - world.centre;
        // A diving crow leaves once it is behind the view's forward. Any crow leaves beyond 30
        // units horizontally.
        const bool behind = checked.flightKind == 2 && Math::dot(offset, world.forward) < 0.0f;
        if (behind || horizontalDistance(checked.position, world.centre) > kLeaveDistance)
            free(checked);
    }

    for (Crow& crow : slots) {
        if (!crow.active)
            continue;
        if (crow.flies()) {
            if (int64_t{world.clock} <= int64_t{crow.flightStart})
                continue;
            const bool diving = crow.flightKind == 2;
            if (diving) {
                const Math::Vector3 toCentre = world.centre - crow.position;
                if (const float distance = Math::length(toCentre); distance >= kTiny)
                    crow.steering = toCentre * (20.0f / distance);
            }
            // The velocity eases toward the steering. Divers take the full dt as their blend and
            // others half of it, capped at 1. For example, at dt 1/30 a flyer away moves 1/60 of
            // the way each step.
            const float g = diving ? std::min(dt, 1.0f) : std::min(dt / 2.0f, 1.0f);
            crow.velocity = crow.velocity * (1.0f - g) + crow.steering * g;
            crow.position += crow.velocity * dt;
            crow.heading = std::atan2(crow.steering.x, crow.steering.z);
        } else if (horizontalDistance(crow.position, world.playerFeet) < kTakeOffDistance) {
            takeOff(crow, world, random);
        }
    }
}

std::vector<Math::Vector3> Crows::alongSegment(const Math::Vector3& a, const Math::Vector3& b) {
    std::vector<Math::Vector3> struck;
    for (Crow& crow : slots)
        if (crow.active && pointSegmentDistance(crow.position, a, b) <= kHitRadius) {
            struck.push_back(crow.position);
            free(crow);
        }
    return struck;
}

float Crows::bobOffset(int32_t slot, int32_t clock) const {
    return flightPose(slot, clock).bob;
}

float Crows::flapStrength(int32_t slot, int32_t clock) const {
    if (slot < 0 || slot >= kSlots)
        return 0.0f;
    const Crow& crow = slots[static_cast<size_t>(slot)];
    // Strength ramps from 0 at `flightStart` to 0.5 at 400 clock units later; for example, 200
    // units in gives 0.25. This query does not check that the crow flies.
    const int64_t flown = int64_t{clock} - int64_t{crow.flightStart};
    if (flown <= 0)
        return 0.0f;
    return flown >= 400 ? 0.5f : static_cast<float>(flown) / 400.0f * 0.5f;
}

Crows::WingPoints Crows::wingPoints(int32_t slot, int32_t clock) const {
    return flightPose(slot, clock).wings;
}

Crows::FlightPose Crows::flightPose(int32_t slot, int32_t clock) const {
    // Crows on the ground, free slots and bad slots all get a zero pose.
    if (slot < 0 || slot >= kSlots || !slots[static_cast<size_t>(slot)].flies())
        return {};
    const Crow& crow = slots[static_cast<size_t>(slot)];
    const float e = flapStrength(slot, clock);
    const uint32_t offset = 100u * static_cast<uint32_t>(slot);
    // The inner wave leads the outer one by a sixth of the period. Each wing point adds a
    // strength-scaled segment to the one before it, so r and v are the tip.
    const float inner = flapWave(clock, offset + crow.flapPeriod / 6, crow.flapPeriod);
    const float outer = flapWave(clock, offset, crow.flapPeriod);
    FlightPose pose;
    pose.bob = 0.1f * outer;
    WingPoints& w = pose.wings;
    w.p = e * std::cos(inner);
    w.q = -e * std::sin(inner);
    w.r = w.p + e * std::cos(outer);
    w.v = w.q - e * std::sin(outer);
    return pose;
}

} // namespace Game
