// The player's combat step: hunter blows and push-back, the held weapon, death and the level-failed
// clock.
#include "Game/Session/game_session.h"

namespace Game {

void GameSession::updateCombat(float, PlayerInput&) {}

MeleeStep GameSession::hardFireClipName(float dt, const MeleeWeapon& weapon, bool mayAttack) {
    const ClipDuration duration = [this](const std::string& clip) { return player.clipDuration(clip); };
    return meleeAttackStep(actions.attack, dt, weapon, mayAttack, duration);
}

} // namespace Game
