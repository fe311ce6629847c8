#include "Game/Runtime/level_runtime.h"

// STAND-IN: the door and world-item sides of spawning, removal and hiding arrive with the doors and the
// world items; until then no name is a door and no item lies in the level.
namespace Game {

void LevelRuntime::placeSpawnedItem(const Assets::InstRecord&, const Math::Vector3&) {}

void LevelRuntime::takeItemsOfInstance(int32_t) {}

bool LevelRuntime::destroyDoorNamed(const std::string&) {
    return false;
}

bool LevelRuntime::hideDoorNamed(const std::string&) {
    return false;
}

} // namespace Game
