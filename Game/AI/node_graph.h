#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Assets {
struct GrfFile;
}

namespace Game {

// The navigation graph of one level: waypoints with directed links that can be opened and closed,
// named node paths and area names. Nodes are addressed by their index in the file; -1 is no node.
// Every query is a linear pass over the nodes or a graph walk; graphs are one level's waypoints.
// How far above or below a point a node may lie and still count as the point's nearest.
inline constexpr float kNodeHeightTolerance = 2.5f;

class NodeGraph {
public:
    struct Node {
        Math::Vector3 position;        // engine axes
        float radius = 0.0f;           // as stored; not scaled
        int32_t area = 0;              // unchecked index into `areas`
        std::string name;              // lower-case
        std::vector<int32_t> links;    // valid node indices, file order
        std::vector<uint8_t> linkOpen; // one per link: 1 walkable, 0 closed
    };

    struct Path {
        std::string name;           // lower-case
        std::vector<int32_t> nodes; // as stored, unchecked
    };

    // How hunters pick the nodes they search ("_%" values as fractions of 1).
    struct SearchTuning {
        float radius = 35.0f;
        float darkNode = 0.08f;
        float density = 0.85f;
        float doubleSearch = 0.15f;
        float doubleSearchDelay = 10.0f;
    };

    using NodeTest = std::function<bool(const Math::Vector3&)>;
    // Level time at which a node was last chosen for a search, by node index.
    using SearchTimes = std::unordered_map<int32_t, float>;

    std::vector<Node> nodes;
    std::vector<Path> paths;
    std::vector<std::string> areas;

    // A graph from the parsed file: file point (x, y, z) becomes ((x - cx) s, (z - cy) s, (-y - cz) s);
    // links to targets outside the node list are dropped.
    static NodeGraph build(const Assets::GrfFile& file, const Math::Vector3& centre, float scale);

    // Name lookups ignore case; the first match wins.
    int32_t nodeIndex(std::string_view name) const;
    std::vector<int32_t> pathNodes(std::string_view name) const;
    int32_t areaIndex(std::string_view name) const;
    // The area's name, or an empty string for an index out of range.
    const std::string& areaName(int32_t area) const;

    // The nearest node within the height tolerance, else the nearest at any height; ties go to the
    // lower index. -1 only for an empty graph.
    int32_t nearestNode(const Math::Vector3& point, float heightTolerance) const;
    // Of the k nearest nodes within the height tolerance, the first that passes the test (an
    // empty test passes all); when none does, nearestNode.
    int32_t nearestNodeWhere(const Math::Vector3& point, const NodeTest& test, size_t k,
                             float heightTolerance) const;
    // Fewest hops over open links, from `from` to `to` both included. Without a way there: empty,
    // or with allowPartial the path to the reached node nearest to `to` ([from] when none is nearer).
    std::vector<int32_t> findPath(int32_t from, int32_t to, bool allowPartial) const;

    // Sets the flag of every link entry passing within `radius` of the point horizontally whose
    // mid-height is within 3 m of it; returns the number of entries written.
    int setLinkOpen(const Math::Vector3& point, float radius, bool open);
    int closedLinkCount() const;

    // Nodes over open links no farther than `radius` from the start (depth first, start first).
    std::vector<int32_t> reachableWithin(int32_t start, float radius) const;
    // (node, hop depth) pairs breadth first over open links, keeping and expanding only nodes
    // strictly within `radius` of the point; the start comes first with depth 0.
    std::vector<std::pair<int32_t, int32_t>> reachableNear(int32_t start, const Math::Vector3& point,
                                                           float radius, size_t maximum) const;
    // Dark, not recently searched nodes reachable around the centre, shuffled and thinned by the
    // density; [nearest node] when none is left. Light values and search times may be absent.
    std::vector<int32_t> pickSearchNodes(const Math::Vector3& centre, const SearchTuning& tuning,
                                         const std::vector<float>* light, const SearchTimes* searchTimes,
                                         float now, std::mt19937& random) const;
    // A node with a value below the limit, reachable near the point's nearest node, lies within
    // max(its radius, radius) of the point horizontally and less than 2.5 m from it in height.
    bool isNearNodeBelow(const std::vector<float>& values, const Math::Vector3& point, float limit,
                         float radius) const;

private:
    bool validIndex(int32_t index) const { return index >= 0 && size_t(index) < nodes.size(); }
};

// b + 1 when a < b and the flag is clear, otherwise a.
float raiseUnlessFlagged(float a, bool flag, float b);

} // namespace Game
