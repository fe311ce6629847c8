/*
 * Drives a hunter while it searches, investigates a body or head, and chases the player.
 * planSearch asks the node graph for search nodes around targetPosition, and updateSearch visits
 * them nearest-first, pausing to look around at each one. noticeBody puts the hunter into
 * Investigate mode and fills the investigate fields that updateInvestigation reads. When an
 * investigation ends, the hunter switches to Hunt, so updateSearch then searches around the same
 * point. followReplanned serves both investigation and chase: it plans a route when there is none
 * and replans on a timer.
 */
#include "Game/AI/collision_queries.h"
#include "Game/AI/hunter.h"
#include "Game/Tables/type_data.h"
#include "Math/distance.h"

#include <cmath>
#include <iostream>

namespace Game {

namespace {

// This countdown runs only for kinds other than 2 and 3, and only until the look is done.
constexpr float kInvestigateSeconds = 30.0f; // a body or head not reached by then is given up
constexpr float kInvestigateRepath = 2.0f;
// The chase replans more often than investigation because, while the player is seen, its goal is
// the player's current position.
constexpr float kChaseRepath = 0.8f;
constexpr float kChaseStraightRange = 7.0f; // a seen player nearer than this over clear ground is run at

// Falls back to a function-local default AiBehaviour when the world has no type data, so callers
// always get a valid reference.
const AiBehaviour& behaviourOf(const HunterWorld& world) {
    static const AiBehaviour defaults;
    return world.types ? world.types->behaviour : defaults;
}

NodeGraph::SearchTuning searchTuning(const AiBehaviour& behaviour) {
    NodeGraph::SearchTuning tuning;
    tuning.radius = behaviour.searchRadius;
    tuning.darkNode = behaviour.darkNode;
    tuning.density = behaviour.density;
    tuning.doubleSearch = behaviour.doubleSearch;
    tuning.doubleSearchDelay = behaviour.doubleSearchDelay;
    return tuning;
}

} // namespace

// Without a graph or a generator this leaves searchNodes as they are, and updateSearch then just
// looks around. Passing the node search times lets the graph take recently searched nodes into
// account.
void Hunter::planSearch(const HunterWorld& world) {
    if (!world.graph || !world.rng)
        return;
    searchNodes =
        world.graph->pickSearchNodes(targetPosition, searchTuning(behaviourOf(world)), world.nodeLight,
                                     world.nodeSearchTimes, world.time, *world.rng);
}

void Hunter::updateSearch(float dt, const HunterWorld& world) {
    // After arriving at a node the hunter waits out this pause, looking around, before choosing
    // the next node.
    if (searchPause > 0.0f) {
        searchPause -= dt;
        lookAround(dt);
        return;
    }
    if (route.empty()) {
        // A new set of nodes is asked for only when the previous set has been used up.
        if (searchNodes.empty())
            planSearch(world);
        // The graph is tested again because nodes are indexed through it below, and a list left
        // from earlier can be non-empty even without a graph.
        if (searchNodes.empty() || !world.graph) {
            lookAround(dt);
            return;
        }
        // The nearest node next; the others keep their order.
        size_t nearest = 0;
        // The sentinel lets the first node win; the strict comparison keeps the earlier node on a
        // tie.
        float nearestDistance = 1e30f;
        for (size_t i = 0; i < searchNodes.size(); ++i) {
            const int32_t node = searchNodes[i];
            const float distance = horizontalDistance(world.graph->nodes[size_t(node)].position, position);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = i;
            }
        }
        const int32_t node = searchNodes[nearest];
        searchNodes.erase(searchNodes.begin() + std::ptrdiff_t(nearest));
        // The node is stamped when it is chosen, not when it is reached.
        if (world.nodeSearchTimes)
            (*world.nodeSearchTimes)[node] = world.time;
        planRoute(world.graph->nodes[size_t(node)].position, world);
    }
    // When followRoute reports true, the pause is drawn in [1.5, 4) seconds, or is exactly 1.5
    // without a generator. Clearing the route makes the next call pick the next node.
    if (followRoute(walkSpeed(), dt)) {
        searchPause = 1.5f + 2.5f * (world.rng ? uniformDraw(*world.rng) : 0.0f);
        route.clear();
    }
}

void Hunter::noticeBody(const Math::Vector3& p, bool callOut, const HunterWorld& world, int32_t kind) {
    // The body is ignored while the alert mode ranks above Investigate, or while the hunter is
    // lying, held, being executed or dead.
    if (alertMode > AlertMode::Investigate || state == HunterState::Lying || state == HunterState::Held ||
        state == HunterState::BeingExecuted || state == HunterState::Dead)
        return;
    alertMode = AlertMode::Investigate;
    const int32_t level = behaviourOf(world).alertLure[size_t(AlertMode::Investigate)];
    // -1 means the lure sets no level. The level is only raised, and an equal level still restarts
    // its timer.
    if (level != -1 && level >= alertLevel) {
        alertLevel = level;
        alertLevelTimer = 0.0f;
    }
    alertModeTimer = 0.0f;
    targetPosition = p;
    investigatePosition = p;
    investigateKind = kind;
    investigateTimer = kInvestigateSeconds;
    investigating = true;
    investigateLookDone = false;
    // Dropping the route and the search list stops any earlier search from carrying on past this
    // new point.
    route.clear();
    searchNodes.clear();
    searchPause = 0.0f;
    if (callOut) {
        speechCooldown = 0.0f;
        sayContext(41, world);
    }
}

// Follows a route to the point, planning it at once and again every `repathSeconds`.
void Hunter::followReplanned(const Math::Vector3& point, float speed_, float repathSeconds, float dt,
                             const HunterWorld& world) {
    // An empty route, including one just finished, is replanned at once. Otherwise the timer
    // counts down; for example, with 2 s and a dt of 0.5 it replans every fourth call.
    if (route.empty()) {
        planRoute(point, world);
        repathTimer = repathSeconds;
    } else {
        repathTimer -= dt;
        if (repathTimer <= 0.0f) {
            planRoute(point, world);
            repathTimer = repathSeconds;
        }
    }
    followRoute(speed_, dt);
}

void Hunter::updateInvestigation(float dt, const HunterWorld& world) {
    const float speed_ = behaviourOf(world).investigateRuns ? runSpeed() : walkSpeed();
    // Without a pending body, the hunter goes to targetPosition and looks around once it is within
    // 1 m.
    if (!investigating) {
        if (horizontalDistance(position, targetPosition) <= 1.0f)
            lookAround(dt);
        else
            followReplanned(targetPosition, speed_, kInvestigateRepath, dt, world);
        return;
    }

    const Math::Vector3 q = investigatePosition;
    const float d = horizontalDistance(position, q);
    switch (investigateKind) {
    // Kind 3 is approached at walking speed to 3 m, called out once, and then faced for as long as
    // this mode lasts; kind 2 is only faced from where the hunter stands.
    case 3:
        if (d > 3.0f) {
            followReplanned(q, walkSpeed(), kInvestigateRepath, dt, world);
            return;
        }
        if (!investigateLookDone) {
            investigateLookDone = true;
            speechCooldown = 0.0f;
            sayContext(56, world);
        }
        stopAndFace(q, dt);
        return;
    case 2:
        stopAndFace(q, dt);
        return;
    default:
        break;
    }

    if (!investigateLookDone) {
        investigateTimer -= dt;
    }
    // Once the look is done or the timer has run out, the hunter drops into Hunt around the point,
    // so the search starts from there.
    if (investigateLookDone || investigateTimer <= 0.0f) {
        // Done with it: search the dark places around it.
        investigating = false;
        alertMode = AlertMode::Hunt;
        targetPosition = q;
        route.clear();
        return;
    }
    // For kind 1 the hunter stops within 1.5 m. The look is marked done here, so the next call
    // ends the investigation.
    if (investigateKind == 1) {
        if (d > 1.5f) {
            followReplanned(q, speed_, kInvestigateRepath, dt, world);
            return;
        }
        stopAndFace(q, dt);
        investigateLookDone = true;
        speechCooldown = 0.0f;
        sayContext(41, world);
        if (world.aiLog)
            std::cerr << "[body] " << name << " looks at the head\n";
        return;
    }
    // For any other kind the hunter stops within 1 m.
    if (d > 1.0f) {
        followReplanned(q, speed_, kInvestigateRepath, dt, world);
        return;
    }
    stopAndFace(q, dt);
    investigateLookDone = true;
    // The top bit of a raw generator output picks one of the two clips. Without a generator, clip
    // 01 is always used.
    const bool second = world.rng && ((*world.rng)() & 0x80000000u) != 0;
    playClip(second ? "Idle_Body_Investigate02" : "Idle_Body_Investigate01");
    if (world.aiLog)
        std::cerr << "[body] " << name << " looks at the body (" << character->currentClipName() << ", "
                  << actionTimer << " s)\n";
}

void Hunter::updateChase(float dt, const HunterWorld& world) {
    Math::Vector3 goal = targetPosition;
    // With no sighting, the hunter goes to the last known position and looks around within 1 m of
    // it.
    if (sightingLevel == -1) {
        if (horizontalDistance(position, goal) <= 1.0f) {
            lookAround(dt);
            return;
        }
    } else {
        goal = world.player.position;
        const float e = horizontalDistance(position, goal);
        const Math::Vector3 raise{0.0f, 0.5f, 0.0f};
        // The run is straight when the player is nearer than 7 m and a line between points 0.5 m
        // above the feet and above the player is clear; with no collision world the line counts as
        // clear. Within 1 m the hunter stops and only turns.
        if (e < kChaseStraightRange &&
            (!world.collision || world.collision->lineOfSight(feet() + raise, goal + raise))) {
            route.clear();
            if (e > 1.0f) {
                moveToward(goal, runSpeed(), 1.0f, dt);
            } else {
                stopMoving();
                turnToward(goal - position, dt);
            }
            return;
        }
    }
    followReplanned(goal, runSpeed(), kChaseRepath, dt, world);
}

} // namespace Game
