/*
 * Tests the node-graph reader: parseGrf on bytes built by writeGrf or ByteWriter, loadGrf on files
 * in a temporary directory, and the case-insensitive lookups on a GrfFile. The byte images follow
 * a fixed order: a node count, then for each node a padded name, area, three position floats,
 * radius, padded second name, a counted value list and counted links. After the nodes come a path
 * count with named value lists and an area count with names. Broken inputs must fail with code 2
 * and a "grf: " message naming the section that failed.
 */
#include "Assets/node_graph.h"
#include "tests/support/byte_writer.h"
#include "tests/support/grf_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using TestSupport::ByteWriter;
using TestSupport::GrfLinkRecord;
using TestSupport::GrfNodeRecord;
using TestSupport::GrfPathRecord;
using TestSupport::writeGrf;

namespace {

std::vector<uint8_t> twoNodeGraph() {
    // The second link targets node 5 in a two-node graph and carries one value. This shows targets
    // are not checked against the node count.
    GrfNodeRecord first{"Node_A", 1, 1.5f, -2.0f, 3.25f, 0.5f, "", {7, -8}, {{1, 1, {}}, {5, 0, {42}}}};
    GrfNodeRecord second{"abcd", 0, 0, 0, 0, 2.0f, "Gate", {}, {}};
    // The graph has one named path with three values, one unnamed empty path, and two areas.
    return writeGrf({first, second}, {{"Patrol1", {0, 1, 0}}, {"", {}}}, {"Yard", "Hall"});
}

} // namespace

TEST(NodeGraph, ReadsEveryFieldInFileOrder) {
    auto result = Assets::parseGrf(twoNodeGraph());
    ASSERT_TRUE(result.has_value()) << result.error().message;
    const Assets::GrfFile& file = result.value();
    ASSERT_EQ(file.nodes.size(), 2u);
    const Assets::GrfNode& a = file.nodes[0];
    EXPECT_EQ(a.name, "Node_A");
    EXPECT_EQ(a.secondName, "");
    EXPECT_EQ(a.area, 1);
    EXPECT_EQ(a.position, (std::array<float, 3>{1.5f, -2.0f, 3.25f}));
    EXPECT_EQ(a.radius, 0.5f);
    EXPECT_EQ(a.values, (std::vector<int32_t>{7, -8}));
    ASSERT_EQ(a.links.size(), 2u);
    EXPECT_EQ(a.links[0].target, 1);
    EXPECT_EQ(a.links[0].open, 1);
    EXPECT_TRUE(a.links[0].values.empty());
    EXPECT_EQ(a.links[1].target, 5); // indices are kept as stored
    EXPECT_EQ(a.links[1].open, 0);
    EXPECT_EQ(a.links[1].values, std::vector<int32_t>{42});
    EXPECT_EQ(file.nodes[1].name, "abcd"); // four characters take eight bytes
    EXPECT_EQ(file.nodes[1].secondName, "Gate");
    EXPECT_EQ(file.nodes[1].radius, 2.0f);
    ASSERT_EQ(file.paths.size(), 2u);
    EXPECT_EQ(file.paths[0].name, "Patrol1");
    EXPECT_EQ(file.paths[0].values, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(file.paths[1].name, "");
    EXPECT_EQ(file.areas, (std::vector<std::string>{"Yard", "Hall"}));
}

TEST(NodeGraph, RefusesBrokenFilesWithTheirMessage) {
    const std::vector<uint8_t> good = twoNodeGraph();
    auto truncated = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    // The second node's name starts after node 0: 4 + (8 + 20 + 4 + 12 + 4 + 2 * (12 + 4) ...).
    ByteWriter noNulSecondName;
    // Node 0 up to its radius, then 20 letters with no NUL, so the second name cannot end inside
    // the file.
    noNulSecondName.u32(1).paddedString("n").u32(0).f32(0).f32(0).f32(0).f32(1).text("abcdefghijklmnopqrst");
    ByteWriter badLinkCount;
    // One node with zero values and a link count of 3, followed by only 35 bytes. Three links need
    // at least 36 bytes, one target, open flag and value count of 4 bytes each per link.
    badLinkCount.u32(1)
        .paddedString("n")
        .u32(0)
        .f32(0)
        .f32(0)
        .f32(0)
        .f32(1)
        .paddedString("")
        .u32(0)
        .u32(3)
        .zeros(35);
    ByteWriter linkCut;
    // One node whose single link declares 5 values but is followed by only 8 bytes.
    linkCut.u32(1).paddedString("n").u32(0).f32(0).f32(0).f32(0).f32(1).paddedString("").u32(0);
    linkCut.u32(1).i32(0).i32(1).u32(5).zeros(8);
    // The node count is checked against the file size before any node is read. With two nodes, 35
    // bytes fail that check, while 36 bytes pass it and fail later at node 0's link count.
    ByteWriter twoNodes35;
    twoNodes35.u32(2).zeros(31);
    ByteWriter twoNodes36;
    twoNodes36.u32(2).zeros(32);
    ByteWriter badPaths;
    // No nodes, two paths and only 15 bytes left.
    badPaths.u32(0).u32(2).zeros(15);
    ByteWriter pathCut;
    // One path named "path" that declares 9 values but holds only 4 bytes.
    pathCut.u32(0).u32(1).paddedString("path").u32(9).zeros(4);
    ByteWriter badAreas;
    // Three areas in 11 bytes are refused up front. The single area in areaCut has no NUL and
    // fails while its name is being read.
    badAreas.u32(0).u32(0).u32(3).zeros(11);
    ByteWriter areaCut;
    areaCut.u32(0).u32(0).u32(1).text("area");

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"sequel graph", {'G', 'N', 'I', 'A', 1, 0, 0, 0}, "grf: the sequel graph (GNIA) is not supported"},
        {"sequel tag alone", {'G', 'N', 'I', 'A'}, "grf: the sequel graph (GNIA) is not supported"},
        {"empty", {}, "grf: bad node count"},
        {"three bytes", {0, 0, 0}, "grf: bad node count"},
        {"no path count", {0, 0, 0, 0}, "grf: bad path count"},
        {"two nodes in 35 bytes", twoNodes35.take(), "grf: bad node count"},
        {"two nodes in 36 bytes", twoNodes36.take(), "grf: node 0 bad link count"},
        {"second name without NUL", noNulSecondName.take(), "grf: node 0 truncated"},
        {"three links in 35 bytes", badLinkCount.take(), "grf: node 0 bad link count"},
        {"link values cut", linkCut.take(), "grf: node 0 link truncated"},
        {"node 1 cut", truncated(100), "grf: node 1 truncated"},
        {"path count too big", badPaths.take(), "grf: bad path count"},
        {"path values cut", pathCut.take(), "grf: path truncated"},
        {"area count too big", badAreas.take(), "grf: bad area count"},
        {"area without NUL", areaCut.take(), "grf: area name truncated"},
    };
    // Every case must fail with code 2 and its exact message. The GNIA tag is refused even when
    // nothing follows it.
    for (const Case& c : cases) {
        auto result = Assets::parseGrf(c.bytes);
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_EQ(result.error().code, 2) << c.what;
        EXPECT_EQ(result.error().message, c.message) << c.what;
    }
}

TEST(NodeGraph, SmallestGraphAndTrailingBytes) {
    // Twelve zero bytes are three zero counts, the smallest valid graph.
    auto empty = Assets::parseGrf(std::vector<uint8_t>(12, 0));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty.value().nodes.empty() && empty.value().paths.empty() && empty.value().areas.empty());

    std::vector<uint8_t> bytes = twoNodeGraph();
    // Bytes after the area list are ignored.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    auto padded = Assets::parseGrf(bytes);
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(padded.value().areas.size(), 2u);
}

TEST(NodeGraph, LoadsFilesAndPassesReadErrorsOn) {
    TestSupport::TempDir dir;
    auto loaded = Assets::loadGrf(dir.write("Level/mapAI.grf", twoNodeGraph()));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded.value().nodes.size(), 2u);

    const std::string missing = dir.str() + "Level/none.grf";
    auto failed = Assets::loadGrf(missing);
    ASSERT_FALSE(failed.has_value());
    // A file that cannot be opened passes on the read error: code 3 and "cannot open " plus the
    // path as given.
    EXPECT_EQ(failed.error().code, 3);
    EXPECT_EQ(failed.error().message, "cannot open " + missing);
}

TEST(NodeGraph, LookupsIgnoreCaseAndTakeTheFirstMatch) {
    Assets::GrfFile file;
    file.nodes.resize(4);
    file.nodes[0].name = "alpha";
    file.nodes[0].secondName = "Door";
    file.nodes[1].name = "door";
    file.nodes[2].name = "Gamma";
    file.nodes[3].name = "";
    file.nodes[3].secondName = "x";
    file.paths = {{"Loop", {}}, {"LOOP", {}}};
    file.areas = {"Yard", "yard"};
    // Each node is matched on its name or its second name without regard to case, and the lowest
    // matching index wins. A name that matches nothing, or only a prefix, gives -1 from all three
    // lookups.
    struct Case {
        std::string name;
        int32_t node, path, area;
    } cases[] = {
        {"DOOR", 0, -1, -1},  // the earlier node's second name wins over a later name
        {"gamma", 2, -1, -1}, //
        {"", 1, -1, -1},      // the first node with an empty second name
        {"loop", -1, 0, -1},  //
        {"YARD", -1, -1, 0},  //
        {"alph", -1, -1, -1}, //
    };
    // Each name is tried against nodes, paths and areas separately, so one string can match in
    // several lists.
    for (const Case& c : cases) {
        EXPECT_EQ(file.findNode(c.name), c.node) << c.name;
        EXPECT_EQ(file.findPath(c.name), c.path) << c.name;
        EXPECT_EQ(file.findArea(c.name), c.area) << c.name;
    }
}
