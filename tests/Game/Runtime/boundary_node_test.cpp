#include "Game/Runtime/boundary_node.h"

#include "Game/AI/ai_director.h"
#include "Game/AI/node_graph.h"

#include <gtest/gtest.h>

namespace {

using Game::AreaNodeCache;
using Game::BoundaryCache;
using Game::NodeGraph;

void link(NodeGraph& graph, int a, int b) {
    graph.nodes[size_t(a)].links.push_back(b);
    graph.nodes[size_t(a)].linkOpen.push_back(1);
    graph.nodes[size_t(b)].links.push_back(a);
    graph.nodes[size_t(b)].linkOpen.push_back(1);
}

// A 4 x 4 grid, node n = 4r + c at (4c, 0, -4r), linked to its four neighbours; column 3 is
// "area_dark", the rest "area_lit".
NodeGraph gridWithDarkColumn() {
    NodeGraph graph;
    graph.areas = {"area_lit", "area_dark"};
    for (int n = 0; n < 16; ++n) {
        NodeGraph::Node node;
        node.position = {4.0f * float(n % 4), 0.0f, -4.0f * float(n / 4)};
        node.area = n % 4 == 3 ? 1 : 0;
        graph.nodes.push_back(node);
    }
    for (int n = 0; n < 16; ++n) {
        if (n % 4 < 3)
            link(graph, n, n + 1);
        if (n < 12)
            link(graph, n, n + 4);
    }
    return graph;
}

Game::AiSubpack heldTo(std::vector<std::string> areas) {
    Game::AiSubpack subpack;
    subpack.name = "sp";
    subpack.leader = "boss";
    subpack.stayInTerritory = true;
    subpack.areas = std::move(areas);
    return subpack;
}

TEST(BoundaryNode, NothingToDoGivesMinusOne) {
    const NodeGraph graph = gridWithDarkColumn();
    Game::AiSubpack loose = heldTo({"area_dark"});
    loose.stayInTerritory = false;
    const Game::AiSubpack held = heldTo({"area_dark"});
    const Game::AiSubpack none = heldTo({});
    const Game::AiSubpack unknown = heldTo({"cellar"});
    const Math::Vector3 outside{0, 0, 0};
    struct Case {
        const char* what;
        const NodeGraph* graph;
        const Game::AiSubpack* subpack;
        Math::Vector3 player;
    } cases[] = {
        {"no subpack", &graph, nullptr, outside},      {"not held", &graph, &loose, outside},
        {"empty territory", &graph, &none, outside},   {"no known area", &graph, &unknown, outside},
        {"player inside", &graph, &held, {12, 0, -4}},
    };
    const NodeGraph empty;
    for (const Case& c : cases) {
        AreaNodeCache areas;
        BoundaryCache cache;
        EXPECT_EQ(Game::boundaryNode(*c.graph, c.subpack, areas, cache, 0.0f, c.player, {0, 0, -8}), -1)
            << c.what;
    }
    AreaNodeCache areas;
    BoundaryCache cache;
    EXPECT_EQ(Game::boundaryNode(empty, &held, areas, cache, 0.0f, outside, {0, 0, -8}), -1) << "empty graph";
}

TEST(BoundaryNode, AnswerHoldsForASecondWhileThePlayersNodeHolds) {
    const NodeGraph graph = gridWithDarkColumn();
    const Game::AiSubpack held = heldTo({"area_dark"});
    AreaNodeCache areas;
    BoundaryCache cache;
    long searches = 0;
    const Math::Vector3 hunter{0, 0, -12}; // node 12
    auto ask = [&](float clock, const Math::Vector3& player) {
        return Game::boundaryNode(graph, &held, areas, cache, clock, player, hunter, &searches);
    };
    // The player at node 1 (4, 0, 0): the nearest territory node is 3, reachable at once.
    EXPECT_EQ(ask(10.0f, {4, 0, 0}), 3);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(ask(10.9f, {4.5f, 0, 0}), 3);
    EXPECT_EQ(searches, 1) << "same player node within a second: no search";
    EXPECT_EQ(ask(11.0f, {4, 0, 0}), 3);
    EXPECT_EQ(searches, 2) << "a second later the answer is searched again";
    EXPECT_EQ(ask(11.1f, {4, 0, -12}), 15);
    EXPECT_EQ(searches, 3) << "another player node";
    // A territory list that changes size rebuilds the flags.
    Game::AiSubpack grown = heldTo({"area_dark", "area_lit"});
    EXPECT_EQ(Game::boundaryNode(graph, &grown, areas, cache, 20.0f, {4, 0, 0}, hunter, &searches), -1);
}

TEST(BoundaryNode, HuntersOwnNodeIsTheAnswerWithoutASearch) {
    const NodeGraph graph = gridWithDarkColumn();
    const Game::AiSubpack held = heldTo({"area_dark"});
    AreaNodeCache areas;
    BoundaryCache cache;
    long searches = 0;
    // Nodes 7 and 11 are the nearest to the player (tied, so 7 first); the hunter stands nearest 7.
    EXPECT_EQ(Game::boundaryNode(graph, &held, areas, cache, 0.0f, {0, 0, -6}, {12, 0, -5.9f}, &searches), 7);
    EXPECT_EQ(searches, 0);
}

TEST(BoundaryNode, OnlyTheEightNearestAreTried) {
    // Territory nodes t0..t8 on a line 10..18 m from the player's node; only t8 is linked to the
    // hunter's node, so the eight nearest have no path.
    NodeGraph graph;
    graph.areas = {"open", "area_dark"};
    auto add = [&](float x, int area) {
        NodeGraph::Node node;
        node.position = {x, 0, 0};
        node.area = area;
        graph.nodes.push_back(node);
        return int(graph.nodes.size()) - 1;
    };
    add(0, 0); // the player's node
    int last = -1;
    for (int i = 0; i < 9; ++i)
        last = add(10.0f + float(i), 1);
    const int hunterNode = add(30, 0);
    link(graph, hunterNode, last);
    const Game::AiSubpack held = heldTo({"area_dark"});
    AreaNodeCache areas;
    BoundaryCache cache;
    long searches = 0;
    EXPECT_EQ(Game::boundaryNode(graph, &held, areas, cache, 0.0f, {0, 0, 0}, {30, 0, 0}, &searches), -2);
    EXPECT_EQ(searches, 8);
    // Linked to the eighth it is found.
    link(graph, hunterNode, last - 1);
    cache = {};
    EXPECT_EQ(Game::boundaryNode(graph, &held, areas, cache, 0.0f, {0, 0, 0}, {30, 0, 0}, &searches),
              last - 1);
}

} // namespace
