#pragma once

#include "Math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Game {

class NodeGraph;
struct AiSubpack;

// The graph nodes that lie in a subpack's territory, rebuilt when the territory list changes size.
struct AreaNodeCache {
    size_t areaCount = 0;
    std::vector<uint8_t> flags; // one per graph node: 1 in the territory
    bool anyFlagged = false;
};

// A hunter's last answer, kept for a second while the player stays nearest to the same node.
struct BoundaryCache {
    float time = -1e9f;
    int32_t playerNode = -1;
    int32_t answer = -1;
};

// Where a hunter held to its subpack's territory should go while the player is outside it: -1 when
// nothing is to be done (no subpack, not held, no territory nodes, the player inside), -2 when no
// territory node can be reached, else the reachable territory node nearest to the player, tried
// among the eight nearest. `pathSearches`, when given, counts the graph searches made.
int32_t boundaryNode(const NodeGraph& graph, const AiSubpack* subpack, AreaNodeCache& areas,
                     BoundaryCache& cache, float clock, const Math::Vector3& player,
                     const Math::Vector3& hunterFeet, long* pathSearches = nullptr);

} // namespace Game
