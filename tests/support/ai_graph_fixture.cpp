/*
 * Builds AI-graph node lists and serialised graph files for tests: gridNodes lays out a linked
 * square grid, and the file builders adjust chosen nodes before handing everything to writeGrf.
 */
#include "tests/support/ai_graph_fixture.h"

#include "tests/support/grf_writer.h"

#include <string>

namespace TestSupport {

std::vector<GrfNodeSpec> gridNodes(int side, float spacing, float x0, float y0) {
    std::vector<GrfNodeSpec> nodes;
    // Nodes are row-major, n = side * r + c, and links name their targets by index; nodes on the
    // edge get no link that would leave the grid.
    for (int n = 0; n < side * side; ++n) {
        const int r = n / side, c = n % side;
        GrfNodeSpec node;
        node.name = "n";
        node.name += std::to_string(n);
        node.x = x0 + spacing * float(c);
        node.y = y0 + spacing * float(r);
        if (c < side - 1)
            node.links.push_back({n + 1, 1, {}});
        if (r < side - 1)
            node.links.push_back({n + side, 1, {}});
        if (c > 0)
            node.links.push_back({n - 1, 1, {}});
        if (r > 0)
            node.links.push_back({n - side, 1, {}});
        nodes.push_back(node);
    }
    return nodes;
}

std::vector<uint8_t> gridGraphFile() {
    std::vector<GrfNodeSpec> nodes = gridNodes(3, 5.0f, 0.0f, 0.0f);
    // Node 1 (c = 1, r = 0) lists +x first, so this closes its link to node 2, while node 2's link
    // back to node 1 stays open.
    nodes[1].links[0].open = 0; // 1 -> 2
    nodes[4].secondName = "Hall_Centre";
    nodes[4].area = 1;
    nodes[8].links.push_back({42, 1, {}});
    nodes[8].links.push_back({-1, 1, {}});
    GrfNodeSpec alone;
    alone.name = "n9";
    alone.x = 20.0f;
    // Node 9 has no links, and no grid node lists it.
    nodes.push_back(alone);
    return writeGrf(nodes, {{"Patrol1", {0, 2, 8}}}, {"Yard", "Hall"});
}

std::vector<uint8_t> oneWayPairGraphFile() {
    GrfNodeSpec first{"a", 0, 0, 0, 0, 1.0f, "", {}, {{1, 1, {}}}};
    GrfNodeSpec second{"b", 0, 5, 0, 0, 1.0f, "", {}, {}};
    return writeGrf({first, second}, {}, {});
}

} // namespace TestSupport
