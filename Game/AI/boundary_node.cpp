/*
 * Decides where a hunter bound to its subpack's territory should stand, keeping all its state in
 * caller-owned BoundaryNodeCaches. flagTerritory marks the graph nodes that lie in the subpack's
 * named areas, and nearestPlayerNode remembers the player's nearest node. boundaryNode combines
 * the two: it bails out when the rule does not apply or the player is already inside the
 * territory. Otherwise it sorts the territory nodes by distance to the player and takes the first
 * of the nearest few that the hunter can path to.
 */
#include "Game/AI/boundary_node.h"

#include "Game/AI/ai_director.h"
#include "Game/AI/hunter.h"
#include "Game/AI/node_graph.h"
#include "Math/distance.h"

#include <algorithm>
#include <utility>

namespace Game {

namespace {

// This caps each recompute at 8 path searches. A reachable node ranked ninth or lower still yields
// -2.
constexpr size_t kTriedNodes = 8;

// Area names the graph does not know are dropped. areaCount still counts them, because the
// staleness check compares against the number of names.
void flagTerritory(const AiSubpack& subpack, const NodeGraph& graph, BoundaryNodeCaches::Territory& entry) {
    std::vector<int32_t> areas;
    for (const std::string& name : subpack.areas) {
        const int32_t area = graph.areaIndex(name);
        if (area >= 0)
            areas.push_back(area);
    }
    entry.areaCount = subpack.areas.size();
    entry.flags.assign(graph.nodes.size(), 0);
    entry.any = false;
    for (size_t i = 0; i < graph.nodes.size(); ++i) {
        if (std::find(areas.begin(), areas.end(), graph.nodes[i].area) != areas.end()) {
            entry.flags[i] = 1;
            entry.any = true;
        }
    }
}

int32_t nearestPlayerNode(const NodeGraph& graph, const Math::Vector3& position,
                          BoundaryNodeCaches::PlayerNode& kept) {
    // The position is compared exactly, so any movement of the player, however small, triggers a
    // new nearest-node search.
    if (kept.graph != &graph || kept.nodeCount != graph.nodes.size() || kept.position.x != position.x ||
        kept.position.y != position.y || kept.position.z != position.z) {
        kept = {&graph, graph.nodes.size(), position, graph.nearestNode(position, kNodeHeightTolerance)};
    }
    return kept.node;
}

} // namespace

int32_t boundaryNode(const Hunter& hunter, const AiDirector& director, const NodeGraph& graph,
                     const Math::Vector3& playerPosition, float now, BoundaryNodeCaches& caches) {
    const AiSubpack* subpack = director.subpackOf(hunter.name);
    if (!subpack || !subpack->stayInTerritory || subpack->areas.empty() || graph.nodes.empty())
        return -1;
    BoundaryNodeCaches::Territory& territory = caches.territories[subpack->name];
    // Staleness is judged only by the number of area names and the node count of the graph.
    if (territory.areaCount != subpack->areas.size() || territory.flags.size() != graph.nodes.size())
        flagTerritory(*subpack, graph, territory);
    if (!territory.any)
        return -1;
    const int32_t playerNode = nearestPlayerNode(graph, playerPosition, caches.playerNode);
    if (playerNode >= 0 && territory.flags[size_t(playerNode)])
        return -1;

    // Answers are kept per hunter pointer. The initial time of -1e9 forces the first call to
    // compute. Cached at now = 10, a call at 10.8 with the same player node reuses the answer,
    // while a call at 11.0 recomputes.
    BoundaryNodeCaches::Answer& cached = caches.answers[&hunter];
    if (cached.playerNode == playerNode && now - cached.time < 1.0f)
        return cached.node;
    cached.time = now;
    cached.playerNode = playerNode;

    // Squared distances keep the order without square roots. Equal distances sort by node index
    // through the pair comparison.
    std::vector<std::pair<float, int32_t>> listed;
    for (size_t i = 0; i < graph.nodes.size(); ++i)
        if (territory.flags[i])
            listed.emplace_back(Math::distanceSquared(graph.nodes[i].position, playerPosition), int32_t(i));
    std::sort(listed.begin(), listed.end());

    // The answer stays -2 when the hunter has no nearest node or none of the tried nodes is
    // reachable.
    int32_t answer = -2;
    const int32_t own = graph.nearestNode(hunter.feet(), kNodeHeightTolerance);
    if (own >= 0) {
        for (size_t i = 0; i < listed.size() && i < kTriedNodes; ++i) {
            const int32_t node = listed[i].second;
            // Standing on the candidate node already counts as reachable, with no path search.
            if (node == own || !graph.findPath(own, node, false).empty()) {
                answer = node;
                break;
            }
        }
    }
    cached.node = answer;
    return answer;
}

} // namespace Game
