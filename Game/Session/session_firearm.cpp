// The player's firearm: zoom, lock-on, reloading, the gun-butt strike, firing and the aim pose.
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::updateFirearm(float, PlayerInput&) {}

} // namespace Game
