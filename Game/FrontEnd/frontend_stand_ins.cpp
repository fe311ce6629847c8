#include "Game/FrontEnd/frontend.h"

#include <iostream>

// Single steps of pages whose own input handlers and drawings arrive later: enough for the main
// loop's flow between the menus and the levels.
namespace Game {

void Frontend::reloadText() {
    auto table = Assets::GameText::load(gameRoot + "levels/GLOBAL/PC_TEXT/pc_game.gxt");
    if (table)
        textTable = std::move(table.value());
    else
        std::cerr << "menu: " << table.error().message << "\n";
    auto list = loadLevelList(gameRoot + "initscripts/LEVELS/levels.txt", &textTable);
    if (list)
        levels = std::move(list.value());
    else
        std::cerr << "menu: " << list.error().message << "\n";
}

void Frontend::enterPage(int32_t kind) {
    page = kind;
    cursor.reset(1, 1);
}

FrontendAction Frontend::continueGame() {
    return {1, 1, true, {}};
}

void Frontend::showLevelFailed() {
    page = 13;
    resultClock = 0;
}

void Frontend::showLevelComplete(const SceneResult& result) {
    levelResult = result;
    page = 12;
    resultClock = 0;
}

void Frontend::setLevels(std::vector<std::string> goals, std::shared_ptr<SaveFile> levelCheckpoint) {
    pauseGoals = std::move(goals);
    checkpoint = std::move(levelCheckpoint);
    inGame = true;
    page = InGamePage;
}

FrontendAction Frontend::handleStandInPage(int32_t input) {
    if (page == InGamePage) {
        if (input != Back)
            return {};
        inGame = false;
        pauseRow = 3;
        return actionOfKind(4);
    }
    if (page == 12 || page == 13) {
        if (input == Accept)
            return actionOfKind(page == 12 ? 6 : 7);
        return {};
    }
    if (input == Back)
        showPage(inGame ? InGamePage : MainPage);
    return {};
}

} // namespace Game
