// The player's close-range actions outside the attack combos: use, reactions, kicks, stomps, ground
// attacks, grapples and the block.
#include "Game/Session/game_session.h"

namespace Game {

bool GameSession::updateMelee(float) {
    return false;
}

std::string GameSession::meleeClipName(const std::string& base, bool forward,
                                       const std::string& weapon) const {
    const std::string stem = base + (forward ? "Fwd" : "Bkw");
    for (const std::string& clip : {stem + "_" + weapon, stem + "_Fist", stem})
        if (player.clipDuration(clip) > 0.0f)
            return clip;
    return stem;
}

bool GameSession::executionCharging() const {
    return eventPresses.executionHold.charging || actions.executing;
}

} // namespace Game
