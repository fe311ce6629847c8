#include "Game/FrontEnd/frontend.h"

// Single steps of pages whose own input handlers and drawings arrive later: enough for the main
// loop's flow between the menus and the levels.
namespace Game {

// Control remapping: back returns to the controls page, on its first row.
FrontendAction Frontend::handleRemapInput(int32_t input) {
    if (input == Back)
        enterPage(15);
    return {};
}

void Frontend::drawRemapPage(std::vector<Renderer::UiQuad>&) const {}

FrontendAction Frontend::handleStandInPage(int32_t input) {
    if (input == Back)
        showPage(inGame ? InGamePage : MainPage);
    return {};
}

} // namespace Game
