#pragma once

#include "Renderer/ui_quad.h"

#include <string>
#include <vector>

namespace Game {

struct BitmapFont;

// STAND-IN for the on-screen messages until the HUD arrives: the message timers and the level goals.
class ScreenMessages {
public:
    // Counts the shown message's time down and the second timer down to 0; returns the second timer.
    float tick(float dt);
    // Removes the first goal equal to the key; nothing when absent.
    void removeGoal(const std::string& key);
    // Shows a text the caller already has as the game-text message under the key, for displayTime.
    void setGameText(const std::string& key, const std::string& text);
    // The text of a game-text key; the key itself until the game texts are loaded here.
    std::string text(const std::string& key) const { return key; }
    // Appends the queued on-screen messages (Game/FrontEnd/hud_stand_ins.cpp).
    void draw(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font) const;

    float messageTimeLeft = 0.0f;
    float messageTimeShown = 0.0f;
    float secondTimer = 0.0f;
    std::vector<std::string> goals; // level-goal keys, in order
    std::string gameTextKey;
    std::string gameText;
    float displayTime = 3.0f; // how long a game text stays up
};

} // namespace Game
