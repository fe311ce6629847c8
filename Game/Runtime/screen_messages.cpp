#include "Game/Runtime/screen_messages.h"

#include <algorithm>

namespace Game {

float ScreenMessages::tick(float dt) {
    if (messageTimeLeft > 0.0f) {
        messageTimeLeft = std::max(0.0f, messageTimeLeft - dt);
        messageTimeShown += dt;
    }
    secondTimer = std::max(0.0f, secondTimer - dt);
    return secondTimer;
}

void ScreenMessages::removeGoal(const std::string& key) {
    const auto found = std::find(goals.begin(), goals.end(), key);
    if (found != goals.end())
        goals.erase(found);
}

void ScreenMessages::setGameText(const std::string& key, const std::string& text) {
    gameTextKey = key;
    gameText = text;
    messageTimeShown = 0.0f;
    messageTimeLeft = displayTime;
}

} // namespace Game
