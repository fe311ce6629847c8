/*
 * Lists no displays, and run hands back the current choice unchanged whatever tables and displays
 * it gets.
 */
#include "Game/launcher.h"

namespace Game::Launcher {

std::vector<DisplayInfo> enumerateDisplays() { return {}; }

std::optional<DisplayChoice> run(const ExeTables&, const std::vector<DisplayInfo>&, const DisplayChoice& current) {
    return current;
}

} // namespace Game::Launcher
