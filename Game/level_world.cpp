/*
 * LevelWorld::load accepts a scene, folder and records and adds nothing.
 */
#include "Game/level_world.h"

namespace Game {

void LevelWorld::load(Renderer::Scene&, const std::string&, const std::vector<SaveRecord>*) {}

} // namespace Game
