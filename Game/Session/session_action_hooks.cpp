// Player actions that arrive with later parts: throwing, wall cover, grapples and knock-downs. Until
// they arrive each does nothing and takes nothing.
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::updateThrow(float, PlayerInput&) {}

bool GameSession::enterWallCover(float) {
    return false;
}

bool GameSession::beginGrabAttempt(Hunter&) {
    return false;
}

bool GameSession::beginHeldByHunter(Hunter&) {
    return false;
}

bool GameSession::updateKnockDown(float, bool) {
    return false;
}

bool GameSession::updateGrapple(float, bool, int32_t) {
    return false;
}

void GameSession::endGrapple() {
    if (combat.grappleHunter)
        combat.grappleHunter->endGrab();
    combat.grappleHunter = nullptr;
    actions.grappleState = 0;
    actionTimer = 0.0f;
}

} // namespace Game
