/*
 * Moves gunmen between navigation graph nodes during a gunfight: into cover hidden from the
 * player, out to nodes he can see, into peeks, and through a shared squad search. coverCandidates
 * splits nearby reachable nodes by visibility from the player, and bestNode picks a scored node
 * that no other gunman holds on the shared registry board. takeCover, leaveCover and tryPeek set a
 * gun state, a node and a route. publishGunState writes the hunter's entry on that board, which
 * bestNode and squadSearch read. squadSearch drives gun states 14 to 17 through one search record
 * per subpack that all its members share.
 */
#include "Game/AI/hunter.h"

#include "Game/AI/ai_director.h"
#include "Game/AI/collision_queries.h"
#include "Game/AI/squad_board.h"
#include "Math/distance.h"

#include <cmath>
#include <iostream>

namespace Game {

namespace {

// Farthest a chosen cover or exposed node may be from the player.
constexpr float kFarthestCover = 19.0f;
// Duration passed with the cover and leave-cover gun states.
constexpr float kCoverSeconds = 10.0f;
// Most nodes a squad search spreads over.
constexpr size_t kSearchNodes = 16;

// Of the candidates (in hop order), the one with the highest score that no other gunman holds; the
// scan ends at the first candidate farther in hops than the best so far. -1 when none scores.
template <typename Score>
int32_t bestNode(const std::vector<std::pair<int32_t, int32_t>>& candidates, const std::string& self,
                 Score score) {
    // Unscored or held candidates do not set the hop count, so the scan goes on past them.
    // Example: (A, 1 hop, 2), (B, 1 hop, 5), (C, 2 hops, 9) returns B; C is never scored. Ties
    // keep the earlier node.
    const SquadBoard& board = hunterRegistry();
    int32_t best = -1;
    int32_t bestHops = 0;
    float bestScore = 0.0f;
    for (const auto& [node, hops] : candidates) {
        if (best >= 0 && hops > bestHops)
            break;
        if (board.nodeHeld(node, self))
            continue;
        const std::optional<float> value = score(node);
        if (value && (best < 0 || *value > bestScore)) {
            best = node;
            bestHops = hops;
            bestScore = *value;
        }
    }
    return best;
}

} // namespace

Hunter::CoverSplit Hunter::coverCandidates(const HunterWorld& world) const {
    CoverSplit split;
    // Without a graph or a start node both lists stay empty.
    if (!world.graph)
        return split;
    const Math::Vector3 footPoint = feet();
    const int32_t start = world.graph->nearestNode(footPoint, kNodeHeightTolerance);
    if (start < 0)
        return split;
    const auto near = world.graph->reachableNear(start, footPoint, kCoverSearchRadius, kCoverSearchNodes);
    // Entry 0 of the search is skipped; at most kCoverPlaces later entries are sorted into hidden
    // or seen.
    for (size_t i = 1; i < near.size() && i <= kCoverPlaces; ++i)
        (nodeHiddenFromPlayer(near[i].first, world) ? split.hidden : split.seen).push_back(near[i]);
    return split;
}

bool Hunter::takeCover(float minimum, const HunterWorld& world, bool away) {
    const CoverSplit split = coverCandidates(world);
    const Math::Vector3 footPoint = feet();
    const Math::Vector3 playerAt = world.player.position;
    Math::Vector3 awayDirection{position.x - playerAt.x, 0.0f, position.z - playerAt.z};
    const float length = std::hypot(awayDirection.x, awayDirection.z);
    // Horizontal direction from the player to the hunter; within 1 mm of him it falls back to
    // (-sin, 0, -cos) of the heading.
    awayDirection = length >= 0.001f ? awayDirection / length
                                     : Math::Vector3{-std::sin(heading), 0.0f, -std::cos(heading)};

    int32_t node = bestNode(split.hidden, name, [&](int32_t candidate) -> std::optional<float> {
        const Math::Vector3 offset = world.graph->nodes[size_t(candidate)].position - footPoint;
        // Not moving away: the nearest node scores highest through the negative 3D distance.
        if (!away)
            return -std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // Moving away: the score is the offset along the away direction, e.g. offset (3, 0, 4)
        // with direction (1, 0, 0) scores 3; nodes behind or beside score nothing.
        const float score = offset.x * awayDirection.x + offset.z * awayDirection.z;
        return score > 0.0f ? std::optional<float>(score) : std::nullopt;
    });
    // Only the winner is tested against the player distance window; if it fails, no other
    // candidate is tried.
    if (node >= 0) {
        const float fromPlayer = Math::distance(world.graph->nodes[size_t(node)].position, playerAt);
        if (fromPlayer < minimum || fromPlayer > kFarthestCover)
            node = -1;
    }
    if (node < 0) {
        if (world.aiLog)
            std::cerr << "[cover] " << name << " finds none (" << split.hidden.size() << " hidden, "
                      << split.seen.size() << " seen of its nearby points)\n";
        return false;
    }
    const Math::Vector3 goal = world.graph->nodes[size_t(node)].position;
    if (world.aiLog)
        std::cerr << "[cover] " << name << " takes cover at node " << node << " ("
                  << Math::distance(goal, playerAt) << " m from him, " << Math::distance(goal, footPoint)
                  << " m away)\n";
    // Gun state 2 for kCoverSeconds; the stuck tracker restarts from here, and the board entry is
    // published after node and state are set so others see the held node.
    setGunState(2, kCoverSeconds, world);
    gunNode = node;
    gunStuckTimer = 0.0f;
    gunStuckPosition = footPoint;
    coverAway = away;
    planRoute(goal, world);
    publishGunState(subpackName(*this, world), world);
    return true;
}

bool Hunter::leaveCover(const HunterWorld& world) {
    const CoverSplit split = coverCandidates(world);
    const Math::Vector3 footPoint = feet();
    const Math::Vector3 playerAt = world.player.position;
    // Nearest exposed node other than the current one; unlike takeCover it publishes nothing and
    // keeps coverAway.
    const int32_t node = bestNode(split.seen, name, [&](int32_t candidate) -> std::optional<float> {
        if (candidate == gunNode)
            return std::nullopt;
        return -Math::distance(world.graph->nodes[size_t(candidate)].position, footPoint);
    });
    if (node < 0)
        return false;
    const Math::Vector3 goal = world.graph->nodes[size_t(node)].position;
    const float fromPlayer = Math::distance(goal, playerAt);
    if (fromPlayer < 4.0f || fromPlayer > kFarthestCover)
        return false;
    if (world.aiLog)
        std::cerr << "[cover] " << name << " leaves cover for node " << node << " (" << fromPlayer
                  << " m from him, " << Math::distance(goal, footPoint) << " m away)\n";
    setGunState(5, kCoverSeconds, world, false);
    gunNode = node;
    gunStuckTimer = 0.0f;
    gunStuckPosition = footPoint;
    planRoute(goal, world);
    return true;
}

bool Hunter::tryPeek(float distance, const HunterWorld& world) {
    // Peeks only when the player is 1 to 20 m away.
    if (distance < 1.0f || distance > 20.0f)
        return false;
    const Math::Vector3 target = raised(world.player.position, 1.7f);
    auto clear = [&](const Math::Vector3& from) {
        return !world.collision || world.collision->lineOfSight(from, target);
    };
    const Math::Vector3 footPoint = feet();
    const Math::Vector3 up = raised(footPoint, 1.2f);
    const Math::Vector3 right = Math::Vector3{std::cos(heading), 0.0f, -std::sin(heading)} * 1.5f;
    float side = 0.0f;
    float duration = 3.0f;
    Math::Vector3 point = raised(footPoint, 1.65f);
    // With a clear line from 1.2 m over the feet the hunter peeks in place at 1.65 m for 3 s;
    // otherwise it tries 1.5 m to its right, then left, at 1.2 m for 2 s. Without collision
    // queries every line counts as clear.
    if (!clear(up)) {
        duration = 2.0f;
        if (clear(up + right)) {
            side = 1.0f;
            point = up + right;
        } else if (clear(up - right)) {
            side = -1.0f;
            point = up - right;
        } else {
            return false;
        }
    }
    setGunState(4, duration, world, false);
    peekSide = side;
    peekPosition = point;
    peekShotFired = false;
    peekStartTime = world.time;
    return true;
}

void Hunter::publishGunState(const std::string& subpack, const HunterWorld& world) {
    // Creates the entry on first publish.
    GunmanEntry& entry = hunterRegistry().gunmen[name];
    entry.subpack = subpack;
    // States 1 to 10 count as active; search states 14 to 17 map to phases 0 to 3, all others to
    // -1.
    entry.active = gunState >= 1 && gunState <= 10;
    entry.gunState = gunState;
    entry.gunNode = gunNode;
    entry.publishTime = world.time;
    entry.lastSeenTime = lastSeenTime;
    // Copies the position only after a real sighting; -1e9 marks none.
    if (lastSeenTime > -1e9f)
        entry.lastSeenPosition = lastSeenPosition;
    entry.searchPhase = gunState >= 14 && gunState <= 17 ? gunState - 14 : -1;

    const int slot = HunterGunSlots::current(name, world.time);
    // A callout is spoken once per slot change, never for kNone.
    if (slot != calloutSlot) {
        calloutSlot = slot;
        if (slot != HunterGunSlots::kNone)
            sayContext(HunterGunSlots::kContexts[size_t(slot)], world);
    }
}

bool Hunter::squadSearch(float dt, const HunterWorld& world, const std::string& subpack) {
    SquadBoard& board = hunterRegistry();
    SearchBoard& search = board.searches[subpack];
    const float now = world.time;
    const bool searching = gunState >= 14 && gunState <= 17;
    // A hunter joining after the last search ended wipes the record, so a new search starts.
    if (!searching && search.endTime >= 0.0f && now > search.endTime)
        search = SearchBoard{};
    search.touched = now;

    // Marks the search given up, leaves gun combat and returns false.
    auto giveUp = [&] {
        gunSearchGivenUp = true;
        leaveGunCombat();
        return false;
    };
    // The centre is the newest sighting among the subpack's gunmen, or the hunter's target when
    // none is newer than -1e9.
    if (search.centreNode < 0) {
        float newest = -1e9f;
        Math::Vector3 sighting = targetPosition;
        for (const auto& [other, entry] : board.gunmen)
            if (entry.subpack == subpack && entry.lastSeenTime > newest) {
                newest = entry.lastSeenTime;
                sighting = entry.lastSeenPosition;
            }
        search.centre = raised(sighting, 0.6f);
        search.centreNode = world.graph ? world.graph->nearestNode(sighting, kNodeHeightTolerance) : -1;
        search.nodes.clear();
        if (search.centreNode >= 0) {
            // Search nodes are reachable from the centre within 5, not the centre itself, and
            // visible from 0.6 m above the centre to 0.8 m above the node.
            for (int32_t node : world.graph->reachableWithin(search.centreNode, 5.0f)) {
                if (search.nodes.size() == kSearchNodes)
                    break;
                const Math::Vector3 spot = raised(world.graph->nodes[size_t(node)].position, 0.8f);
                if (node != search.centreNode &&
                    (!world.collision || world.collision->lineOfSight(search.centre, spot)))
                    search.nodes.push_back(node);
            }
            // With at most one node found, the centre is added as a spot.
            if (search.nodes.size() <= 1)
                search.nodes.push_back(search.centreNode);
        }
        search.used.assign(search.nodes.size(), false);
        if (search.centreNode < 0)
            return giveUp();
    }
    stopAiming();

    auto startRoute = [&](int32_t node) {
        searchNode = node;
        gunStuckTimer = 0.0f;
        gunStuckPosition = feet();
        if (validNode(world, node))
            planRoute(world.graph->nodes[size_t(node)].position, world);
    };
    // True when the hunter made no 0.5 m of progress for more than 2 s.
    auto stuck = [&] {
        if (horizontalDistance(feet(), gunStuckPosition) > 0.5f) {
            gunStuckPosition = feet();
            gunStuckTimer = 0.0f;
            return false;
        }
        gunStuckTimer += dt;
        return gunStuckTimer > 2.0f;
    };

    if (!searching) {
        leaveGunCombat();
        const int32_t start = world.graph->nearestNode(feet(), kNodeHeightTolerance);
        // A path under 20 nodes goes straight to waiting; longer ones run to the node 19 hops
        // before the centre, e.g. path[5] of 25, so the squad gathers short of it.
        const std::vector<int32_t> path =
            start >= 0 ? world.graph->findPath(start, search.centreNode, false) : std::vector<int32_t>{};
        if (path.size() < 20) {
            setGunState(15, 0.0f, world);
        } else {
            setGunState(14, 0.0f, world);
            startRoute(path[path.size() - 20]);
        }
        publishGunState(subpack, world);
    }

    // After the hold expires, counts waiting (phase 1) and searching members: one lone waiter, or
    // at least two waiters among several, lets all move. Three searchers with one waiting keep
    // holding. Once true it stays true until the record is wiped.
    if (!search.allArrived && search.holdUntil >= 0.0f && now > search.holdUntil) {
        int waiting = 0;
        int searchers = 0;
        for (const auto& [other, entry] : board.gunmen)
            if (entry.subpack == subpack) {
                waiting += entry.searchPhase == 1;
                searchers += entry.searchPhase != -1;
            }
        search.allArrived = (searchers == 1 && waiting == 1) || (searchers > 1 && waiting > 1);
    }

    const Math::Vector3 toCentre = search.centre - position;
    switch (gunState) {
    case 14:
        // Arriving or being stuck ends the run and starts waiting.
        if (followRoute(runSpeed(), dt) || stuck())
            setGunState(15, 0.0f, world);
        break;
    case 15:
        route.clear();
        stopHorizontally();
        turnToward(toCentre, dt);
        // The first waiter starts a shared 3 s hold.
        if (search.holdUntil < 0.0f)
            search.holdUntil = now + 3.0f;
        if (search.allArrived) {
            // Each hunter takes a random unused node; when all are used the marks reset and reuse
            // begins; with no nodes it goes to the centre. Without a generator index 0 is taken.
            std::vector<size_t> open;
            for (size_t i = 0; i < search.nodes.size(); ++i)
                if (!search.used[i])
                    open.push_back(i);
            if (open.empty() && !search.nodes.empty()) {
                search.used.assign(search.nodes.size(), false);
                for (size_t i = 0; i < search.nodes.size(); ++i)
                    open.push_back(i);
            }
            int32_t node = search.centreNode;
            if (!open.empty()) {
                const size_t pick = open[size_t(world.rng ? (*world.rng)() : 0u) % open.size()];
                search.used[pick] = true;
                node = search.nodes[pick];
            }
            setGunState(16, 0.0f, world);
            startRoute(node);
        }
        break;
    case 16:
        // The first hunter to arrive starts a shared 3 s check; after it, the first to notice sets
        // a shared end 4 s later and moves to 17.
        if (search.checkUntil >= 0.0f && now > search.checkUntil) {
            if (search.endTime < 0.0f)
                search.endTime = now + 4.0f;
            setGunState(17, 0.0f, world);
            break;
        }
        if (!route.empty()) {
            // Within 0.75 m horizontally, a used-up route or stuck ends the walk and the hunter
            // looks at the centre.
            const bool arrived =
                !validNode(world, searchNode) ||
                horizontalDistance(feet(), world.graph->nodes[size_t(searchNode)].position) <= 0.75f;
            const bool usedUp = followRoute(walkSpeed(), dt);
            if (arrived || usedUp || stuck()) {
                route.clear();
                turnToward(toCentre, dt);
                if (search.checkUntil < 0.0f)
                    search.checkUntil = now + 3.0f;
            }
        } else {
            followRoute(walkSpeed(), dt);
            turnToward(toCentre, dt);
            if (search.checkUntil < 0.0f)
                search.checkUntil = now + 3.0f;
        }
        break;
    case 17:
        turnToward(toCentre, dt);
        break;
    default:
        break;
    }
    if (search.endTime >= 0.0f && now > search.endTime &&
        (gunState == 14 || gunState == 15 || gunState == 17))
        return giveUp();
    // Published every call, so the board keeps the phase the arrival count reads.
    publishGunState(subpack, world);
    return true;
}

} // namespace Game
