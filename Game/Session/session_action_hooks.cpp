// Player actions that arrive with later parts: throwing, the gas can, carried bodies and wall cover. Until they arrive each does nothing and takes nothing.
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::updateThrow(float, PlayerInput&) {}

bool GameSession::pickUpGasCan(const Math::Vector3&) {
    return false;
}

bool GameSession::pickUpBody(const Math::Vector3&, float) {
    return false;
}

bool GameSession::enterWallCover(float) {
    return false;
}

} // namespace Game
