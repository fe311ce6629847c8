/*
 * Builds a level's waypoint graph from a parsed file and answers the hunters' spatial queries over
 * it: name lookups, nearest nodes, fewest-hop paths, reachable sets and search-node picks. Each
 * node's links and linkOpen flags run in parallel; setLinkOpen is the only method here that
 * changes the graph after build, and every walk skips the links it closed. Random picks use only
 * raw 32-bit outputs of the generator.
 */
#include "Game/AI/node_graph.h"

#include "Assets/node_graph.h"
#include "Game/Script/value.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game {

using Script::toLower;

namespace {

// Horizontal distance only; height is left to each caller's own tolerance test.
float groundSpan(const Math::Vector3& a, const Math::Vector3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// A uniform value in [0, 1) from one 32-bit output.
float uniformUnit(std::mt19937& random) {
    for (;;) {
        // Converting an output near 2^32 to float can round up to exactly 2^32, giving 1.0; such
        // draws are redrawn so the result stays below 1.
        const float h = float(random()) * 0x1p-32f;
        if (h != 1.0f)
            return h;
    }
}

// Fisher-Yates with a multiply-shift draw: the same order on every platform for one seed.
void shuffle(std::vector<int32_t>& list, std::mt19937& random) {
    for (size_t i = list.size(); i > 1; --i) {
        // The high half of the 64-bit product maps the output to [0, i); an output of 2^31 with i
        // = 10 gives j = 5.
        const size_t j = size_t((uint64_t(random()) * i) >> 32);
        std::swap(list[i - 1], list[j]);
    }
}

// Compares the member chosen by the member pointer with the lower-cased name; stored names are
// lower-cased in build, so the match ignores case.
template <typename Entry, typename Key>
int32_t firstNamed(const std::vector<Entry>& list, Key key, std::string_view name) {
    const std::string lower = toLower(name);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].*key == lower)
            return int32_t(i);
    return -1;
}

} // namespace

NodeGraph NodeGraph::build(const Assets::GrfFile& file, const Math::Vector3& centre, float scale) {
    NodeGraph graph;
    const size_t count = file.nodes.size();
    graph.nodes.reserve(count);
    for (const Assets::GrfNode& source : file.nodes) {
        Node& node = graph.nodes.emplace_back();
        const auto& p = source.position;
        // Example: file point (10, 2, 5) with centre (0, 1, 0) and scale 0.5 becomes (5, 2, -1);
        // the centre is in engine axes, so its y is taken off the file's z.
        node.position = {(p[0] - centre.x) * scale, (p[2] - centre.y) * scale, (-p[1] - centre.z) * scale};
        node.radius = source.radius;
        node.area = source.area;
        node.name = toLower(source.secondName.empty() ? source.name : source.secondName);
        for (const Assets::GrfLink& link : source.links) {
            // Dropping bad targets here lets every walk index nodes through a link without a
            // bounds check; links and linkOpen are pushed together so they keep the same length.
            if (link.target < 0 || size_t(link.target) >= count)
                continue;
            node.links.push_back(link.target);
            node.linkOpen.push_back(link.open != 0 ? 1 : 0);
        }
    }
    for (const Assets::GrfPath& path : file.paths)
        graph.paths.push_back({toLower(path.name), path.values});
    for (const std::string& area : file.areas)
        graph.areas.push_back(toLower(area));
    return graph;
}

int32_t NodeGraph::nodeIndex(std::string_view name) const {
    return firstNamed(nodes, &Node::name, name);
}

std::vector<int32_t> NodeGraph::pathNodes(std::string_view name) const {
    const int32_t index = firstNamed(paths, &Path::name, name);
    return index < 0 ? std::vector<int32_t>{} : paths[size_t(index)].nodes;
}

int32_t NodeGraph::areaIndex(std::string_view name) const {
    const std::string lower = toLower(name);
    const auto found = std::find(areas.begin(), areas.end(), lower);
    return found == areas.end() ? -1 : int32_t(found - areas.begin());
}

const std::string& NodeGraph::areaName(int32_t area) const {
    // A function-local static, so the returned reference stays valid for any out-of-range index.
    static const std::string kNone;
    return area >= 0 && size_t(area) < areas.size() ? areas[size_t(area)] : kNone;
}

int32_t NodeGraph::nearestNode(const Math::Vector3& point, float heightTolerance) const {
    int32_t nearestLevel = -1, nearestAny = -1;
    float bestLevel = 0.0f, bestAny = 0.0f;
    // One pass keeps two bests, within the height tolerance and at any height; the strict
    // comparison leaves ties with the earlier index.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const float d = Math::distanceSquared(nodes[i].position, point);
        if (std::fabs(nodes[i].position.y - point.y) <= heightTolerance &&
            (nearestLevel < 0 || d < bestLevel)) {
            nearestLevel = int32_t(i);
            bestLevel = d;
        }
        if (nearestAny < 0 || d < bestAny) {
            nearestAny = int32_t(i);
            bestAny = d;
        }
    }
    return nearestLevel >= 0 ? nearestLevel : nearestAny;
}

int32_t NodeGraph::nearestNodeWhere(const Math::Vector3& point, const NodeTest& test, size_t k,
                                    float heightTolerance) const {
    std::vector<std::pair<float, int32_t>> candidates;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (std::fabs(nodes[i].position.y - point.y) <= heightTolerance)
            candidates.emplace_back(Math::distanceSquared(nodes[i].position, point), int32_t(i));
    // Pairs compare by distance, then by index, so equal distances keep the lower index first;
    // with k of 0 no node is tested.
    const size_t ordered = std::min(k, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + std::ptrdiff_t(ordered), candidates.end());
    for (size_t i = 0; i < ordered; ++i) {
        const int32_t index = candidates[i].second;
        if (!test || test(nodes[size_t(index)].position))
            return index;
    }
    // This fallback applies no test, so the node it returns may fail it.
    return nearestNode(point, heightTolerance);
}

std::vector<int32_t> NodeGraph::findPath(int32_t from, int32_t to, bool allowPartial) const {
    if (!validIndex(from) || !validIndex(to))
        return {};
    if (from == to)
        return {from};
    constexpr uint32_t kUnreached = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> hops(nodes.size(), kUnreached);
    // hops is each reached node's hop count from `from`; it doubles as the visited mark and guides
    // the walk back.
    hops[size_t(from)] = 0;
    // Every node enters the queue at most once, so a list with a read position serves as the FIFO.
    std::vector<int32_t> queue;
    queue.reserve(nodes.size());
    queue.push_back(from);
    const Math::Vector3& goal = nodes[size_t(to)].position;
    int32_t closest = from;
    float closestDistance =
        Math::distanceSquared(nodes[size_t(from)].position, goal); // squares keep the order
    bool found = false;
    for (size_t head = 0; head < queue.size() && !found; ++head) {
        const Node& node = nodes[size_t(queue[head])];
        const uint32_t next = hops[size_t(queue[head])] + 1;
        for (size_t i = 0; i < node.links.size(); ++i) {
            if (!node.linkOpen[i])
                continue;
            const int32_t n = node.links[i];
            // In breadth-first order a node's first hop count is already its fewest, so this skips
            // every node already reached.
            if (next >= hops[size_t(n)])
                continue;
            hops[size_t(n)] = next;
            // The goal is never queued nor entered in the closest-node race; its hop count is set
            // for the walk back.
            if (n == to) {
                found = true;
                break;
            }
            const float d = Math::distanceSquared(nodes[size_t(n)].position, goal);
            // Strictly smaller keeps the earliest reached of equally near nodes, and `from` stays
            // the answer when none is nearer.
            if (d < closestDistance) {
                closest = n;
                closestDistance = d;
            }
            queue.push_back(n);
        }
    }
    if (!found && !allowPartial)
        return {};
    const int32_t end = found ? to : closest;

    // Walk back over predecessors that have an open link into the current node.
    auto opensInto = [&](int32_t source, int32_t target) {
        const Node& node = nodes[size_t(source)];
        for (size_t i = 0; i < node.links.size(); ++i)
            if (node.links[i] == target && node.linkOpen[i])
                return true;
        return false;
    };
    std::vector<int32_t> path{end};
    for (int32_t c = end; c != from;) {
        int32_t previous = -1;
        // Predecessors are sought only among the current node's own link targets; when none has
        // one hop fewer and an open link into it, the result is empty.
        for (int32_t t : nodes[size_t(c)].links)
            if (hops[size_t(t)] != kUnreached && hops[size_t(t)] + 1 == hops[size_t(c)] && opensInto(t, c)) {
                previous = t;
                break;
            }
        if (previous < 0)
            return {};
        path.push_back(previous);
        c = previous;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

int NodeGraph::setLinkOpen(const Math::Vector3& point, float radius, bool open) {
    int written = 0;
    for (Node& a : nodes)
        for (size_t i = 0; i < a.links.size(); ++i) {
            const Math::Vector3& b = nodes[size_t(a.links[i])].position;
            // A link counts only when the average height of its two ends is within 3 m of the
            // point.
            if (std::fabs((a.position.y + b.y) / 2.0f - point.y) > 3.0f)
                continue;
            const float ex = b.x - a.position.x, ez = b.z - a.position.z;
            const float lengthSquared = ex * ex + ez * ez;
            float u = 0.0f;
            if (lengthSquared > 1e-8f)
                u = std::clamp(((point.x - a.position.x) * ex + (point.z - a.position.z) * ez) /
                                   lengthSquared,
                               0.0f, 1.0f);
            const Math::Vector3 onLink{a.position.x + u * ex, 0.0f, a.position.z + u * ez};
            if (groundSpan(point, onLink) <= radius) {
                // Each direction of a two-way link is its own entry, so each passing direction is
                // written and counted.
                a.linkOpen[i] = open ? 1 : 0;
                ++written;
            }
        }
    return written;
}

int NodeGraph::closedLinkCount() const {
    int closed = 0;
    for (const Node& node : nodes)
        closed += int(std::count(node.linkOpen.begin(), node.linkOpen.end(), uint8_t(0)));
    return closed;
}

std::vector<int32_t> NodeGraph::reachableWithin(int32_t start, float radius) const {
    if (!validIndex(start))
        return {};
    const Math::Vector3& origin = nodes[size_t(start)].position;
    // Distances are always taken from the start node, and a node beyond the limit is never pushed,
    // so nodes reachable only through it are left out.
    const float limit = radius * radius;
    std::vector<char> marked(nodes.size(), 0);
    std::vector<int32_t> stack{start}, result;
    marked[size_t(start)] = 1;
    while (!stack.empty()) {
        const int32_t current = stack.back();
        stack.pop_back();
        // Marking on push keeps each node to one entry in the result.
        result.push_back(current);
        const Node& node = nodes[size_t(current)];
        for (size_t i = 0; i < node.links.size(); ++i) {
            const int32_t n = node.links[i];
            // "At most the radius" on squares; a negative or NaN radius keeps only the start.
            if (!node.linkOpen[i] || marked[size_t(n)] || !(radius >= 0.0f) ||
                Math::distanceSquared(nodes[size_t(n)].position, origin) > limit)
                continue;
            marked[size_t(n)] = 1;
            stack.push_back(n);
        }
    }
    return result;
}

std::vector<std::pair<int32_t, int32_t>> NodeGraph::reachableNear(int32_t start, const Math::Vector3& point,
                                                                  float radius, size_t maximum) const {
    if (!validIndex(start) || maximum == 0)
        return {};
    std::vector<char> marked(nodes.size(), 0);
    marked[size_t(start)] = 1;
    std::vector<std::pair<int32_t, int32_t>> result{{start, 0}};
    // result doubles as the breadth-first queue, read by index while it grows.
    for (size_t k = 0; k < result.size(); ++k) {
        const auto [index, depth] = result[k];
        const Node& node = nodes[size_t(index)];
        // The cap counts the start, so a maximum of 1 yields the start alone.
        for (size_t i = 0; i < node.links.size() && result.size() < maximum; ++i) {
            const int32_t n = node.links[i];
            if (!node.linkOpen[i] || marked[size_t(n)])
                continue;
            // Marked before the radius test, so a node outside the radius is neither kept,
            // expanded nor tried again from another node.
            marked[size_t(n)] = 1;
            // A radius of zero, below zero or NaN keeps only the start, which is kept whatever its
            // distance from the point.
            if (radius > 0.0f && Math::distanceSquared(nodes[size_t(n)].position, point) < radius * radius)
                result.emplace_back(n, depth + 1);
        }
    }
    return result;
}

std::vector<int32_t> NodeGraph::pickSearchNodes(const Math::Vector3& centre, const SearchTuning& tuning,
                                                const std::vector<float>* light,
                                                const SearchTimes* searchTimes, float now,
                                                std::mt19937& random) const {
    // Only an empty graph gives a negative start.
    const int32_t start = nearestNode(centre, 2.5f);
    if (start < 0)
        return {};
    std::vector<int32_t> kept;
    for (int32_t candidate : reachableWithin(start, tuning.radius)) {
        // Nodes brighter than darkNode are dropped; with no light list, or no value for the node,
        // it passes.
        if (light && size_t(candidate) < light->size() && (*light)[size_t(candidate)] > tuning.darkNode)
            continue;
        if (searchTimes) {
            const auto found = searchTimes->find(candidate);
            if (found != searchTimes->end()) {
                if (now - found->second < tuning.doubleSearchDelay)
                    continue;
                // Only nodes searched before reach this draw, so they alone consume generator
                // outputs here and change the later shuffle.
                if (!(tuning.doubleSearch > uniformUnit(random)))
                    continue;
            }
        }
        kept.push_back(candidate);
    }
    // Shuffling before the cut makes the kept subset random rather than the first part of the
    // depth-first order.
    shuffle(kept, random);
    if (kept.empty() || !(tuning.density > 0.0f))
        return {start};
    const float keep = std::ceil(float(kept.size()) * tuning.density);
    // Example: 7 candidates at density 0.85 give ceil(5.95) = 6 nodes; a density above 1 is capped
    // at the list size, a tiny one still keeps one.
    const size_t count = std::max<size_t>(size_t(std::min(keep, float(kept.size()))), 1);
    kept.resize(count);
    return kept;
}

bool NodeGraph::isNearNodeBelow(const std::vector<float>& values, const Math::Vector3& point, float limit,
                                float radius) const {
    const int32_t start = nearestNode(point, 2.5f);
    if (start < 0)
        return false;
    // Candidates are nodes over open links within 6 m plus the radius of the start node; nodes
    // without a value are skipped.
    for (int32_t i : reachableWithin(start, 6.0f + radius)) {
        if (size_t(i) >= values.size() || values[size_t(i)] >= limit)
            continue;
        const Node& node = nodes[size_t(i)];
        if (groundSpan(node.position, point) <= std::max(node.radius, radius) &&
            std::fabs(node.position.y - point.y) < 2.5f)
            return true;
    }
    return false;
}

float raiseUnlessFlagged(float a, bool flag, float b) {
    // Example: a = 2, b = 5 with the flag clear gives 6; with the flag set, or a = 5, it returns
    // a.
    return a < b && !flag ? b + 1.0f : a;
}

} // namespace Game
