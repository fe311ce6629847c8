#include "Game/AI/boundary_node.h"

#include "Game/AI/ai_director.h"
#include "Game/AI/hunter.h"
#include "Game/AI/node_graph.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

namespace {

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

// A hunter "h" of subpack "sp" (leader "boss"), held to "area_dark" unless told otherwise.
struct Territory {
    TestSupport::HunterHarness harness;
    NodeGraph graph = gridWithDarkColumn();
    Game::BoundaryNodeCaches caches;
    std::unique_ptr<Game::Hunter> hunter;

    explicit Territory(const Math::Vector3& feet, bool held = true,
                       std::vector<std::string> areas = {"area_dark"}) {
        Game::AiDirector& director = harness.director;
        director.addSubpack("boss", "sp");
        director.addHunterToSubpack("boss", "sp", "h");
        director.setStayInTerritory("boss", "sp", held);
        for (const std::string& area : areas)
            director.addSubpackArea("sp", area);
        hunter = harness.makeHunter("h", feet, 0.0f);
    }

    int32_t ask(float clock, const Math::Vector3& player) {
        return Game::boundaryNode(*hunter, harness.director, graph, player, clock, caches);
    }
};

TEST(BoundaryNode, NothingToDoGivesMinusOne) {
    const Math::Vector3 hunterAt{0, 0, -8};
    EXPECT_EQ(Territory(hunterAt, false).ask(0, {0, 0, 0}), -1) << "not held";
    EXPECT_EQ(Territory(hunterAt, true, {}).ask(0, {0, 0, 0}), -1) << "empty territory";
    EXPECT_EQ(Territory(hunterAt, true, {"cellar"}).ask(0, {0, 0, 0}), -1) << "no known area";
    EXPECT_EQ(Territory(hunterAt).ask(0, {12, 0, -4}), -1) << "player inside";
    Territory loner(hunterAt);
    loner.harness.director.removeHunterFromSubpack("boss", "sp", "h");
    EXPECT_EQ(loner.ask(0, {0, 0, 0}), -1) << "no subpack";
    Territory noGraph(hunterAt);
    noGraph.graph = {};
    EXPECT_EQ(noGraph.ask(0, {0, 0, 0}), -1) << "empty graph";
}

TEST(BoundaryNode, AnswerHoldsForASecondWhileThePlayersNodeHolds) {
    Territory territory({0, 0, -12}); // node 12
    // The player at node 1 (4, 0, 0): the nearest territory node is 3.
    EXPECT_EQ(territory.ask(10.0f, {4, 0, 0}), 3);
    // Cut node 3 off: within the second the kept answer comes back without a new search.
    NodeGraph& graph = territory.graph;
    for (Game::NodeGraph::Node& node : graph.nodes)
        for (size_t i = 0; i < node.links.size(); ++i)
            if (node.links[i] == 3 || &node == &graph.nodes[3])
                node.linkOpen[i] = 0;
    EXPECT_EQ(territory.ask(10.9f, {4.5f, 0, 0}), 3) << "same player node within a second";
    EXPECT_EQ(territory.ask(11.0f, {4, 0, 0}), 7) << "a second later the answer is searched again";
    EXPECT_EQ(territory.ask(11.1f, {4, 0, -12}), 15) << "another player node";
}

TEST(BoundaryNode, HuntersOwnNodeIsTheAnswerEvenWithoutAWay) {
    // Nodes 7 and 11 are the nearest to the player (tied, so 7 first); the hunter stands nearest 7,
    // whose links are all closed.
    Territory territory({12, 0, -3.9f});
    for (uint8_t& open : territory.graph.nodes[7].linkOpen)
        open = 0;
    EXPECT_EQ(territory.ask(0.0f, {0, 0, -6}), 7);
}

TEST(BoundaryNode, OnlyTheEightNearestAreTried) {
    // Territory nodes t0..t8 on a line 10..18 m from the player's node; only t8 is linked to the
    // hunter's node, so none of the eight nearest has a path.
    Territory territory({30, 0, 0});
    NodeGraph& graph = territory.graph;
    graph = {};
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
    EXPECT_EQ(territory.ask(0.0f, {0, 0, 0}), -2);
    // Linked to the eighth it is found.
    link(graph, hunterNode, last - 1);
    EXPECT_EQ(territory.ask(5.0f, {0, 0, 0}), last - 1);
}

} // namespace
