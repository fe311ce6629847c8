// What main asks of the session at the level's end and on the pause page.
#include "Game/Saves/options_block.h"
#include "Game/Session/game_session.h"

#include <algorithm>
#include <cstdint>

namespace Game {

// Without a runtime this returns four value-initialised entries.
std::array<CarriedItem, 4> GameSession::resultTexts() const {
    if (runtime)
        return runtime->inventorySnapshot();
    return {}; // empty names, count -1
}

// Counters in order: level time in milliseconds saturated at INT32_MAX, the three director
// counters, killable hunters, and bonus hunters capped at the killable count. The hunter counts
// are 0 without a runtime.
SceneResult GameSession::writeResults() const {
    SceneStats stats;
    const int32_t killable = runtime ? runtime->killableHunterCount : 0;
    const int32_t bonus = runtime ? std::min(runtime->killableHunterBonusCount, killable) : 0;
    stats.counters = {static_cast<int32_t>(std::min<int64_t>(levelTimeMs, INT32_MAX)),
                      directorCounters[0],
                      directorCounters[1],
                      directorCounters[2],
                      killable,
                      bonus};
    // The final flag is true only when the difficulty option word equals 1.
    return sceneResult(stats, sceneIndex, options.optionsBlock[OptionWord::Difficulty] == 1);
}

// Gives one line per goal key, in goal order, each being the message text for that key. The list
// is empty without a runtime.
std::vector<std::string> GameSession::messageLines() const {
    std::vector<std::string> lines;
    if (!runtime)
        return lines;
    const ScreenMessages& messages = runtime->screenMessages;
    lines.reserve(messages.goals.size());
    for (const std::string& key : messages.goals)
        lines.push_back(messages.text(key));
    return lines;
}

} // namespace Game
