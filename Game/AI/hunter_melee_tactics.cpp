/*
 * Moves a hunter in melee when it has no blow queued, as a state machine in tacticState.
 * meleeTactics runs each frame from updateMeleeCombat. In Free it may start a reposition after a
 * player blow, switch to WaitTurn when two or more others are at the player, or head for cover
 * from an aimed gun through checkPlayerGun and gunCoverNode. Each state steers with walkAlong,
 * moveToward or a route, and returns true when it handled movement for the frame; false lets the
 * caller chase or stand. Pause holds until pauseEndTime and then moves to pauseNextState; BackOff,
 * StandOff, Circling and the cover states end back in Free.
 */
#include "Game/AI/collision_queries.h"
#include "Game/AI/hunter.h"
#include "Game/AI/melee_profile.h"
#include "Game/AI/melee_stance.h"
#include "Game/AI/squad_board.h"
#include "Math/distance.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <numbers>

// Where a hunter stands while it fights the player hand to hand and has no blow queued: backing off
// or holding back from his blow, standing off, circling, waiting its turn behind two others, and
// taking cover from his gun.

namespace Game {

namespace {

// Stored as plain integers in tacticState. updateMeleeCombat also writes 0 (Free) directly.
enum Tactic : int32_t {
    Free = 0,
    Pause = 1,
    BackOff = 2,
    StandOff = 3,
    Circling = 4,
    WaitTurn = 5,
    ToCover = 6,
    InCover = 7,
};

constexpr float kCrowdDistance = 2.5f; // others engaged nearer than this crowd the player
constexpr float kStanceMinimum = 1.8f; // nearer than this no stance is taken
constexpr float kCircleMaximum = 4.5f;
constexpr float kWaitNear = 2.2f; // a waiting hunter keeps between these two distances
constexpr float kWaitFar = 3.5f;
// The half-angle playerAimsAtMe allows around the player's body yaw.
constexpr float kAimCone = 8.0f; // degrees

// Returns 1 without a generator and redraws zeros, so callers never see 0.
uint32_t nonZeroDraw(const HunterWorld& world) {
    if (!world.rng)
        return 1;
    for (;;)
        if (const uint32_t value = (*world.rng)(); value != 0)
            return value;
}

// Right of a horizontal direction (x, z): (-z, x).
Math::Vector3 rightOf(const Math::Vector3& direction) {
    return {-direction.z, 0.0f, direction.x};
}

// True when movementClass is 2 or more and the player is not crouched. It rules out standing off
// and circling.
bool playerCharges(const HunterWorld& world) {
    return world.player.movementClass >= 2 && !world.player.crouched;
}

// Sets only the horizontal velocity. The direction should have unit length for speed to hold. The
// clip override picks the walk animation.
void walkAlong(Hunter& hunter, const Math::Vector3& direction, float speed, const char* clip) {
    hunter.velocity.x = direction.x * speed;
    hunter.velocity.z = direction.z * speed;
    hunter.speed = speed;
    hunter.moveClipOverride = clip;
}

void pauseThen(Hunter& hunter, const HunterWorld& world, float seconds, int32_t next) {
    hunter.tacticState = Pause;
    hunter.pauseNextState = next;
    hunter.pauseEndTime = world.time + seconds;
}

// The node of the graph near the hunter that hides it from the player's gun and lies farthest on
// its side away from him; -1 when none does.
int32_t gunCoverNode(const Hunter& hunter, const HunterWorld& world) {
    if (!world.graph)
        return -1;
    const Math::Vector3 feet = hunter.feet();
    const int32_t start = world.graph->nearestNode(feet, 2.5f);
    if (start < 0)
        return -1;
    const auto candidates = world.graph->reachableNear(start, feet, kCoverSearchRadius, kCoverSearchNodes);

    Math::Vector3 away = hunter.position - world.player.position;
    away.y = 0.0f;
    const float length = Math::horizontalLength(away);
    // When standing on the player, the hunter's own facing stands in for the away direction.
    away = length > 0.001f ? away / length
                           : Math::Vector3{-std::sin(hunter.heading), 0.0f, -std::cos(hunter.heading)};

    int32_t best = -1;
    int32_t bestDepth = 0;
    float bestScore = 0.0f;
    for (size_t i = 1; i < candidates.size() && i <= kCoverPlaces; ++i) {
        const auto [node, depth] = candidates[i];
        if (best >= 0 && depth > bestDepth)
            break;
        // A node must be hidden from the player and not held by another hunter.
        if (!hunter.nodeHiddenFromPlayer(node, world) || hunterRegistry().nodeHeld(node, hunter.name))
            continue;
        const Math::Vector3 offset = world.graph->nodes[size_t(node)].position - feet;
        // Projects the node's offset onto the away direction. Nodes more than 1 m toward the
        // player are rejected.
        const float score = offset.x * away.x + offset.z * away.z;
        if (!(score > -1.0f))
            continue;
        if (best < 0 || score > bestScore) {
            best = node;
            bestDepth = depth;
            bestScore = score;
        }
    }
    if (best < 0)
        return -1;
    const Math::Vector3 toPlayer = world.graph->nodes[size_t(best)].position - world.player.position;
    // The chosen node must also lie within 50 m of the player in 3D.
    return std::sqrt(toPlayer.x * toPlayer.x + toPlayer.y * toPlayer.y + toPlayer.z * toPlayer.z) <= 50.0f
               ? best
               : -1;
}

// The free hunter's look at the player's gun; true when it set off for cover.
bool checkPlayerGun(Hunter& hunter, const HunterWorld& world, float distance, float angle) {
    const float now = world.time;
    // A negative time means no check is scheduled yet. The first look comes after 2 + 3 × a draw
    // seconds.
    if (hunter.nextGunCheckTime < 0.0f)
        hunter.nextGunCheckTime = now + 2.0f + 3.0f * uniform(world);
    // While the player is 60 degrees or more off the facing, there is no check, and an overdue
    // check is pushed 3 s ahead.
    if (angle >= 60.0f) {
        if (now >= hunter.nextGunCheckTime)
            hunter.nextGunCheckTime = now + 3.0f;
        return false;
    }
    // The gun check runs when it is due or the player is beyond 5 m, and only if he holds a
    // firearm and aims at this hunter.
    if (!(now >= hunter.nextGunCheckTime || distance > 5.0f) || !world.player.holdsFirearm ||
        !hunter.playerAimsAtMe(world))
        return false;
    const int32_t node = gunCoverNode(hunter, world);
    if (node < 0) {
        // With no cover found, the hunter retries after 5 + 10 × a draw seconds.
        hunter.nextGunCheckTime = now + 5.0f + 10.0f * uniform(world);
        if (world.aiLog)
            std::cerr << "[melee] " << hunter.name << " finds no cover from his gun\n";
        return false;
    }
    hunter.tacticState = ToCover;
    hunter.tacticNode = node;
    // Resets the stuck tracking that the ToCover state reads.
    hunter.tacticStuckTimer = 0.0f;
    hunter.tacticStuckPosition = hunter.feet();
    hunter.planRoute(world.graph->nodes[size_t(node)].position, world);
    if (world.aiLog)
        std::cerr << "[melee] " << hunter.name << " takes cover from his gun at node " << node << "\n";
    return true;
}

// A blow the player aims at the hunter may send it back a few steps, at once or after a pause.
void considerReposition(Hunter& hunter, const HunterWorld& world, float distance) {
    const float now = world.time;
    if (!world.player.attackActive || now < hunter.nextRepositionCheck)
        return;
    hunter.nextRepositionCheck = now + 0.06f;
    const bool moving = hunter.speed > 0.05f;
    const bool beforeImpact = world.player.attackTime < world.player.currentHitTime;
    const float trigger = beforeImpact ? (moving ? 3.5f : 2.8f) : (moving ? 3.7f : 3.0f);
    if (!(distance < trigger) || !world.rng)
        return;
    const MeleeProfile& profile = meleeProfile(hunter.meleeTraits, world.difficulty == 1);
    if (profile.pickResponse(4, *world.rng) != 4)
        return;
    const uint64_t u = nonZeroDraw(world);
    const char* what = nullptr;
    // The 64-bit product avoids overflow and splits the draw into thirds. The top third backs off
    // at once. The middle third pauses 0.3 + 1.2 × a draw seconds, then backs off. The bottom
    // third pauses 0.5 to 0.7 s, then returns to Free.
    if (u * 3 > 2 * (uint64_t(1) << 32)) {
        hunter.tacticState = BackOff;
        what = "backs off";
    } else if (u * 3 > (uint64_t(1) << 32)) {
        pauseThen(hunter, world, 0.3f + 1.2f * uniform(world), BackOff);
        what = "holds back, backs off";
    } else {
        pauseThen(hunter, world, 0.5f + 0.2f * uniform(world), Free);
        what = "holds back, closes";
    }
    // The back-off target is 2.2 m plus a draw. The speed factor is 0.75 when 100 × a draw is 70
    // or less, otherwise 0.5.
    hunter.backOffDistance = 2.2f + uniform(world);
    hunter.backOffSpeedFactor = 100.0f * uniform(world) <= 70.0f ? 0.75f : 0.5f;
    if (world.aiLog)
        std::cerr << "[melee] " << hunter.name << " repositions: " << what << " (" << hunter.backOffDistance
                  << " m)\n";
}

int othersAtPlayer(const Hunter& hunter, const HunterWorld& world) {
    // Counts zero when the callback is absent.
    return world.huntersAtPlayer ? world.huntersAtPlayer(hunter) : 0;
}

} // namespace

// A non-empty lock-on target decides alone, by name. Otherwise the player's body yaw must point
// within kAimCone of this hunter (cosine above about 0.990). Standing on the same spot counts as
// aiming.
bool Hunter::playerAimsAtMe(const HunterWorld& world) const {
    if (!world.player.lockOnTarget.empty())
        return world.player.lockOnTarget == name;
    const float dx = position.x - world.player.position.x;
    const float dz = position.z - world.player.position.z;
    const float length = std::hypot(dx, dz);
    if (length <= 0.001f)
        return true;
    const float yaw = world.player.bodyYaw;
    const float cosine = (dx * -std::sin(yaw) + dz * -std::cos(yaw)) / length;
    return cosine > std::cos(kAimCone * std::numbers::pi_v<float> / 180.0f);
}

// Leaves the state Free unless a stance is taken, and always Free without a generator.
void Hunter::chooseStance(const HunterWorld& world, float distance) {
    tacticState = Free;
    if (!world.rng)
        return;
    const float now = world.time;
    const bool charges = playerCharges(world);
    switch (meleeStance(meleeTraits, world.difficulty == 1).pick(*world.rng)) {
    case MeleeStance::StandOff:
        // StandOff needs a non-charging player beyond 1.8 m and lasts 1.5 + 2 × a draw seconds.
        if (charges || !(distance > kStanceMinimum))
            return;
        tacticState = StandOff;
        stanceEndTime = now + 1.5f + 2.0f * uniform(world);
        if (world.aiLog)
            std::cerr << "[melee] " << name << " stands off (" << distance << " m)\n";
        return;
    case MeleeStance::Circle:
        if (charges || !(distance > kStanceMinimum && distance < kCircleMaximum))
            return;
        tacticState = Circling;
        // The sign bit of a draw picks the direction. The direction flips every 1.5 + a draw
        // seconds.
        circleDirection = int32_t((*world.rng)()) < 0 ? 1.0f : -1.0f;
        stanceEndTime = now + 1.5f + 2.5f * uniform(world);
        nextCircleFlip = now + 1.5f + uniform(world);
        if (world.aiLog)
            std::cerr << "[melee] " << name << " circles (" << distance << " m)\n";
        return;
    case MeleeStance::Hold:
        // Half of the draws give a zero-length pause.
        pauseThen(*this, world, uniform(world) <= 0.5f ? 0.0f : 0.3f + 0.7f * uniform(world), Free);
        if (world.aiLog)
            std::cerr << "[melee] " << name << " holds (" << distance << " m)\n";
        return;
    case MeleeStance::NoChange:
        return;
    }
}

bool Hunter::meleeTactics(float dt, const HunterWorld& world, float distance, const Math::Vector3& offset) {
    const float now = world.time;
    // A unit horizontal vector toward the player, or zero when standing on him.
    const Math::Vector3 toPlayer =
        distance > 0.001f ? Math::Vector3{offset.x / distance, 0.0f, offset.z / distance} : Math::Vector3{};
    const float angle = angleTo(offset);

    if (tacticState == Free)
        considerReposition(*this, world, distance);
    // WaitTurn is entered only from Free, beyond kCrowdDistance.
    if (tacticState == Free && distance > kCrowdDistance && othersAtPlayer(*this, world) >= 2) {
        tacticState = WaitTurn;
        if (world.aiLog)
            std::cerr << "[melee] " << name << " waits its turn (" << distance << " m)\n";
    }

    auto stop = [this] { stopHorizontally(); };
    switch (tacticState) {
    case Free:
        // True only when checkPlayerGun set off for cover; otherwise the caller moves the hunter.
        return checkPlayerGun(*this, world, distance, angle);

    case Pause:
        stop();
        turnToward(offset, dt);
        if (now >= pauseEndTime)
            tacticState = pauseNextState;
        return true;

    case BackOff:
        turnToward(offset, dt);
        if (distance >= backOffDistance) {
            tacticState = Free;
            // On reaching backOffDistance beyond 1.8 m, the hunter picks a stance with a chance of
            // percentage in 100.
            if (distance > kStanceMinimum &&
                meleeStance(meleeTraits, world.difficulty == 1).percentage > 100.0f * uniform(world))
                chooseStance(world, distance);
            stop();
        } else if (distance > 0.001f) {
            // Walks backward at twice the factor, so 1.5 or 1.0 times walk speed.
            walkAlong(*this, toPlayer * -1.0f, walkSpeed() * backOffSpeedFactor * 2.0f, "Walk_Bkw_Aware");
        } else {
            tacticState = Free;
            stop();
        }
        return true;

    case StandOff:
        // StandOff ends after its time or beyond 7 m, and returning false lets the caller chase.
        // Between 4 and 7 m the hunter walks in to 4 m.
        if (now >= stanceEndTime || distance > 7.0f) {
            tacticState = Free;
            return false;
        }
        if (distance > 4.0f) {
            moveToward(world.player.position, walkSpeed(), 4.0f, dt);
        } else {
            turnToward(offset, dt);
            stop();
        }
        return true;

    case Circling: {
        turnToward(offset, dt);
        // Too close gives a 1 s pause. Too far or a charging player ends the circling.
        if (distance < kStanceMinimum) {
            pauseThen(*this, world, 1.0f, Free);
            stop();
            return true;
        }
        const bool charges = playerCharges(world);
        if (distance > kCircleMaximum || charges) {
            tacticState = Free;
            return false;
        }
        if (now < stanceEndTime) {
            if (now >= nextCircleFlip) {
                circleDirection = -circleDirection;
                nextCircleFlip = now + 1.5f + uniform(world);
            }
            walkAlong(*this, rightOf(toPlayer) * circleDirection, walkSpeed(),
                      circleDirection > 0.0f ? "Walk_Right_Aware" : "Walk_Left_Aware");
            return true;
        }
        chooseStance(world, distance);
        if (tacticState == Free)
            return charges;
        stop();
        return true;
    }

    // Keeps between kWaitNear and kWaitFar. Inside that band it sidesteps at half walk speed away
    // from the nearest other hunter within 2.4 m, or stands when there is none.
    case WaitTurn: {
        if (othersAtPlayer(*this, world) < 2) {
            turnToward(offset, dt);
            tacticState = Free;
            return false;
        }
        if (distance < kWaitNear) {
            turnToward(offset, dt);
            walkAlong(*this, toPlayer * -1.0f, walkSpeed(), "Walk_Bkw_Aware");
        } else if (distance > kWaitFar) {
            moveToward(world.player.position, walkSpeed(), kWaitFar, dt);
        } else {
            turnToward(offset, dt);
            const auto other = world.nearestHunter ? world.nearestHunter(*this, 2.4f) : std::nullopt;
            if (!other) {
                stop();
                return true;
            }
            const Math::Vector3 right = rightOf(toPlayer);
            const bool otherOnRight =
                (other->x - position.x) * right.x + (other->z - position.z) * right.z > 0.0f;
            if (otherOnRight)
                walkAlong(*this, right * -1.0f, walkSpeed() * 0.5f, "Walk_Left_Aware");
            else
                walkAlong(*this, right, walkSpeed() * 0.5f, "Walk_Right_Aware");
        }
        return true;
    }

    case ToCover: {
        // A missing graph or an out-of-range node drops the cover plan.
        if (!world.graph || tacticNode < 0 || size_t(tacticNode) >= world.graph->nodes.size()) {
            tacticState = Free;
            return false;
        }
        const Math::Vector3 node = world.graph->nodes[size_t(tacticNode)].position;
        const Math::Vector3 footPoint = feet();
        // Arrival counts within 0.75 m horizontally.
        if (std::hypot(node.x - position.x, node.z - position.z) <= 0.75f) {
            tacticState = InCover;
            tacticFacing = false;
            stop();
            return true;
        }
        if (route.empty())
            planRoute(node, world);
        const Math::Vector3 raise{0.0f, 1.6f, 0.0f};
        // Runs while exposed (within 3.5 m or in line of sight at 1.6 m up), otherwise walks.
        const bool open = distance < 3.5f || !world.collision ||
                          world.collision->lineOfSight(footPoint + raise, world.player.position + raise);
        followRoute(open ? runSpeed() : walkSpeed(), dt);
        // Moving less than 0.5 m over 2 s counts as stuck. The plan is abandoned and the next gun
        // check waits 5 + 10 × a draw seconds.
        if (Math::horizontalLength(footPoint - tacticStuckPosition) > 0.5f) {
            tacticStuckPosition = footPoint;
            tacticStuckTimer = 0.0f;
        } else {
            tacticStuckTimer += dt;
            if (tacticStuckTimer > 2.0f) {
                tacticState = Free;
                nextGunCheckTime = now + 5.0f + 10.0f * uniform(world);
            }
        }
        return true;
    }

    case InCover: {
        stop();
        turnToward(offset, dt);
        // Waits until the hunter faces the player within 10 degrees before watching for him to
        // flank.
        if (!tacticFacing) {
            if (angle < 10.0f)
                tacticFacing = true;
            return true;
        }
        // The allowed angle grows with distance; for example, a player at 5 m may be up to 60
        // degrees off before the hunter leaves cover.
        const float limit = distance < 4.0f    ? 40.0f
                            : distance < 6.0f  ? 60.0f
                            : distance < 10.0f ? 80.0f
                                               : 100.0f;
        if (angle > limit) {
            tacticState = Free;
            nextGunCheckTime = now + 2.0f + 3.0f * uniform(world);
        }
        return true;
    }

    // Unknown values are reset to Free.
    default:
        tacticState = Free;
        return false;
    }
}

} // namespace Game
