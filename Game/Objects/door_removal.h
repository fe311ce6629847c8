#pragma once

#include "Math/vector3.h"

#include <string>
#include <vector>

namespace Game {

class Doors;
class NodeGraph;
struct WorldItem;

// The door branches of the removal natives. Each returns false when no door has the name.
// Destroying a door takes it out of play (it no longer moves, collides or reports), hides it and
// opens the graph's links through its doorway; its name stays bound.
bool destroyDoor(Doors& doors, NodeGraph& graph, const std::string& name);
// Killing a door takes it out of play and hides it; the links stay as they are.
bool killDoor(Doors& doors, const std::string& name);
// Hiding a door only hides its meshes: it keeps working and keeps its links.
bool hideDoor(Doors& doors, const std::string& name);

// Takes every item lying less than 0.6 m from `position` out of the level.
void takeItemsNear(std::vector<WorldItem>& items, const Math::Vector3& position);

} // namespace Game
