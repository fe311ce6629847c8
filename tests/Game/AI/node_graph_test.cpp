#include "Game/AI/node_graph.h"

#include "Assets/node_graph.h"
#include "tests/support/ai_graph_fixture.h"
#include "tests/support/grf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

using Game::NodeGraph;
using Path = std::vector<int32_t>;

namespace {

NodeGraph buildFrom(const std::vector<uint8_t>& bytes, Math::Vector3 centre = {}, float scale = 1.0f) {
    auto file = Assets::parseGrf(bytes);
    EXPECT_TRUE(file.has_value());
    return NodeGraph::build(file.value(), centre, scale);
}

NodeGraph grid() {
    return buildFrom(TestSupport::gridGraphFile());
}

// Engine position of grid node n = 3r + c: file (5c, 5r, 0) becomes (5c, 0, -5r).
Math::Vector3 at(int n) {
    return {5.0f * float(n % 3), 0.0f, -5.0f * float(n / 3)};
}

std::vector<float> darkOnly(size_t count, int dark, float value) {
    std::vector<float> light(count, 1.0f);
    light[size_t(dark)] = value;
    return light;
}

} // namespace

TEST(NodeGraphBuild, ConvertsPositionsNamesAndDropsInvalidLinks) {
    const NodeGraph g = grid();
    ASSERT_EQ(g.nodes.size(), 10u);
    EXPECT_EQ(g.nodes[8].links, (Path{7, 5})); // 42 and -1 are dropped
    EXPECT_EQ(g.nodes[1].links, (Path{2, 4, 0}));
    EXPECT_EQ(g.nodes[1].linkOpen, (std::vector<uint8_t>{0, 1, 1}));
    EXPECT_EQ(g.nodes[4].name, "hall_centre"); // the second name wins
    EXPECT_EQ(g.nodes[3].name, "n3");
    EXPECT_EQ(g.nodes[4].area, 1);
    EXPECT_EQ(g.nodes[7].position, at(7));
    EXPECT_EQ(g.areas, (std::vector<std::string>{"yard", "hall"}));
    ASSERT_EQ(g.paths.size(), 1u);
    EXPECT_EQ(g.paths[0].name, "patrol1");

    // Centre and scale: ((x - cx) s, (z - cy) s, (-y - cz) s); the radius is not scaled.
    TestSupport::GrfNodeSpec node{"Odd", 7, 3, 4, 5, 1.5f, "", {}, {}};
    const NodeGraph shifted = buildFrom(TestSupport::writeGrf({node}, {{"P", {5, -1}}}, {}), {1, 2, 3}, 2.0f);
    EXPECT_EQ(shifted.nodes[0].position, (Math::Vector3{4, 6, -14}));
    EXPECT_EQ(shifted.nodes[0].radius, 1.5f);
    EXPECT_EQ(shifted.nodes[0].area, 7);              // unchecked
    EXPECT_EQ(shifted.pathNodes("p"), (Path{5, -1})); // unchecked
}

TEST(NodeGraphLookups, IgnoreCase) {
    const NodeGraph g = grid();
    const struct {
        const char* name;
        int32_t node;
    } cases[] = {{"HALL_CENTRE", 4}, {"hall_centre", 4}, {"N8", 8}, {"n4", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(g.nodeIndex(c.name), c.node) << c.name;
    EXPECT_EQ(g.pathNodes("PATROL1"), (Path{0, 2, 8}));
    EXPECT_TRUE(g.pathNodes("patrol2").empty());
    EXPECT_EQ(g.areaIndex("Hall"), 1);
    EXPECT_EQ(g.areaIndex("cellar"), -1);
    EXPECT_EQ(g.areaName(0), "yard");
    EXPECT_EQ(g.areaName(2), "");
    EXPECT_EQ(g.areaName(-1), "");
}

TEST(NodeGraphNearest, TiesToTheLowerIndexAndFallsBackAcrossHeights) {
    const NodeGraph g = grid();
    const struct {
        Math::Vector3 point;
        float tolerance;
        int32_t expected;
    } cases[] = {
        {{2.5f, 0, 0}, 2.5f, 0},     // halfway between 0 and 1
        {{2.5f, 0, -2.5f}, 2.5f, 0}, // equidistant from 0, 1, 3, 4
        {{9, 0, -9}, 2.5f, 8},
        {{5, 10, -5}, 2.5f, 4},   // no node within the height tolerance: nearest overall
        {{5, 2.5f, -5}, 2.5f, 4}, // the tolerance is inclusive
        {{19, 0, 0}, 2.5f, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.nearestNode(c.point, c.tolerance), c.expected) << c.point.x << "," << c.point.z;

    // Candidates ordered by distance; only the first k are tested.
    const Math::Vector3 origin{0, 0, 0};
    auto only = [&g](int n) {
        return [&g, n](const Math::Vector3& p) { return p == g.nodes[size_t(n)].position; };
    };
    EXPECT_EQ(g.nearestNodeWhere(origin, only(4), 8, 2.5f), 4);
    EXPECT_EQ(g.nearestNodeWhere(origin, {}, 8, 2.5f), 0);
    EXPECT_EQ(g.nearestNodeWhere(
                  {2.5f, 0, 0}, [](const Math::Vector3&) { return true; }, 8, 2.5f),
              0);
    // Distances from the origin: 0, 1, 3 (5), 4 (7.07), 2, 6 (10), 5, 7 (11.2), 8 (14.1), 9 (20).
    EXPECT_EQ(g.nearestNodeWhere(origin, only(8), 8, 2.5f), 0); // 9th nearest: fallback
    EXPECT_EQ(g.nearestNodeWhere(origin, only(8), 9, 2.5f), 8);
    EXPECT_EQ(g.nearestNodeWhere({0, 10, 0}, only(4), 8, 2.5f), 0); // none within height: fallback
}

TEST(NodeGraphFindPath, FewestHopsOverOpenLinks) {
    const NodeGraph g = grid();
    const struct {
        int32_t from, to;
        bool partial;
        Path expected;
    } cases[] = {
        {0, 8, false, {0, 3, 6, 7, 8}},
        {0, 2, false, {0, 3, 4, 5, 2}}, // 1 -> 2 is closed
        {2, 0, false, {2, 1, 0}},       // 2 -> 1 is open
        {0, 9, false, {}},
        {0, 9, true, {0, 3, 4, 5, 2}}, // to the reached node nearest node 9
        {9, 0, true, {9}},
        {9, 0, false, {}},
        {4, 4, false, {4}},
        {-1, 4, true, {}},
        {0, 10, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.findPath(c.from, c.to, c.partial), c.expected)
            << c.from << "->" << c.to << " " << c.partial;

    // Only node 0 lists node 1: the search crosses, the way back cannot be rebuilt.
    const NodeGraph pair = buildFrom(TestSupport::oneWayPairGraphFile());
    EXPECT_TRUE(pair.findPath(0, 1, false).empty());
    EXPECT_TRUE(pair.findPath(0, 1, true).empty());
    EXPECT_TRUE(pair.findPath(1, 0, false).empty());

    // Node 3 lists node 1 first, but 1 -> 3 is closed: the way back goes through node 2.
    using TestSupport::GrfNodeSpec;
    const NodeGraph door =
        buildFrom(TestSupport::writeGrf({GrfNodeSpec{"a", 0, 0, 0, 0, 1, "", {}, {{1, 1, {}}, {2, 1, {}}}},
                                         GrfNodeSpec{"b", 0, 5, 0, 0, 1, "", {}, {{3, 0, {}}, {0, 1, {}}}},
                                         GrfNodeSpec{"c", 0, 0, 5, 0, 1, "", {}, {{3, 1, {}}, {0, 1, {}}}},
                                         GrfNodeSpec{"d", 0, 5, 5, 0, 1, "", {}, {{1, 1, {}}, {2, 1, {}}}}},
                                        {}, {}));
    EXPECT_EQ(door.findPath(0, 3, false), (Path{0, 2, 3}));
}

TEST(NodeGraphLinks, OpenAndCloseNearAPoint) {
    const struct {
        const char* what;
        Math::Vector3 point;
        float radius;
        int written;
    } cases[] = {
        {"middle of 0-1", {2.5f, 0, 0}, 1.0f, 2},  {"3.1 m above", {2.5f, 3.1f, 0}, 1.0f, 0},
        {"3.0 m above", {2.5f, 3.0f, 0}, 1.0f, 2}, {"at node 4, radius 0", at(4), 0.0f, 8},
        {"far away", {50, 0, 50}, 1.0f, 0},
    };
    for (const auto& c : cases) {
        NodeGraph g = grid();
        EXPECT_EQ(g.setLinkOpen(c.point, c.radius, false), c.written) << c.what;
        EXPECT_EQ(g.closedLinkCount(), 1 + c.written) << c.what; // 1 -> 2 was closed already
    }
    NodeGraph g = grid();
    g.setLinkOpen({2.5f, 0, 0}, 1.0f, false);
    EXPECT_EQ(g.closedLinkCount(), 3);
    EXPECT_EQ(g.findPath(0, 1, false), (Path{0, 3, 4, 1}));
    EXPECT_EQ(g.setLinkOpen({2.5f, 0, 0}, 1.0f, false), 2); // entries that already had the flag count
    EXPECT_EQ(g.setLinkOpen({7.5f, 0, 0}, 0.5f, true), 2);  // reopens 1 -> 2 as well
    EXPECT_EQ(g.closedLinkCount(), 2);

    // A zero-length link is measured from its start node.
    TestSupport::GrfNodeSpec a{"a", 0, 0, 0, 0, 1, "", {}, {{1, 1, {}}}};
    TestSupport::GrfNodeSpec b{"b", 0, 0, 0, 0, 1, "", {}, {{0, 1, {}}}};
    NodeGraph same = buildFrom(TestSupport::writeGrf({a, b}, {}, {}));
    EXPECT_EQ(same.setLinkOpen({0.5f, 0, 0}, 0.5f, false), 2);
    EXPECT_EQ(same.setLinkOpen({0.6f, 0, 0}, 0.5f, false), 0);
}

TEST(NodeGraphWalks, ReachableWithinAndNear) {
    NodeGraph g = grid();
    EXPECT_EQ(g.reachableWithin(0, 7.1f), (Path{0, 3, 4, 1}));
    EXPECT_EQ(g.reachableWithin(9, 100.0f), (Path{9}));
    EXPECT_TRUE(g.reachableWithin(10, 100.0f).empty());
    EXPECT_TRUE(g.reachableWithin(-1, 100.0f).empty());

    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(g.reachableNear(0, at(0), 6.0f, 1), (Pairs{{0, 0}}));
    EXPECT_EQ(g.reachableNear(0, at(0), 6.0f, 64), (Pairs{{0, 0}, {1, 1}, {3, 1}}));
    EXPECT_TRUE(g.reachableNear(0, at(0), 6.0f, 0).empty());
    EXPECT_TRUE(g.reachableNear(12, at(0), 6.0f, 8).empty());
    // The start is kept however far it is; nodes outside are neither kept nor expanded.
    EXPECT_EQ(g.reachableNear(0, at(4), 0.5f, 64), (Pairs{{0, 0}}));
    EXPECT_EQ(g.reachableNear(0, at(8), 100.0f, 64).size(), 9u);
    // Node 2 comes last, the long way round (1 -> 2 is closed).
    EXPECT_EQ(g.reachableNear(0, at(8), 100.0f, 64)[8], (std::pair<int32_t, int32_t>{2, 4}));

    // Closed links are not walked in either direction unless the reverse entry is open.
    g.setLinkOpen({2.5f, 0, 0}, 1.0f, false);
    EXPECT_EQ(g.reachableWithin(0, 7.1f), (Path{0, 3, 4, 1}));
    EXPECT_EQ(g.reachableWithin(0, 5.0f), (Path{0, 3}));
    EXPECT_EQ(g.reachableNear(0, at(0), 6.0f, 64), (Pairs{{0, 0}, {3, 1}}));
}

TEST(NodeGraphSearch, PicksDarkUnsearchedNodes) {
    const NodeGraph g = grid();
    std::mt19937 random(20822);
    NodeGraph::SearchTuning tuning;
    auto sorted = [](Path p) {
        std::sort(p.begin(), p.end());
        return p;
    };
    // Every reachable node within 35 m (all of the grid), thinned to ceil(9 * 0.85) = 8.
    Path picked = g.pickSearchNodes(at(0), tuning, nullptr, nullptr, 0.0f, random);
    EXPECT_EQ(picked.size(), 8u);
    for (int32_t n : picked)
        EXPECT_TRUE(n >= 0 && n < 9) << n;

    tuning.density = 1.0f;
    EXPECT_EQ(sorted(g.pickSearchNodes(at(0), tuning, nullptr, nullptr, 0.0f, random)),
              (Path{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Only dark nodes; nodes past the light list are kept.
    std::vector<float> light(9, 1.0f);
    light[4] = 0.08f; // not above the dark limit
    light[6] = 0.02f;
    EXPECT_EQ(sorted(g.pickSearchNodes(at(0), tuning, &light, nullptr, 0.0f, random)), (Path{4, 6}));
    std::vector<float> shortLight(5, 1.0f);
    EXPECT_EQ(sorted(g.pickSearchNodes(at(0), tuning, &shortLight, nullptr, 0.0f, random)),
              (Path{5, 6, 7, 8}));

    // Searched recently: dropped. Searched long ago: kept only when the double-search draw allows.
    NodeGraph::SearchTimes times;
    for (int n = 0; n < 9; ++n)
        times[n] = 5.0f;
    EXPECT_EQ(g.pickSearchNodes(at(4), tuning, nullptr, &times, 10.0f, random), (Path{4}));
    tuning.doubleSearch = 1.0f;
    EXPECT_EQ(g.pickSearchNodes(at(4), tuning, nullptr, &times, 15.0f, random).size(), 9u);
    tuning.doubleSearch = 0.0f;
    EXPECT_EQ(g.pickSearchNodes(at(4), tuning, nullptr, &times, 15.0f, random), (Path{4}));

    tuning = {};
    tuning.density = 0.0f;
    EXPECT_EQ(g.pickSearchNodes(at(2), tuning, nullptr, nullptr, 0.0f, random), (Path{2}));
    tuning.density = 0.01f; // at least one
    EXPECT_EQ(g.pickSearchNodes(at(2), tuning, nullptr, nullptr, 0.0f, random).size(), 1u);
    EXPECT_TRUE(NodeGraph{}.pickSearchNodes(at(2), {}, nullptr, nullptr, 0.0f, random).empty());

    // The shuffle is uniform: each of the nine nodes leads about equally often.
    tuning = {};
    std::vector<int> firsts(9, 0);
    for (int k = 0; k < 9000; ++k)
        ++firsts[size_t(g.pickSearchNodes(at(4), tuning, nullptr, nullptr, 0.0f, random)[0])];
    for (int count : firsts)
        EXPECT_NEAR(count, 1000, 150);
}

TEST(NodeGraphSafeZone, DarkNodeBelowAndRaise) {
    const NodeGraph g = grid();
    const std::vector<float> light = darkOnly(10, 4, 0.05f);
    const struct {
        const char* what;
        Math::Vector3 point;
        float radius;
        bool expected;
    } cases[] = {
        {"1.5 m beside, radius 2", at(4) + Math::Vector3{1.5f, 0, 0}, 2.0f, true},
        {"1.5 m beside, radius 1", at(4) + Math::Vector3{1.5f, 0, 0}, 1.0f, false},
        {"2.5 m above", at(4) + Math::Vector3{0, 2.5f, 0}, 2.0f, false},
        {"2.4 m above", at(4) + Math::Vector3{0, 2.4f, 0}, 2.0f, true},
        {"inside the node's own radius", at(4) + Math::Vector3{0.9f, 0, 0}, 0.0f, true},
        {"beside node 0", at(0), 2.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.isNearNodeBelow(light, c.point, 0.06f, c.radius), c.expected) << c.what;
    EXPECT_FALSE(g.isNearNodeBelow(darkOnly(10, 4, 0.06f), at(4), 0.06f, 2.0f));      // not below the limit
    EXPECT_FALSE(g.isNearNodeBelow(std::vector<float>(4, 0.0f), at(4), 0.06f, 2.0f)); // past the values
    EXPECT_FALSE(NodeGraph{}.isNearNodeBelow(light, at(4), 0.06f, 2.0f));

    const struct {
        float a;
        bool flag;
        float b, expected;
    } raise[] = {{1, false, 2, 3}, {1, true, 2, 1}, {3, false, 2, 3}, {2, false, 2, 2}};
    for (const auto& r : raise)
        EXPECT_EQ(Game::raiseUnlessFlagged(r.a, r.flag, r.b), r.expected)
            << r.a << " " << r.flag << " " << r.b;
}

TEST(NodeGraphEmpty, AnswersNothing) {
    const NodeGraph g = buildFrom(TestSupport::writeGrf({}, {}, {}));
    EXPECT_EQ(g.nearestNode({}, 2.5f), -1);
    EXPECT_EQ(g.nearestNodeWhere({}, {}, 8, 2.5f), -1);
    EXPECT_TRUE(g.findPath(0, 0, true).empty());
    EXPECT_TRUE(g.reachableWithin(0, 10).empty());
    EXPECT_EQ(g.closedLinkCount(), 0);
    EXPECT_EQ(g.areaName(0), "");
}
