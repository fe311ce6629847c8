/*
 * Tests the three ways to take a door away, and taking world items near a point. Each case builds
 * a fresh fixture: a door on a 3 x 3 node graph with the links through it closed. All three door
 * calls hide the mesh and find the door by name in any case. They differ only in whether the door
 * is marked removed and whether the graph's closed links reopen.
 */
#include "Game/Objects/door_removal.h"

#include "Assets/node_graph.h"
#include "Game/AI/node_graph.h"
#include "Game/Objects/doors.h"
#include "Game/Objects/world_items.h"
#include "Renderer/mesh.h"
#include "tests/support/ai_graph_fixture.h"

#include <gtest/gtest.h>

namespace {

using Math::Vector3;

// A door 1 m wide standing on the middle node of a 3 x 3 grid 4 m apart, with the links through it
// closed.
struct Doorway {
    Game::NodeGraph graph;
    Game::Doors doors;
    Renderer::Mesh mesh;

    Doorway() {
        auto file =
            Assets::parseGrf(TestSupport::writeGrf(TestSupport::gridNodes(3, 4.0f, -4.0f, -4.0f), {}, {}));
        // The nodes are 4 m apart, and the last argument is passed to the graph build as 1.0.
        graph = Game::NodeGraph::build(file.value(), {}, 1.0f);
        Game::Doors::Door& door = doors.doors.emplace_back();
        door.name = "door01";
        door.position = {-0.5f, 0, 0};
        door.boxMin = {0, 0, -0.05f};
        door.boxMax = {1, 2, 0.05f};
        door.meshes = {&mesh};
        // Closes the links at the door so that each case can see whether removing the door reopens
        // them.
        graph.setLinkOpen({0, 1, 0}, 0.8f, false);
    }
};

TEST(DoorRemoval, DestroyKillAndHide) {
    struct Case {
        const char* what;
        bool (*act)(Doorway&);
        bool removed;
        bool linksOpened;
    } cases[] = {
        {"destroy", [](Doorway& d) { return Game::destroyDoor(d.doors, d.graph, "DOOR01"); }, true, true},
        {"kill", [](Doorway& d) { return Game::killDoor(d.doors, "door01"); }, true, false},
        {"hide", [](Doorway& d) { return Game::hideDoor(d.doors, "Door01"); }, false, false},
    };
    for (const Case& c : cases) {
        // A new Doorway each time, so one case's hiding or reopening cannot leak into the next.
        Doorway d;
        const int closed = d.graph.closedLinkCount();
        ASSERT_GT(closed, 0);
        EXPECT_TRUE(c.act(d)) << c.what;
        EXPECT_FALSE(d.mesh.visible) << c.what;
        EXPECT_EQ(d.doors.doors[0].removed, c.removed) << c.what;
        EXPECT_EQ(d.graph.closedLinkCount(), c.linksOpened ? 0 : closed) << c.what;
        // Even a removed door is still returned by find.
        EXPECT_EQ(d.doors.find("door01"), &d.doors.doors[0]) << c.what; // the name still finds it
    }
    Doorway d;
    // Unknown or empty names return false and touch nothing, so the mesh stays visible.
    EXPECT_FALSE(Game::destroyDoor(d.doors, d.graph, "door02"));
    EXPECT_FALSE(Game::killDoor(d.doors, "crate01"));
    EXPECT_FALSE(Game::hideDoor(d.doors, ""));
    EXPECT_TRUE(d.mesh.visible);
}

TEST(DoorRemoval, KillingAnEntityTakesItemsWithin0_6) {
    std::vector<Game::WorldItem> items(4);
    Renderer::Mesh mesh, halo;
    items[0].position = {0.59f, 0, 0};
    items[0].meshes = {&mesh};
    items[0].halo = &halo;
    items[1].position = {0.6f, 0, 0};
    items[2].position = {0, 0.3f, 0.4f};
    items[3].position = {0, 0, 0};
    items[3].taken = true;
    // Items are taken only when strictly within 0.6. The item at 0.59 is taken and its mesh and
    // halo are hidden, the one at exactly 0.6 stays, and (0, 0.3, 0.4), at a distance of 0.5, is
    // taken. Items 1 and 2 have no meshes or halo.
    Game::takeItemsNear(items, {0, 0, 0});
    EXPECT_TRUE(items[0].taken);
    EXPECT_FALSE(mesh.visible);
    EXPECT_FALSE(halo.visible);
    EXPECT_FALSE(items[1].taken);
    EXPECT_TRUE(items[2].taken);
}

} // namespace
