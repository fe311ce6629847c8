/*
 * Drives one character's clips through the keymap: play resolves an action to its clip and
 * crossfades, setBaseAction and trigger decide whether the action becomes the base, and update,
 * called each frame, returns to the base once a one-shot ends. Every public entry point checks the
 * character pointer before touching it.
 */
#include "Game/Characters/action_animator.h"

#include "Game/Characters/anim_keymap.h"
#include "Game/Characters/character.h"

#include <cstdio>

namespace Game {

bool ActionAnimator::mainClipPlaying() const {
    return character->main.clip && character->main.playing;
}

void ActionAnimator::play(const std::string& name, float blendTime) {
    const AnimKeymap::Action* action = keymap->findAction(name);
    if (!action || !character)
        return;
    // One-shot clips are asked not to loop; on failure currentAction and oneShotActive keep their
    // earlier values.
    if (!character->crossfadeTo(action->clip, blendTime, !action->oneShot, 1.0f, false)) {
        std::fprintf(stderr, "[anim] clip '%s' missing or incompatible for action '%s'\n",
                     action->clip.c_str(), name.c_str());
        return;
    }
    currentAction = name;
    oneShotActive = action->oneShot;
}

void ActionAnimator::setBaseAction(const std::string& name) {
    if (!keymap->findAction(name)) {
        std::fprintf(stderr, "[anim] unknown base action '%s'\n", name.c_str());
        return;
    }
    baseAction = name;
    if (character)
        play(name, kBaseBlend);
}

void ActionAnimator::trigger(const std::string& name) {
    const AnimKeymap::Action* action = keymap->findAction(name);
    if (!action || !character)
        return;
    if (action->oneShot) {
        play(name, kOneShotBlend);
        return;
    }
    // Re-triggering the looping action already playing is ignored so its crossfade does not
    // restart.
    if (name == currentAction && mainClipPlaying())
        return;
    baseAction = name;
    play(name, kBaseBlend);
}

void ActionAnimator::update() {
    if (!character || !oneShotActive || mainClipPlaying())
        return;
    // Cleared before playing, so a base action that fails to play is not retried each frame.
    oneShotActive = false;
    if (const AnimKeymap::Action* ended = keymap->findAction(currentAction))
        if (!ended->baseAfter.empty() && keymap->findAction(ended->baseAfter))
            baseAction = ended->baseAfter;
    play(baseAction, kBaseBlend);
}

} // namespace Game
