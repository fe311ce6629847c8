#include "Game/FrontEnd/frontend.h"

#include <iostream>

namespace Game {

bool Frontend::load(const std::string& gameRoot, const std::string&) {
    auto list = loadLevelList(gameRoot + "initscripts/LEVELS/levels.txt", nullptr);
    if (list)
        levels = std::move(list.value());
    else
        std::cerr << "menu: " << list.error().message << "\n";
    return true;
}

} // namespace Game
