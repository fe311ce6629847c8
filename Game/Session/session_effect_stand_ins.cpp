// STAND-IN: the ambient updates that the execution update runs first. Their own parts (ambient
// life) replace these.
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::updateCrows(float) {}
void GameSession::updateLitter(float) {}

} // namespace Game
