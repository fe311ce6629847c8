// STAND-IN: the effect updates that the execution update runs first, the head burst and the global
// model pack. Their own parts (gore, ambient life) replace these.
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::updateGore(float) {}
void GameSession::updateRats(float) {}
void GameSession::updateCrows(float) {}
void GameSession::updateLitter(float) {}
void GameSession::burstHead(Hunter&, int32_t) {}

DffLibrary* GameSession::globalModelPack() {
    return nullptr;
}

} // namespace Game
