#include "Game/FrontEnd/frontend.h"

#include "Game/FrontEnd/menu_quads.h"

#include <algorithm>

// The notice over the main page when a level could not be started: the level's name and why, in a
// black box, until the next menu input.
namespace Game {

namespace {

using MenuQuads::addQuad;
using MenuQuads::drawText;
using MenuQuads::kBlack;
using MenuQuads::kWhite;
using MenuQuads::lineHeight;

constexpr uint32_t kNoticeBorder = 0xff3c3cb4;

} // namespace

void Frontend::showLevelUnavailable(const std::string& level) {
    inGame = quitQuestion = newGamePending = false;
    showPage(MainPage);
    notice = {"Level " + level + " cannot be played:", "its files are missing or damaged."};
}

void Frontend::drawNotice(std::vector<Renderer::UiQuad>& quads) const {
    const BitmapFont style = smallStyle();
    if (!style.font || !style.image || notice.empty())
        return;
    const float l = lineHeight(style), a = aspect;
    float width = 0;
    for (const std::string& line : notice)
        width = std::max(width, style.measure(line, 1));
    const float half = width / 2;
    const float top = 0.5f - 0.5f * l * static_cast<float>(notice.size());
    const float bottom = top + l * static_cast<float>(notice.size());
    addQuad(quads, 0.5f - half - 0.03f * a, top - 0.03f, 0.5f + half + 0.03f * a, bottom + 0.03f,
            kNoticeBorder);
    addQuad(quads, 0.5f - half - 0.02f * a, top - 0.02f, 0.5f + half + 0.02f * a, bottom + 0.02f, kBlack);
    float y = top;
    for (const std::string& line : notice) {
        drawText(quads, style, line, 0.5f - style.measure(line, 1) / 2, y, 1, kWhite);
        y += l;
    }
}

} // namespace Game
