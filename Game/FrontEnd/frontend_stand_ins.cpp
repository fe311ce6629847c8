#include "Game/FrontEnd/frontend.h"

// Single steps of pages whose own input handlers and drawings arrive later: enough for the main
// loop's flow between the menus and the levels.
namespace Game {

void Frontend::showLevelFailed() {
    page = 13;
    resultClock = 0;
    quitQuestion = false;
}

void Frontend::showLevelComplete(const SceneResult& result) {
    levelResult = result;
    page = 12;
    resultClock = 0;
    quitQuestion = false;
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
        // Back asks whether to quit to the main page, on "no"; up or down turns the answer.
        if (quitQuestion) {
            if (input == Up || input == Down)
                questionRow = questionRow == 1 ? 0 : 1;
            if (input == Back || input == Accept)
                quitQuestion = false;
            if (input == Accept && questionRow == 1)
                return actionOfKind(5);
            return {};
        }
        if (input == Back) {
            quitQuestion = true;
            questionRow = 0;
        }
        if (input == Accept)
            return actionOfKind(page == 12 ? 6 : 7);
        return {};
    }
    if (page == 7) { // game complete: accept goes on as after any completed level
        if (input == Accept)
            return actionOfKind(6);
        return {};
    }
    if (input == Back)
        showPage(inGame ? InGamePage : MainPage);
    return {};
}

} // namespace Game
