#pragma once

#include <string>

namespace Game {

class AnimKeymap;
class Character;

// Plays the keymap's actions on one character: a looping base action that one-shot actions interrupt;
// when a one-shot ends the animator returns to the base, or first makes the one-shot's follow-up
// action the new base.
class ActionAnimator {
public:
    static constexpr float kBaseBlend = 0.35f;    // the base action or any looping action
    static constexpr float kOneShotBlend = 0.22f; // a one-shot action

    explicit ActionAnimator(const AnimKeymap& keymap) : keymap(&keymap) {}

    // Crossfades the character to the action's clip; an unknown action does nothing, a clip the
    // character cannot play prints one line and changes nothing.
    void play(const std::string& action, float blendTime);
    void setBaseAction(const std::string& action);
    void trigger(const std::string& action);
    // Once per frame: notices the end of a one-shot and returns to the base action.
    void update();

    const AnimKeymap* keymap;
    Character* character = nullptr;
    std::string baseAction;
    std::string currentAction;
    bool oneShotActive = false;

private:
    bool mainClipPlaying() const;
};

} // namespace Game
