// The player's character animation: "Stand" in a level; in the character-only rig the keymap and the
// action animator, and the per-frame placement and update.
#include "Game/Session/game_session.h"

#include <cstdio>

namespace Game {

void GameSession::startCharacterAnimation() {
    if (levelMode) {
        player.playAnimation("Stand", true, 1.0f);
        return;
    }
    if (!keymap.load(options.keymap))
        std::fprintf(stderr, "session: WARNING - keymap failed to load; animation keys disabled\n");
    animator.character = &player;
    animator.setBaseAction("idle");
}

bool GameSession::triggerAnimationKey(const Engine::Event& event) {
    if (levelMode)
        return false;
    const std::string action = keymap.actionForKey(event.key.scancode);
    if (action.empty())
        return false;
    animator.trigger(action);
    return true;
}

} // namespace Game
