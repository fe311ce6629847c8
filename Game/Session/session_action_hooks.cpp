// Player actions that arrive with later parts: throwing and wall cover. Until they arrive each does
// nothing and takes nothing.
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::updateThrow(float, PlayerInput&) {}

bool GameSession::enterWallCover(float) {
    return false;
}

} // namespace Game
