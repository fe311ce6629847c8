/*
 * Moves a hunter through the world and keeps its animation in step with that movement. playClip
 * and playLoop share pendingClip, which records the looping clip currently playing. turnToward
 * limits how fast the heading can change, and steerToward uses that heading to set horizontal
 * velocity. planRoute builds the route, a list of points: graph nodes that can be seen from the
 * hunter and from the goal are joined by a graph path, and the goal is added at the end.
 * followRoute walks that list using routeIndex, routeProgress and routeBestDistance. travelTo ties
 * the two together and replans on a timer.
 */
#include "Game/AI/collision_queries.h"
#include "Game/AI/hunter.h"
#include "Game/Tables/ped_anim_table.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// Limits each turnToward call to kTurnRate * dt radians; at dt 0.1 that is at most 0.5 rad per
// call.
constexpr float kTurnRate = 5.0f;       // rad/s
constexpr float kLookAroundRate = 1.2f; // rad/s
constexpr float kStuckSeconds = 1.5f;   // without 0.1 m of progress a route point counts as passed
// travelTo keeps following the current route for this many seconds before planning a new one.
constexpr float kRepathSeconds = 0.8f;
constexpr size_t kStartCandidates = 8;

} // namespace

// A clip whose duration is not positive (zero, negative or NaN) is ignored. The clip is crossfaded
// without looping, actionTimer is set to its length, and pendingClip is cleared so that the next
// playLoop crossfades again, even back to the same loop.
void Hunter::playClip(const std::string& clip) {
    const float duration = character->clipDuration(clip);
    if (!(duration > 0.0f))
        return;
    character->crossfadeTo(clip, PedAnimTable::instance().blendTime(pendingClip, clip, 0.12f), false, 1.0f,
                           false);
    actionTimer = duration;
    pendingClip.clear();
}

// Only crossfades when the clip differs from pendingClip, so calling this every frame with the
// same loop does not restart it; the playback rate is still updated on each call.
void Hunter::playLoop(const std::string& clip, float speed_, bool loop) {
    if (clip != pendingClip) {
        character->crossfadeTo(clip, PedAnimTable::instance().blendTime(pendingClip, clip, 0.2f), loop, 1.0f,
                               false);
        pendingClip = clip;
    }
    const float rootSpeed = character->clipRootSpeed(clip);
    float rate = 1.0f;
    // Matches foot speed to the clip: speed 3 on a clip whose root speed is 1.5 gives 2, which is
    // clamped to 1.6. Near-zero speed or an unknown root speed keeps the rate at 1.
    if (rootSpeed > 0.0f && speed_ > 0.05f)
        rate = std::clamp(speed_ / rootSpeed, 0.5f, 1.6f);
    character->setPlaybackRate(rate);
}

std::string Hunter::walkClipName() const {
    // Any body size other than 'S' or 'B' uses the 'M' clips; for example, an alerted hunter of
    // size 'X' gets "Walk_Fwd_Aware_M".
    const char letter = bodySize == 'S' || bodySize == 'B' ? bodySize : 'M';
    std::string clip = alertMode == AlertMode::NotOnAlert ? "Walk_Fwd_Idle_" : "Walk_Fwd_Aware_";
    clip += letter;
    return clip;
}

float Hunter::walkSpeed() const {
    const float rootSpeed = character->clipRootSpeed(walkClipName());
    // Falls back to 1.3 when the clip reports no positive root speed; runSpeed uses 6.0 in the
    // same way.
    return rootSpeed > 0.0f ? rootSpeed : 1.3f;
}

float Hunter::runSpeed() const {
    const float rootSpeed = character->clipRootSpeed("Run_Fwd");
    return rootSpeed > 0.0f ? rootSpeed : 6.0f;
}

float Hunter::turnToward(const Math::Vector3& direction, float dt) {
    // A direction with almost no horizontal length has no usable yaw, so the heading is left
    // unchanged.
    if (direction.x * direction.x + direction.z * direction.z < 1e-6f)
        return heading;
    // The heading uses the convention that forward is (-sin h, -cos h), which is why both
    // arguments are negated; steerToward relies on the same convention.
    const float target = std::atan2(-direction.x, -direction.z);
    const float delta = wrapAngle(target - heading);
    // The turn is clamped to kTurnRate * dt, so a large turn takes several frames.
    heading = wrapAngle(heading + std::clamp(delta, -kTurnRate * dt, kTurnRate * dt));
    return heading;
}

void Hunter::stopMoving() {
    stopHorizontally();
}

void Hunter::stopAndFace(const Math::Vector3& point, float dt) {
    // Clearing the route makes the next travelTo call plan a fresh route.
    route.clear();
    stopHorizontally();
    turnToward(point - position, dt);
}

// Turns toward (dx, dz) and moves at the speed scaled by how well the hunter faces it.
void Hunter::steerToward(float dx, float dz, float distance, float speed_, float dt) {
    turnToward({dx, 0.0f, dz}, dt);
    const float fx = -std::sin(heading);
    const float fz = -std::cos(heading);
    // The cosine of the angle between the new facing and the target direction; it relies on
    // distance being the length of (dx, dz).
    const float alignment = (dx * fx + dz * fz) / distance;
    // Speed ranges from 25% when facing away up to 100% when facing the target. For example,
    // speed_ 4 with alignment 0.5 gives 4 * 0.625 = 2.5.
    speed = speed_ * (0.25f + 0.75f * std::max(alignment, 0.0f));
    velocity.x = fx * speed;
    velocity.z = fz * speed;
}

bool Hunter::moveToward(const Math::Vector3& point, float speed_, float radius, float dt) {
    const float dx = point.x - position.x;
    const float dz = point.z - position.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Returns true on arrival without touching velocity, so the caller has to stop the hunter.
    if (distance <= radius)
        return true;
    steerToward(dx, dz, distance, speed_, dt);
    return false;
}

void Hunter::lookAround(float dt) {
    stopHorizontally();
    // The target heading is only kLookAroundRate * dt ahead, which is less than the turn cap, so
    // the hunter turns steadily at 1.2 rad/s.
    const float target = heading + kLookAroundRate * dt;
    turnToward({-std::sin(target), 0.0f, -std::cos(target)}, dt);
}

// Writes both node indices, their positions, areas and link counts to stderr; both indices must be
// valid nodes.
void Hunter::logNoRoute(int32_t start, int32_t goal, const HunterWorld& world) const {
    auto describe = [&](int32_t index) {
        const NodeGraph::Node& node = world.graph->nodes[size_t(index)];
        std::cerr << index << " (" << node.position.x << ", " << node.position.y << ", " << node.position.z
                  << ") area " << node.area << " links " << node.links.size();
    };
    std::cerr << "[route] " << name << " no route ";
    describe(start);
    std::cerr << " -> ";
    describe(goal);
    std::cerr << "\n";
}

void Hunter::planRoute(const Math::Vector3& goal, const HunterWorld& world) {
    route.clear();
    routeIndex = 0;
    routeProgress = 0.0f;
    // A very large best distance means the first step toward any point counts as progress.
    routeBestDistance = 1e9f;

    // Sight lines are checked 0.5 above both points so that the ground itself does not block them.
    const Math::Vector3 raise{0.0f, 0.5f, 0.0f};
    auto visibleFrom = [&](const Math::Vector3& from) {
        return [&world, from, raise](const Math::Vector3& node) {
            // Without collision data every candidate node counts as visible.
            return !world.collision || world.collision->lineOfSight(from + raise, node + raise);
        };
    };
    const Math::Vector3 footPoint = feet();
    int32_t start = -1;
    int32_t goalNode = -1;
    if (world.graph) {
        start = world.graph->nearestNodeWhere(footPoint, visibleFrom(footPoint), kStartCandidates,
                                              kNodeHeightTolerance);
        goalNode =
            world.graph->nearestNodeWhere(goal, visibleFrom(goal), kStartCandidates, kNodeHeightTolerance);
    }
    // If no visible node is found at either end, the route is just the goal, reached in a straight
    // line.
    if (start < 0 || goalNode < 0) {
        route.push_back(goal);
        return;
    }

    const std::vector<int32_t> path = world.graph->findPath(start, goalNode, true);
    route.reserve(path.size() + 1);
    for (int32_t node : path)
        route.push_back(world.graph->nodes[size_t(node)].position);
    // A path that does not end at goalNode gets no goal point appended, so the hunter stops at the
    // last node listed, and travelTo replans later.
    const bool reached = !path.empty() && path.back() == goalNode;
    if (world.aiLog && !reached)
        logNoRoute(start, goalNode, world);

    // With zero or one node there is no second point to test for skipping. An empty path that does
    // not reach the goal leaves the route empty, and travelTo then replans on every call.
    if (route.size() <= 1) {
        if (reached)
            route.push_back(goal);
        return;
    }
    // If the hunter is closer to the second node than the first node is, walking back to the first
    // node would be a detour. For example, with nodes 4 apart and the hunter 1 from the second
    // node, it starts at index 1.
    if (horizontalDistance(route[0], route[1]) > horizontalDistance(position, route[1]))
        routeIndex = 1; // already past the first node
    if (reached)
        route.push_back(goal);
}

void Hunter::advanceRoutePoint() {
    ++routeIndex;
    routeProgress = 0.0f;
    routeBestDistance = 1e9f;
}

// Returns true only when routeIndex is beyond the route, including when the route is empty.
// Several points can be passed in one call because of the loop.
bool Hunter::followRoute(float speed_, float dt) {
    for (;;) {
        if (routeIndex < 0 || size_t(routeIndex) >= route.size()) {
            stopHorizontally();
            return true;
        }
        const Math::Vector3& point = route[size_t(routeIndex)];
        const bool last = size_t(routeIndex) + 1 == route.size();
        const float dx = point.x - position.x;
        const float dz = point.z - position.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        // The final point needs a tighter radius (0.35) than intermediate points (0.6).
        if (distance <= (last ? 0.35f : 0.6f)) {
            advanceRoutePoint();
            continue; // the next point in the same frame; past the last one the hunter stops
        }
        steerToward(dx, dz, distance, speed_, dt);
        // Only a gain of more than 0.1 over the best distance so far resets the stuck timer, so
        // slow creeping or circling still counts as being stuck.
        if (distance < routeBestDistance - 0.1f) {
            routeBestDistance = distance;
            routeProgress = 0.0f;
            return false;
        }
        routeProgress += dt;
        if (routeProgress < kStuckSeconds)
            return false;
        advanceRoutePoint(); // given up: on to the next point, which gets a fresh 1.5 s
    }
}

// Returns true only when within radius of the goal. A finished route still returns false until the
// radius check passes.
bool Hunter::travelTo(const Math::Vector3& goal, float radius, float speed_, float dt,
                      const HunterWorld& world) {
    if (horizontalDistance(position, goal) <= radius) {
        route.clear();
        stopHorizontally();
        return true;
    }
    // An existing route is followed until repathTimer runs out. An empty route is replanned on
    // every call.
    if (!route.empty()) {
        repathTimer -= dt;
        if (repathTimer > 0.0f) {
            followRoute(speed_, dt);
            return false;
        }
    }
    planRoute(goal, world);
    repathTimer = kRepathSeconds;
    followRoute(speed_, dt);
    return false;
}

// Uses the graph node nearest the feet, then picks the open link whose node is closest in 3D to
// target. Returns -1 when there is no graph, no nearby node or no open link.
int32_t Hunter::nextNodeToward(const Math::Vector3& target, const HunterWorld& world) const {
    if (!world.graph)
        return -1;
    const int32_t start = world.graph->nearestNode(feet(), kNodeHeightTolerance);
    if (start < 0)
        return -1;
    const NodeGraph::Node& node = world.graph->nodes[size_t(start)];
    int32_t best = -1;
    float bestDistance = 1e9f;
    for (size_t i = 0; i < node.links.size(); ++i) {
        if (!node.linkOpen[i])
            continue;
        const Math::Vector3 offset = world.graph->nodes[size_t(node.links[i])].position - target;
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = node.links[i];
        }
    }
    return best;
}

bool Hunter::nodeHiddenFromPlayer(int32_t node, const HunterWorld& world) const {
    // Missing data or a bad index counts as visible, not hidden.
    if (!world.graph || !world.collision || node < 0 || size_t(node) >= world.graph->nodes.size())
        return false;
    const Math::Vector3 eye = world.player.position + Math::Vector3{0.0f, 1.83f, 0.0f};
    const Math::Vector3 spot = world.graph->nodes[size_t(node)].position + Math::Vector3{0.0f, 1.0f, 0.0f};
    return !world.collision->lineOfSight(eye, spot);
}

} // namespace Game
