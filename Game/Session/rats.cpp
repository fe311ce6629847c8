/*
 * Simulates a fixed pool of rats around the player in steps of 1/30 s. advance adds frame time to
 * an accumulator and runs step once for each whole step due. It then slides walking or running
 * rats from moveStart to moveTarget by their age on the session clock. step refreshes the lure,
 * tries a spawn, checks one slot for leaving, ends finished moves, lets standing rats think, turns
 * their headings and squashes rats under a living player. think picks a flee, lure, wander or
 * follow target, and tryMove accepts it only after floor and sight checks through the RatWorld
 * callbacks.
 */
#include "Game/Session/rats.h"

#include "Game/Session/point_segment.h"
#include "Game/Session/session_random.h"
#include "Math/angles.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

using Math::Vector3;

constexpr uint8_t kWalk = 1;
constexpr uint8_t kRun = 2;
constexpr int64_t kWalkMs = 2000;
constexpr int64_t kRunMs = 600;
constexpr float kByteToAngle = 0.02453125f; // a random byte as an angle of (almost) a whole turn
constexpr float kTurnStep = 0.4f;
constexpr float kProbeDrop = 22.0f;
constexpr float kLureReach = 25.0f;
constexpr float kRatLeaveDistance = 30.0f;
constexpr float kFleeDistance = 3.0f;
constexpr float kSquashDistance = 0.35f;
constexpr float kShotReach = 0.5f;
constexpr float kDarkEnough = 1.5f; // a rat appears only on floors darker than this
constexpr float kTooBright = 1.7f;  // and walks onto brighter ones only when they are not brighter
constexpr float kSpawnHeightRange = 7.0f;

// Measures spread in the x-z plane only, so floor height differences never count toward flee,
// lure, follow or leave distances.
float groundGap(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The fraction of the way to a point `distance` away that a rat runs: at most 2.3 m, at most 3/4.
Vector3 partWay(const Vector3& from, const Vector3& to, float distance) {
    // For example, a point 10 m away gives factor 0.23, a 2.3 m run; one 2 m away gives min(0.75,
    // 1.15) = 0.75, a 1.5 m run. The callers here only pass distances of 1 m or more.
    return from + (to - from) * std::min(0.75f, 2.3f / distance);
}

// Widened to 64 bits so the difference of two int32 times cannot overflow.
int64_t moveAge(const Rat& rat, int32_t clock) {
    return int64_t{clock} - rat.moveStartTime;
}

} // namespace

std::vector<Vector3> Rats::advance(const RatWorld& world, float dt, std::mt19937& random) {
    std::vector<Vector3> squashed;
    if (std::isfinite(dt)) // a broken frame time must not spin the loop below for ever
        accumulator += dt;
    // Each whole kStep taken from the accumulator runs one step, and the remainder carries into
    // the next frame. For example, 0.01 left over plus dt 0.1 gives 0.11: three steps run and
    // about 0.01 remains.
    while (accumulator >= kStep) {
        accumulator -= kStep;
        step(world, random, squashed);
    }
    // Positions are interpolated by clock age, not by steps, so rats glide between steps. A walk
    // lasts 2000 ms and a run 600 ms, so a run 300 ms old sits halfway. At f of 1 or more the
    // position is left for step to snap to the target.
    for (Rat& rat : rats) {
        if (!rat.active || rat.moveKind == 0)
            continue;
        const float f = static_cast<float>(moveAge(rat, world.clock)) /
                        static_cast<float>(rat.moveKind == kWalk ? kWalkMs : kRunMs);
        if (f < 1.0f)
            rat.position = rat.moveStart + (rat.moveTarget - rat.moveStart) * f;
    }
    return squashed;
}

void Rats::step(const RatWorld& world, std::mt19937& random, std::vector<Vector3>& squashed) {
    // Incremented through uint32 so the counter wraps instead of overflowing a signed int; the
    // schedule below reads it unsigned.
    stepCounter = static_cast<int32_t>(static_cast<uint32_t>(stepCounter) + 1u);
    const auto n = static_cast<uint32_t>(stepCounter);

    // On one step in 64 the lure becomes the body nearest the centre within 25 m. With no such
    // body the lure switches off.
    if (n % 64 == 54) {
        lureActive = false;
        float nearest = kLureReach;
        for (const Vector3& body : world.bodies)
            if (const float d = Math::length(body - world.centre); d < nearest) {
                nearest = d;
                lure = body;
                lureActive = true;
            }
    }
    // A dead player overrides the lure on every step, drawing the rats to the player's feet.
    if (!world.playerAlive) {
        lureActive = true;
        lure = world.playerFeet;
    }

    // A spawn is tried on one step in 16 while below maximum. spawn can still reject the spot, so
    // the pool fills gradually.
    if (count < maximum && n % 16 == 6)
        spawn(world, random);

    // One slot is checked per step in turn, covering every slot once per 16 steps. A rat more than
    // 30 m from the centre on the ground is removed. The byte is drawn for any active slot,
    // whether or not the rat leaves.
    if (const auto slot = static_cast<int32_t>(n % kSlots); rats[size_t(slot)].active) {
        randomByte(random); // drawn and not used
        if (groundGap(rats[size_t(slot)].position, world.centre) > kRatLeaveDistance)
            remove(slot);
    }

    for (int32_t i = 0; i < kSlots; ++i) {
        Rat& rat = rats[size_t(i)];
        if (!rat.active)
            continue;
        // Taken before a finished move snaps the rat to its target, so the squash test at the end
        // uses the position from before that snap.
        const float playerDistance = groundGap(rat.position, world.playerFeet);
        const int64_t age = moveAge(rat, world.clock);
        // A move that has run its full time ends exactly on its target. Only a rat already
        // standing at the start of this step thinks, so each new decision comes at least one step
        // after the move ends.
        if ((rat.moveKind == kWalk && age >= kWalkMs) || (rat.moveKind == kRun && age >= kRunMs)) {
            rat.moveKind = 0;
            rat.position = rat.moveTarget;
        } else if (rat.moveKind == 0) {
            think(i, world, random);
        }
        // The difference is wrapped into [-pi, pi] so the rat turns the short way, at most 0.4 rad
        // per step. For example, heading 3.0 toward -3.0 gives -6.0, which wraps to about 0.28 and
        // snaps straight to -3.0.
        float turn = rat.headingTarget - rat.heading;
        if (std::fabs(turn) > Math::kPi)
            turn = std::remainder(turn, 2.0f * Math::kPi);
        if (std::fabs(turn) < kTurnStep)
            rat.heading = rat.headingTarget;
        else
            rat.heading += turn > 0.0f ? kTurnStep : -kTurnStep;
        // The position is recorded before remove zeroes the slot.
        if (world.playerAlive && playerDistance < kSquashDistance) {
            squashed.push_back(rat.position);
            remove(i);
        }
    }
}

void Rats::spawn(const RatWorld& world, std::mt19937& random) {
    // The caller has already checked count against maximum. A full array ends the attempt before
    // any random byte is drawn.
    const auto free = std::find_if(rats.begin(), rats.end(), [](const Rat& rat) { return !rat.active; });
    if (free == rats.end())
        return;
    // Half the rats appear ahead of the player, the other half anywhere around.
    const float direction = (randomByte(random) & 1u)
                                ? static_cast<float>(randomByte(random)) * kByteToAngle
                                : world.facing + (static_cast<float>(randomByte(random)) - 128.0f) / 256.0f;
    // The candidate sits spawnDistance out and 2 m above the centre, so the 22 m probe reaches
    // floors below it. The negated comparisons also reject a NaN height or brightness. A rejected
    // spot still spends its random bytes and waits for the next spawn step.
    const Vector3 candidate{world.centre.x + std::sin(direction) * world.spawnDistance, world.centre.y + 2.0f,
                            world.centre.z + std::cos(direction) * world.spawnDistance};
    const RatFloor floor = world.floorProbe(candidate.x, candidate.y, candidate.z, kProbeDrop);
    if (!floor.found || !(std::fabs(floor.height - world.centre.y) < kSpawnHeightRange) ||
        !(floor.brightness < kDarkEnough))
        return;
    Rat& rat = *free;
    // The whole slot is reset before filling, so no field of an earlier rat survives.
    rat = {};
    rat.active = 1;
    rat.position = rat.moveStart = rat.moveTarget = {candidate.x, floor.height, candidate.z};
    rat.brightness = floor.brightness;
    rat.floorColour = floor.colour;
    rat.heading = rat.headingTarget = static_cast<float>(randomByte(random)) * kByteToAngle;
    ++count;
}

void Rats::think(int32_t slot, const RatWorld& world, std::mt19937& random) {
    const Vector3 p = rats[size_t(slot)].position;
    const float playerDistance = groundGap(p, world.playerFeet);
    // Fleeing comes first and draws no random bytes. v points from the rat to the player, scaled
    // to 3 m, and the 0.001 floor keeps the scale finite. For example, a player 1 m along +z gives
    // v=(0,0,3), so the rat tries p-(0,0,3), then p+(3,0,0), then p+(-3,0,0). If all three are
    // refused it stays put.
    if (world.playerAlive && playerDistance < kFleeDistance) {
        const float scale = kFleeDistance / std::max(playerDistance, 0.001f);
        const Vector3 v{(world.playerFeet.x - p.x) * scale, 0.0f, (world.playerFeet.z - p.z) * scale};
        for (const Vector3& away : {p - v, p + Vector3{v.z, 0.0f, -v.x}, p + Vector3{-v.z, 0.0f, v.x}})
            if (tryMove(slot, away, kRun, world))
                return;
        return;
    }
    // Beyond flee range, a standing rat acts only when the low six bits equal 18, about one step
    // in 64, so rats pause between moves.
    if ((randomByte(random) & 63u) != 18)
        return;

    // Within 10 m of the lure the rat runs part way toward it and stops once within 1 m. A farther
    // lure falls through to wandering.
    if (lureActive) {
        const float d = groundGap(p, lure);
        if (d <= 10.0f) {
            if (d > 1.0f)
                tryMove(slot, partWay(p, lure, d), kRun, world);
            return;
        }
    }

    // Bit 3 picks a wander about half the time. Each offset is (byte-128)*0.03, from -3.84 to 3.81
    // m. A target within 3 m of the player is skipped.
    if (randomByte(random) & 8u) { // a step somewhere near, at most about 3.8 m each way
        const auto b1 = static_cast<float>(randomByte(random));
        const auto b2 = static_cast<float>(randomByte(random));
        const Vector3 target{p.x + (b1 - 128.0f) * 0.03f + 0.01f, p.y, p.z + (b2 - 128.0f) * 0.03f};
        if (groundGap(target, world.playerFeet) > kFleeDistance)
            tryMove(slot, target, kWalk, world);
        return;
    }

    // Follow the nearest other rat.
    int32_t nearest = -1;
    float nearestDistance = 0.0f;
    for (int32_t i = 0; i < kSlots; ++i)
        if (i != slot && rats[size_t(i)].active)
            if (const float d = groundGap(p, rats[size_t(i)].position); nearest < 0 || d < nearestDistance) {
                nearest = i;
                nearestDistance = d;
            }
    // The follow needs another active rat 1 to 20 m away. The rat runs part way toward it, and
    // never to a spot within 3 m of the player.
    if (nearest < 0 || nearestDistance < 1.0f || nearestDistance > 20.0f)
        return;
    const Vector3 target = partWay(p, rats[size_t(nearest)].position, nearestDistance);
    if (groundGap(target, world.playerFeet) > kFleeDistance)
        tryMove(slot, target, kRun, world);
}

bool Rats::tryMove(int32_t slot, const Vector3& target, uint8_t kind, const RatWorld& world) {
    Rat& rat = rats[size_t(slot)];
    // Refuses a target exactly equal, float for float, to the current move's start.
    if (target.x == rat.moveStart.x && target.y == rat.moveStart.y && target.z == rat.moveStart.z)
        return false;
    // The floor is probed from 1 m above the target and must lie within 1 m of the rat's height,
    // so no move changes height by 1 m or more.
    const RatFloor floor = world.floorProbe(target.x, target.y + 1.0f, target.z, kProbeDrop);
    if (!floor.found || !(std::fabs(floor.height - rat.position.y) < 1.0f))
        return false;
    // Only walks avoid light: a walk onto a floor of brightness 1.7 or more that is brighter than
    // the current floor is refused. Runs (flee, lure, follow) may cross light.
    if (kind == kWalk && floor.brightness >= kTooBright && floor.brightness > rat.brightness)
        return false;
    // Sight is tested 0.3 m above the floor at both ends, with the end pushed 0.2 m past the
    // target, so a wall just behind the spot also refuses the move.
    const Vector3 from{rat.position.x, rat.position.y + 0.3f, rat.position.z};
    Vector3 to{target.x, floor.height + 0.3f, target.z};
    if (const float length = Math::length(to - from); length >= 0.0001f)
        to = to + (to - from) * (0.2f / length); // look a little past the spot
    if (!world.sightTest(from, to))
        return false;
    // Nothing is changed until every check passes. From here advance interpolates the move and
    // step ends it by clock age.
    rat.moveStart = rat.position;
    rat.moveTarget = {target.x, floor.height, target.z};
    rat.brightness = floor.brightness;
    rat.floorColour = floor.colour;
    rat.moveStartTime = world.clock;
    rat.moveKind = kind;
    // atan2(dx, dz) matches the (sin h, cos h) heading convention.
    rat.headingTarget = std::atan2(rat.moveTarget.x - rat.moveStart.x, rat.moveTarget.z - rat.moveStart.z);
    return true;
}

std::vector<Vector3> Rats::alongSegment(const Vector3& a, const Vector3& b) {
    std::vector<Vector3> hit;
    for (int32_t i = 0; i < kSlots; ++i)
        if (rats[size_t(i)].active && pointSegmentDistance(rats[size_t(i)].position, a, b) <= kShotReach) {
            hit.push_back(rats[size_t(i)].position);
            remove(i);
        }
    return hit;
}

// Zeroing restores the free state (active 0) that spawn and the loops test. Each caller removes
// only active slots, so count stays equal to the number of active rats.
void Rats::remove(int32_t slot) {
    rats[size_t(slot)] = {};
    --count;
}

} // namespace Game
