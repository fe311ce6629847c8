/*
 * Tests Rw::frameSubtree and Rw::findHierarchy on clumps built from small frame tables.
 * frameSubtree walks depth-first from one frame, visiting children in list order, and skips
 * parents that loop, are out of range or point to the frame itself. findHierarchy takes the first
 * non-empty hierarchy met by the walk from frame 0 and records which frame holds it. It then links
 * each node to the first frame, in that frame's own subtree walk, that carries the node's HAnim
 * id, or to -1 when there is none.
 */
#include "Rw/clump.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The hierarchy flag is separate from the id list, so a hierarchy with no nodes can be described.
struct FrameLayout {
    int32_t parent;
    int32_t hAnimId;                       // -1: the frame carries no HAnim data
    std::vector<int32_t> hierarchyNodeIds; // the ids of a hierarchy on this frame, if any
    bool hierarchy = false;
};

// Frames are added in table order, so a table index is a frame index. Each listed id becomes one
// node, in order.
Rw::Clump clumpOf(const std::vector<FrameLayout>& layouts) {
    Rw::Clump clump;
    for (const FrameLayout& layout : layouts) {
        Rw::Frame& frame = clump.frames.emplace_back();
        frame.parent = layout.parent;
        frame.hasHAnim = layout.hAnimId >= 0;
        frame.hAnimId = layout.hAnimId;
        if (layout.hierarchy) {
            Rw::HAnimHierarchy hierarchy;
            for (int32_t id : layout.hierarchyNodeIds)
                hierarchy.nodes.push_back({id, 0, 0, -1});
            frame.hierarchy = hierarchy;
        }
    }
    return clump;
}

FrameLayout frame(int32_t parent, int32_t id = -1) {
    return {parent, id, {}, false};
}

FrameLayout withHierarchy(int32_t parent, int32_t id, std::vector<int32_t> nodeIds) {
    return {parent, id, std::move(nodeIds), true};
}

// walkFromRoot is the expected frameSubtree(clump, 0). nodeFrames holds the expected frame for
// each node, in node order.
struct HierarchyCase {
    const char* what;
    std::vector<FrameLayout> frames;
    std::vector<int32_t> walkFromRoot;
    int32_t parentFrame; // -1: no hierarchy is found
    std::vector<int32_t> nodeFrames;
};

std::vector<HierarchyCase> hierarchyCases() {
    // In the first case, frames 1 and 2 are children of 0, and 3 and 4 are children of 1. The walk
    // is therefore 0, 1, 3, 4, 2, and id 7 links to frame 3 even though frame 2 comes first in the
    // list.
    return {
        {"a node goes to the first frame depth-first, not in list order; ids may repeat among nodes",
         {withHierarchy(-1, -1, {7, 9, 42, 7}), frame(0), frame(0, 7), frame(1, 7), frame(1, 9)},
         {0, 1, 3, 4, 2},
         0,
         {3, 4, -1, 3}},
        {"frames beside the hierarchy's frame are not below it; the frame itself is",
         {frame(-1), withHierarchy(0, 6, {5, 6}), frame(0, 5), frame(1, 6)},
         {0, 1, 3, 2},
         1,
         {-1, 1}},
        {"the first hierarchy depth-first is the one linked",
         {frame(-1), frame(0), withHierarchy(0, -1, {1}), withHierarchy(1, 2, {2})},
         {0, 1, 3, 2},
         3,
         {3}},
        {"a hierarchy without nodes is passed over",
         {withHierarchy(-1, -1, {}), withHierarchy(0, 8, {8})},
         {0, 1},
         1,
         {1}},
        {"parents in a loop, out of range or the frame itself hang nothing below the root",
         {withHierarchy(-1, 3, {3}), frame(2, 3), frame(1, 3), frame(99, 3), frame(4, 3)},
         {0},
         0,
         {0}},
        {"no hierarchy", {frame(-1), frame(0, 1)}, {0, 1}, -1, {}},
        {"no frames", {}, {}, -1, {}},
    };
}

TEST(RwHierarchy, NodesLinkToTheFirstFrameBelowTheHierarchyDepthFirst) {
    for (const HierarchyCase& c : hierarchyCases()) {
        Rw::Clump clump = clumpOf(c.frames);
        EXPECT_EQ(Rw::frameSubtree(clump, 0), c.walkFromRoot) << c.what;
        // parentFrame and each node's frame are read after this call, through the pointer it
        // returns into the owning frame.
        const Rw::HAnimHierarchy* hierarchy = Rw::findHierarchy(clump);
        if (c.parentFrame < 0) {
            EXPECT_EQ(hierarchy, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(hierarchy, nullptr) << c.what;
        EXPECT_EQ(hierarchy, &*clump.frames[size_t(c.parentFrame)].hierarchy) << c.what;
        EXPECT_EQ(hierarchy->parentFrame, c.parentFrame) << c.what;
        std::vector<int32_t> nodeFrames;
        for (const Rw::HAnimNode& node : hierarchy->nodes)
            nodeFrames.push_back(node.frame);
        EXPECT_EQ(nodeFrames, c.nodeFrames) << c.what;
    }
}

// A start outside the frame list gives an empty walk, and a leaf gives just itself.
TEST(RwHierarchy, WalksFromFramesThatAreNotThere) {
    const Rw::Clump clump = clumpOf({frame(-1), frame(0)});
    EXPECT_TRUE(Rw::frameSubtree(clump, -1).empty());
    EXPECT_TRUE(Rw::frameSubtree(clump, 2).empty());
    EXPECT_EQ(Rw::frameSubtree(clump, 1), (std::vector<int32_t>{1}));
}

} // namespace
