/*
 * Gives the player model and animation file paths, using the options' explicit paths when set and
 * otherwise building them under gameRoot, and returns the build-time level and model names.
 */
#include "Game/Session/startup_options.h"

namespace Game {

std::string playerModelPath(const StartupOptions& options) {
    if (!options.character.empty())
        return options.character;
    return options.gameRoot + "levels/GLOBAL/CHARPAK/" + playerModelFileName();
}

std::string animationsPath(const StartupOptions& options) {
    if (!options.animations.empty())
        return options.animations;
    return options.gameRoot + "levels/" + options.level + "/" + "allanims.ifp";
}

const char* defaultLevelName() {
    return TAVOMIRE_DEFAULT_LEVEL;
}
const char* playerModelFileName() {
    return TAVOMIRE_PLAYER_MODEL;
}

} // namespace Game
