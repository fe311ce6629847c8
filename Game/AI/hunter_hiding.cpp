/*
 * Lets a hunter hide from the player. hideInCover steps hidePhase from 0 (search) or 1 (evade
 * because no spot was found) through 2 (travel), 3 (turn to face), 4 (crouch) and 5 (stand to
 * look), and leaveHidingSpot sends it back to 0. findHidingSpot picks a dark graph node that is
 * near, not barred and hidden from the player. usedHideNodes bars taken nodes for 60 s and renews
 * the bar while crouching. evade runs to a node about 20 m from the player and holds it while he
 * stays outside a distance ring.
 */
#include "Game/AI/collision_queries.h"
#include "Game/AI/hunter.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

constexpr float kHideRefusalDistance = 1.7320508f; // sqrt(3): too close to the player to slip away
// Between searches the cached candidate is reused, so the candidate scan runs at most twice a
// second.
constexpr float kHideSearchInterval = 0.5f;
constexpr float kDarkLight = 0.06f;
// Only the nearest 151 dark nodes are considered.
constexpr size_t kHideCandidates = 151;
constexpr float kHideReachSquared = 400.0f; // 20 m
constexpr float kHideBarSeconds = 60.0f;
constexpr float kHideTurnCosine = 0.95f; // about 18 degrees
constexpr float kEvadeReach = 30.0f;
constexpr float kEvadeDistance = 20.0f; // the distance from the player an evade node should have

bool isUsed(const std::vector<UsedHideNode>& used, int32_t node) {
    return std::any_of(used.begin(), used.end(),
                       [node](const UsedHideNode& entry) { return entry.node == node; });
}

} // namespace

// Returns -1 when the player is under √3 m away, light or graph data is missing, nothing is dark,
// or the candidate is visible.
int32_t Hunter::findHidingSpot(const HunterWorld& world) {
    if (horizontalDistance(position, world.player.position) < kHideRefusalDistance || !world.nodeLight ||
        !world.graph)
        return -1;

    if (world.time - hideSearchTime >= kHideSearchInterval) {
        hideSearchTime = world.time;
        hideCandidate = -1;
        const std::vector<float>& light = *world.nodeLight;
        // The light values and the graph nodes are matched by index, so the scan stops at the
        // shorter of the two lists.
        const size_t count = std::min(light.size(), world.graph->nodes.size());
        const Math::Vector3 footPoint = feet();
        std::vector<std::pair<float, int32_t>> dark; // (squared distance, node)
        for (size_t i = 0; i < count; ++i) {
            if (!(light[i] < kDarkLight))
                continue;
            const Math::Vector3 d = world.graph->nodes[i].position - footPoint;
            dark.emplace_back(d.x * d.x + d.y * d.y + d.z * d.z, int32_t(i));
        }
        if (dark.empty())
            return -1;
        const size_t n = std::min(dark.size(), kHideCandidates);
        const auto kept = dark.begin() + std::ptrdiff_t(n);
        // Partitioning first means only the nearest n are sorted.
        if (n < dark.size())
            std::nth_element(dark.begin(), kept, dark.end());
        std::sort(dark.begin(), kept);
        // Start at a random one of the nearest quarter so that hunters spread over the dark spots.
        const size_t starts = n / 4 + 1;
        // For example, n = 151 gives 38 starts, and a draw of 0.5 gives start 19. The min keeps a
        // draw of 1.0 in range. Nodes before the start are skipped in this search.
        const size_t start =
            world.rng ? std::min(size_t(uniformDraw(*world.rng) * float(starts)), starts - 1) : size_t(0);
        for (size_t j = start; j < n; ++j)
            if (dark[j].first < kHideReachSquared && !isUsed(usedHideNodes, dark[j].second)) {
                hideCandidate = dark[j].second;
                break;
            }
    } else if (hideCandidate != -1 && isUsed(usedHideNodes, hideCandidate)) {
        hideCandidate = -1;
        return -1;
    }

    if (hideCandidate == -1)
        return -1;
    // Visibility is rechecked on every call, even for a cached candidate.
    return nodeHiddenFromPlayer(hideCandidate, world) ? hideCandidate : -1;
}

bool Hunter::playerInFront(const HunterWorld& world) const {
    const Math::Vector3& player = world.player.position;
    const float dx = player.x - position.x;
    const float dz = player.z - position.z;
    const float distance = std::hypot(dx, dz);
    // In front means within 6 m, within 45 degrees of facing (cosine 0.7071), and in sight of a
    // point 1.2 m above the player.
    if (!(distance < 6.0f))
        return false;
    if (distance >= 0.001f && (-std::sin(heading) * dx - std::cos(heading) * dz) / distance < 0.70710677f)
        return false;
    return !world.collision || world.collision->lineOfSight(eye(), player + Math::Vector3{0.0f, 1.2f, 0.0f});
}

// node must index world.graph->nodes, and world.graph must be non-null, because both are used
// without checks.
void Hunter::takeHidingSpot(int32_t node, const HunterWorld& world) {
    hideNode = node;
    hidePhase = 2;
    hideTime = world.time;
    usedHideNodes.push_back({node, world.time + kHideBarSeconds});
    idleClip.clear();
    evadePhase = 0;
    const Math::Vector3 spot = world.graph->nodes[size_t(node)].position;
    planRoute(spot, world);
    hideStuckTimer = 0.0f;
    hideLastPosition = feet();
    if (world.aiLog)
        std::cerr << "[hide] " << name << " goes to cover at node " << node << " ("
                  << horizontalDistance(position, spot) << " m)\n";
    stopMoving();
}

void Hunter::leaveHidingSpot() {
    hidePhase = 0;
    hideNode = -1;
    idleClip.clear();
    stopMoving();
}

void Hunter::followHidingRoute(float dt, float t, const HunterWorld& world) {
    // Stands still for 0.2 s after choosing a spot.
    if (world.time - hideTime < 0.2f) {
        stopMoving();
        return;
    }
    // If the spot becomes visible while the player is under 6 m away, the hunter gives it up.
    if (t < 6.0f && !nodeHiddenFromPlayer(hideNode, world)) {
        leaveHidingSpot();
        return;
    }
    const float m = horizontalDistance(position, world.graph->nodes[size_t(hideNode)].position);
    const Math::Vector3 footPoint = feet();
    if (horizontalDistance(footPoint, hideLastPosition) > 0.5f) {
        hideLastPosition = footPoint;
        hideStuckTimer = 0.0f;
    } else {
        hideStuckTimer += dt;
        // Stuck for over 2 s with more than 1 m left gives the spot up.
        if (m > 1.0f && hideStuckTimer > 2.0f) {
            leaveHidingSpot();
            return;
        }
    }
    bool arrived = m <= 1.0f;
    if (!arrived) {
        if (route.empty() || followRoute(runSpeed(), dt)) {
            leaveHidingSpot(); // no way there, or the route ended short of the node
            return;
        }
        return;
    }
    route.clear();
    hideTime = world.time;
    hidePhase = 3;
    if (world.aiLog)
        std::cerr << "[hide] " << name << " crouches in cover\n";
}

void Hunter::hideInCover(float dt, const HunterWorld& world) {
    hidingNow = true;
    stopAiming();
    const float now = world.time;
    // Expired bars are pruned on every call.
    std::erase_if(usedHideNodes, [now](const UsedHideNode& entry) { return now >= entry.barredUntil; });
    const Math::Vector3 toPlayer = world.player.position - position;
    const float t = std::hypot(toPlayer.x, toPlayer.z);
    // A hit within the last 0.2 s counts as just hit.
    const bool justHit = now - lastHitTime <= 0.2f;

    switch (hidePhase) {
    case 0: {
        const int32_t node = findHidingSpot(world);
        if (node < 0) {
            hidePhase = 1;
            evadePhase = 0;
            stopMoving();
        } else {
            takeHidingSpot(node, world);
        }
        break;
    }
    case 1: {
        const int32_t node = findHidingSpot(world);
        if (node < 0 || evadePhase == 3) {
            evade(dt, world);
            return;
        }
        takeHidingSpot(node, world);
        break;
    }
    case 2:
        followHidingRoute(dt, t, world);
        break;
    case 3: {
        stopMoving();
        turnToward(toPlayer, dt);
        const float facing =
            t < 0.001f ? 1.0f : (-std::sin(heading) * toPlayer.x - std::cos(heading) * toPlayer.z) / t;
        // Crouches once facing within about 18 degrees, or after 1 s of turning.
        if (t < 0.001f || facing > kHideTurnCosine || now - hideTime > 1.0f) {
            hidePhase = 4;
            hideTime = now;
        }
        break;
    }
    case 4:
        stopMoving();
        // While crouching, the bar on its own node keeps renewing.
        for (UsedHideNode& entry : usedHideNodes)
            if (entry.node == hideNode)
                entry.barredUntil = now + kHideBarSeconds;
        if (justHit || playerInFront(world)) {
            hidePhase = 5;
            hideTime = now;
            idleClip.clear();
            if (world.aiLog)
                std::cerr << "[hide] " << name << " stands to look at him (" << t << " m)\n";
        }
        break;
    case 5:
        stopMoving();
        turnToward(toPlayer, dt);
        if (justHit || playerInFront(world)) {
            // After 0.2 s standing with the player still in front, or after another hit, it leaves
            // the spot; otherwise it crouches again.
            if (now - hideTime > 0.2f)
                leaveHidingSpot();
        } else {
            hidePhase = 4;
        }
        break;
    default:
        break;
    }
    if ((hidePhase == 3 || hidePhase == 4) && hasClip("Sneak_Stand"))
        idleClip = "Sneak_Stand";
}

void Hunter::pickEvadeNode(const HunterWorld& world) {
    // Phase 1 is set even when no node or route is found, so evade then treats the hunter as
    // arrived.
    evadePhase = 1;
    route.clear();
    if (!world.graph)
        return;
    const int32_t start = world.graph->nearestNode(feet(), 2.5f);
    if (start < 0)
        return;
    const Math::Vector3& player = world.player.position;
    const float own = horizontalDistance(position, player);
    int32_t best = -1;
    float bestGap = 0.0f;
    for (int32_t node : world.graph->reachableWithin(start, kEvadeReach)) {
        const float distance = horizontalDistance(world.graph->nodes[size_t(node)].position, player);
        if (!(distance > own))
            continue;
        // Among nodes farther than its own distance, it takes the one nearest to 20 m from the
        // player. For example, with own = 8 and candidates at 12 and 22, it picks 22 (gap 2
        // against 8).
        const float gap = std::fabs(distance - kEvadeDistance);
        if (best < 0 || gap < bestGap) {
            best = node;
            bestGap = gap;
        }
    }
    if (best >= 0)
        planRoute(world.graph->nodes[size_t(best)].position, world);
}

void Hunter::evade(float dt, const HunterWorld& world) {
    stopAiming();
    bool picked = false;
    if (evadePhase == 0) {
        pickEvadeNode(world);
        picked = true;
    }
    const Math::Vector3 toPlayer = world.player.position - position;
    const float f = std::hypot(toPlayer.x, toPlayer.z);
    // Phase 2 re-picks once the player enters the ring. Phase 3 re-picks once he is beyond 10 m.
    if ((evadePhase == 2 && f < evadeRing) || (evadePhase == 3 && f > 10.0f)) {
        pickEvadeNode(world);
        picked = true;
    }
    if (picked)
        return; // it moves from the next frame

    if (evadePhase == 1) {
        // A false return means the route is still under way; an empty route or a true return
        // counts as arrived.
        if (!route.empty() && !followRoute(runSpeed(), dt))
            return;
        // For example, arriving at 18 m gives ring 15 and phase 2. At 4 m the ring is 0, which
        // gives phase 3.
        evadeRing = f > 25.0f ? 25.0f : f > 15.0f ? 15.0f : f > 5.0f ? 5.0f : 0.0f;
        evadePhase = evadeRing > 0.0f ? 2 : 3;
        if (world.aiLog)
            std::cerr << "[evade] " << name << " holds at " << f << " m (ring " << evadeRing << ")\n";
    }
    stopMoving();
    if (f >= 0.001f)
        turnToward(toPlayer, dt);
}

} // namespace Game
