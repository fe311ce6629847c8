/*
 * load always reports failure and save always reports success, neither touching the path.
 */
#include "Game/game_settings.h"

namespace Game {

bool GameSettings::load(const std::string&) { return false; }
bool GameSettings::save(const std::string&) { return true; }

} // namespace Game
