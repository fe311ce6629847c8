// Removed once the director's milestones land: the execution start calls it.
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::reportDirectorMilestones() {}

} // namespace Game
