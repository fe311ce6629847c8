/*
 * Finds where a hunter held to its subpack's territory should head while the player is outside it.
 * boundaryNode takes the cheap exits first, rebuilds the per-node territory flags when the area
 * list or the graph changes size, and otherwise calls search, caching the answer by the player's
 * nearest node. search ranks the territory nodes by their distance to the player and path-tests at
 * most eight of them from the hunter's nearest node.
 */
#include "Game/Runtime/boundary_node.h"

#include "Game/AI/ai_director.h"
#include "Game/AI/node_graph.h"

#include <algorithm>
#include <utility>

namespace Game {

namespace {

constexpr float kHeightTolerance = 2.5f;
constexpr size_t kTried = 8;

void rebuild(AreaNodeCache& areas, const NodeGraph& graph, const AiSubpack& subpack) {
    std::vector<int32_t> indices;
    for (const std::string& name : subpack.areas) {
        const int32_t index = graph.areaIndex(name);
        if (index >= 0)
            indices.push_back(index);
    }
    // This is the full list size, resolved names or not, so that the size test in boundaryNode
    // matches after a rebuild.
    areas.areaCount = subpack.areas.size();
    areas.flags.assign(graph.nodes.size(), 0);
    areas.anyFlagged = false;
    for (size_t n = 0; n < graph.nodes.size(); ++n) {
        if (std::find(indices.begin(), indices.end(), graph.nodes[n].area) != indices.end()) {
            areas.flags[n] = 1;
            areas.anyFlagged = true;
        }
    }
}

int32_t search(const NodeGraph& graph, const AreaNodeCache& areas, const Math::Vector3& player,
               const Math::Vector3& hunterFeet, long* pathSearches) {
    std::vector<std::pair<float, int32_t>> listed;
    for (size_t n = 0; n < areas.flags.size(); ++n)
        if (areas.flags[n]) {
            const float distance = Math::length(graph.nodes[n].position - player);
            listed.emplace_back(distance == distance ? distance : 1e30f, int32_t(n)); // NaN sorts last
        }
    const int32_t own = graph.nearestNode(hunterFeet, kHeightTolerance);
    if (listed.empty() || own < 0)
        return -2;
    // Only the first eight are tried, so only they need their order.
    const size_t tried = std::min(kTried, listed.size());
    // The pairs sort by distance, then by node index, so on equal distances the lower index is
    // tried first.
    std::partial_sort(listed.begin(), listed.begin() + std::ptrdiff_t(tried), listed.end());
    for (size_t i = 0; i < tried; ++i) {
        const int32_t node = listed[i].second;
        if (node == own)
            return node;
        if (pathSearches)
            ++*pathSearches;
        if (!graph.findPath(own, node, false).empty())
            return node;
    }
    return -2;
}

} // namespace

int32_t boundaryNode(const NodeGraph& graph, const AiSubpack* subpack, AreaNodeCache& areas,
                     BoundaryCache& cache, float clock, const Math::Vector3& player,
                     const Math::Vector3& hunterFeet, long* pathSearches) {
    if (!subpack || !subpack->stayInTerritory || subpack->areas.empty() || graph.nodes.empty())
        return -1;
    if (areas.areaCount != subpack->areas.size() || areas.flags.size() != graph.nodes.size())
        rebuild(areas, graph, *subpack);
    if (!areas.anyFlagged)
        return -1;
    const int32_t playerNode = graph.nearestNode(player, kHeightTolerance);
    // When no node is near the player (−1), the player counts as outside the territory.
    if (playerNode >= 0 && areas.flags[size_t(playerNode)])
        return -1;
    // The answer is reused for under a second: cached at clock 10.0, it serves a call at 10.9 but
    // not one at 11.0. The initial time of −1e9 forces a search on the first call.
    if (cache.playerNode == playerNode && clock - cache.time < 1.0f)
        return cache.answer;
    cache.time = clock;
    cache.playerNode = playerNode;
    cache.answer = search(graph, areas, player, hunterFeet, pathSearches);
    return cache.answer;
}

} // namespace Game
