// STAND-IN for the checkpoint and crane steps of the frame, until the session's checkpoints arrive:
// a save point's request is dropped and no crane turns.
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::takeSavePointCheckpoint() {
    runtime->savePointReached = -1;
}

void GameSession::updateCrane(float, const PlayerInput&) {}

} // namespace Game
