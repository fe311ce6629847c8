/*
 * Names a melee clip as base plus Fwd or Bkw, taking the first with positive duration: weapon
 * suffix, then _Fist, else the bare stem.
 */
#include "Game/Session/game_session.h"

namespace Game {

std::string GameSession::meleeClipName(const std::string& base, bool forward, const std::string& weapon) const {
    const std::string stem = base + (forward ? "Fwd" : "Bkw");
    for (const std::string& clip : {stem + "_" + weapon, stem + "_Fist", stem})
        if (player.clipDuration(clip) > 0.0f)
            return clip;
    return stem;
}

} // namespace Game
