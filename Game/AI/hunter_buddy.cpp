#include "Game/AI/ai_director.h"
#include "Game/AI/hunter.h"

namespace Game {

const char* buddyStateName(BuddyState state) {
    static const char* const kNames[] = {"none",    "follow",  "sneak-to", "sneak-on", "hold", "wait",
                                         "wait-to", "wait-on", "fight",    "shoot",    "hurt"};
    const auto index = size_t(state);
    return index < std::size(kNames) ? kNames[index] : "?";
}

bool Hunter::updateBuddy(const AiGoalDefinition&, float, const HunterWorld&) {
    return false;
}

} // namespace Game
