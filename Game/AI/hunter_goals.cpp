#include "Game/AI/ai_director.h"
#include "Game/AI/hunter.h"

namespace Game {

void Hunter::updateGoal(float, const HunterWorld&) {}

bool Hunter::executeGoal(const AiGoalDefinition&, float, const HunterWorld&) {
    return false;
}

bool Hunter::holdTerritory(float, const HunterWorld&) {
    return false;
}

} // namespace Game
