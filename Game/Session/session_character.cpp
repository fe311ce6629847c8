// STAND-IN parts of the level session that animate the player's character: "Stand" in a level, the
// keymap and action animator in the character-only rig, and the per-frame placement and update.
#include "Game/Session/game_session.h"

#include <cstdio>
#include <numbers>

namespace Game {

void GameSession::startCharacterAnimation() {
    if (levelMode) {
        player->playAnimation("Stand", true, 1.0f);
        return;
    }
    if (!keymap.load(options.keymap))
        std::fprintf(stderr, "session: WARNING - keymap failed to load; animation keys disabled\n");
    animator.character = player.get();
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

void GameSession::updateCharacter(float dt) {
    if (!player)
        return;
    Character& character = *player;
    if (!levelMode) {
        character.setTransform({0.0f, 0.0f, 0.0f}, std::numbers::pi_v<float>);
        animator.update();
    } else if (collision.playerBody) {
        // Until the player's motion arrives the character stands on the settled body.
        const Math::Vector3 feet =
            collision.playerBody->position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
        character.setTransform(feet, 0.0f);
    } else {
        character.setTransform({0.0f, 0.0f, 0.0f}, std::numbers::pi_v<float>);
    }
    character.update(dt);
}

} // namespace Game
