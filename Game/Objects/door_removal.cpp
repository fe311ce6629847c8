/*
 * Carries out the three ways a script can take a door away, which differ in whether the door is
 * marked removed and whether the graph link through its doorway is opened. It also takes world
 * items lying near a point.
 */
#include "Game/Objects/door_removal.h"

#include "Game/AI/node_graph.h"
#include "Game/Objects/doors.h"
#include "Game/Objects/world_items.h"
#include "Renderer/mesh.h"

namespace Game {

namespace {

void hideMeshes(const Doors::Door& door) {
    for (Renderer::Mesh* mesh : door.meshes)
        mesh->visible = false;
}

} // namespace

bool destroyDoor(Doors& doors, NodeGraph& graph, const std::string& name) {
    Doors::Door* door = doors.find(name);
    if (!door)
        return false;
    door->removed = true;
    hideMeshes(*door);
    // Passes the rest-pose centre and half the box width plus 0.3 m, which is 0.8 for a 1 m wide
    // door.
    graph.setLinkOpen(Doors::centre(*door), (door->boxMax.x - door->boxMin.x) * 0.5f + 0.3f, true);
    return true;
}

bool killDoor(Doors& doors, const std::string& name) {
    Doors::Door* door = doors.find(name);
    if (!door)
        return false;
    door->removed = true;
    hideMeshes(*door);
    return true;
}

bool hideDoor(Doors& doors, const std::string& name) {
    Doors::Door* door = doors.find(name);
    if (!door)
        return false;
    hideMeshes(*door);
    return true;
}

void takeItemsNear(std::vector<WorldItem>& items, const Math::Vector3& position) {
    for (WorldItem& item : items) {
        // Items already taken are skipped, so each is hidden once. The negated test also skips a
        // NaN distance.
        if (item.taken || !(Math::length(item.position - position) < 0.6f))
            continue;
        item.taken = true;
        hideWorldItem(item);
    }
}

} // namespace Game
