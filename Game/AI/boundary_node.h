#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game {

class AiDirector;
class Hunter;
class NodeGraph;

// What the level keeps for the territory answer: per subpack the graph nodes of its areas, per hunter
// its last answer. Lives for the level; entries are made on first use.
struct BoundaryNodeCaches {
    struct Territory {
        size_t areaCount = size_t(-1); // territory names the flags were built from
        std::vector<uint8_t> flags;    // one per graph node
        bool any = false;
    };
    struct Answer {
        float time = -1e9f;
        int32_t playerNode = -1;
        int32_t node = -1;
    };
    // The node nearest the player, kept while he stands at the same point of the same graph: every
    // hunter of a frame asks about the same spot.
    struct PlayerNode {
        const NodeGraph* graph = nullptr;
        size_t nodeCount = 0;
        Math::Vector3 position;
        int32_t node = -1;
    };
    std::unordered_map<std::string, Territory> territories; // by subpack name
    std::unordered_map<const Hunter*, Answer> answers;
    PlayerNode playerNode;
};

// Where a hunter held to its subpack's territory should stand: -1 when nothing is to be done (no
// subpack, not held, no territory node, the player inside it), -2 when no territory node is reachable,
// else the reachable territory node nearest to the player. An answer is reused for 1 s while the
// player's nearest node stays the same.
int32_t boundaryNode(const Hunter& hunter, const AiDirector& director, const NodeGraph& graph,
                     const Math::Vector3& playerPosition, float now, BoundaryNodeCaches& caches);

} // namespace Game
