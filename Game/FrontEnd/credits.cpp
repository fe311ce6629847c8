#include "Game/FrontEnd/frontend.h"

#include "Game/FrontEnd/menu_quads.h"

#include <algorithm>
#include <iostream>
#include <limits>

// The game-complete page (page 7) with the grade total, and the credits (page 8): the "CRED<n>" game
// texts the text holds, in number order, rising over black at 30 steps a second until the end line has
// scrolled away.
namespace Game {

namespace {

using MenuQuads::addQuad;
using MenuQuads::drawText;
using MenuQuads::kBlack;
using MenuQuads::kLightGrey;

constexpr int32_t kCreditsPage = 8;
constexpr int32_t kShownLines = 16;
constexpr float kStep = 0.002f;      // the rise of one step, a thirtieth of a line
constexpr float kLineGap = 0.06f;    // one line, and one empty line per leading at sign
constexpr float kEndLimit = -1.298f; // where the offset runs to once the end line has been seen
constexpr uint32_t kCreditText = 0xff808080;
const std::string kCreditKey = "CRED";
const std::string kEndText = "<END>";
// Far above a real game's credits, which scroll for minutes: the empty lines one line's at signs put
// above it, and the rows (lines and their empty lines) that scroll before the end, half an hour.
constexpr size_t kMaxCreditSpacing = 20;
constexpr int64_t kMaxCreditRows = 1800;

// The leading at signs of a credit text.
size_t leadingSigns(const std::string& words) {
    return std::min(words.find_first_not_of('@'), words.size());
}

// The number of a credit key: "CRED" and a decimal without leading zeros; 0 for any other key and for
// numbers beyond 32 bits.
int32_t creditNumber(const std::string& key) {
    if (key.size() <= kCreditKey.size() || key.compare(0, kCreditKey.size(), kCreditKey) != 0 ||
        key[kCreditKey.size()] == '0')
        return 0;
    int64_t number = 0;
    for (size_t i = kCreditKey.size(); i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9')
            return 0;
        number = number * 10 + (key[i] - '0');
        if (number > std::numeric_limits<int32_t>::max())
            return 0;
    }
    return static_cast<int32_t>(number);
}

std::string creditKey(int64_t number) {
    return kCreditKey + std::to_string(number);
}

} // namespace

FrontendAction Frontend::handleGameCompleteInput(int32_t input) {
    if (page == GameCompletePage && input == Accept) {
        gameCompleted = true;
        return actionOfKind(6);
    }
    return {}; // the credits cannot be skipped
}

void Frontend::drawGameComplete(std::vector<Renderer::UiQuad>& quads) const {
    drawFrame(quads, GameCompletePage, text("GAMCOMP"));
    const BitmapFont style = pageArt(GameCompletePage);
    auto centred = [&](const std::string& line, float y) {
        drawText(quads, style, line, 0.5f - style.measure(line, 0.7f) / 2, y, 0.7f, kLightGrey);
    };
    centred(text("FINLSCR"), 0.4f);
    const int32_t total = progress ? progress->gradeTotal() : 0;
    centred(std::to_string(total) + " / 100" + earnedGlyph, 0.46f);
    drawPromptBar(quads, "", expandPrompts(text("CONTC")), "", "");
}

void Frontend::openCredits() {
    page = kCreditsPage;
    creditsOffset = 1.0f;
    creditsFirst = 0;
    creditsEnded = false;
    creditsClock = 0;

    // Only the keys the text holds are lines: numbers that jump far (or a text without an "<END>"
    // line, another language's file, say) would otherwise scroll absent keys for hours and keep the
    // player from the menus.
    creditNumbers.clear();
    for (const auto& entry : textTable.entries)
        if (const int32_t number = creditNumber(entry.first); number != 0)
            creditNumbers.push_back(number);
    std::sort(creditNumbers.begin(), creditNumbers.end());

    // The end line, with the scroll up to it held to kMaxCreditRows: the lines that would pass it are
    // dropped, and a long run of at signs counts (and is drawn) as kMaxCreditSpacing empty lines.
    int64_t rows = 0;
    bool spacingReported = false;
    size_t line = 0;
    for (; line < creditNumbers.size(); ++line) {
        const std::string words = text(creditKey(creditNumbers[line]));
        if (words == kEndText)
            break;
        const size_t signs = leadingSigns(words);
        if (signs > kMaxCreditSpacing && !spacingReported) {
            std::cerr << "menu: " << creditKey(creditNumbers[line]) << " starts with " << signs
                      << " at signs; the credits keep " << kMaxCreditSpacing << " empty lines of a run\n";
            spacingReported = true;
        }
        rows += 1 + static_cast<int64_t>(std::min(signs, kMaxCreditSpacing));
        if (rows > kMaxCreditRows) {
            std::cerr << "menu: the credits pass " << kMaxCreditRows << " rows at "
                      << creditKey(creditNumbers[line]) << "; it and the " << creditNumbers.size() - line - 1
                      << " lines after it are dropped\n";
            creditNumbers.resize(line);
            break;
        }
    }
    creditsEndLine = static_cast<int32_t>(line) + 1;
}

Frontend::CreditLine Frontend::creditLine(int32_t lineNumber) const {
    CreditLine line;
    if (lineNumber < 1 || static_cast<size_t>(lineNumber) > creditNumbers.size())
        return line;
    const std::string words = text(creditKey(creditNumbers[static_cast<size_t>(lineNumber) - 1]));
    const size_t signs = leadingSigns(words);
    line.spacing = static_cast<int32_t>(std::min(signs, kMaxCreditSpacing));
    line.text = words.substr(signs);
    return line;
}

void Frontend::tickCredits() {
    if (!creditsEnded)
        creditsEnded = creditsEndLine > creditsFirst && creditsEndLine <= int64_t{creditsFirst} + kShownLines;
    const float spacing = static_cast<float>(creditLine(creditsFirst + 1).spacing);
    const float limit = creditsEnded ? kEndLimit : kStep - kLineGap * (spacing + 1);
    const float next = creditsOffset - kStep;
    if (next >= limit) {
        creditsOffset = next;
        return;
    }
    creditsOffset = 0;
    if (creditsEnded)
        showPage(MainPage);
    else
        ++creditsFirst; // the top line has left; the next takes its place
}

void Frontend::drawCredits(std::vector<Renderer::UiQuad>& quads) const {
    addQuad(quads, 0, 0, 1, 1, kBlack);
    const BitmapFont style = smallStyle();
    if (!style.font || !style.image)
        return;
    float y = 0.05f;
    const int32_t shown = creditsEnded ? kShownLines - 1 : kShownLines;
    for (int32_t i = 1; i <= shown; ++i) {
        const CreditLine line = creditLine(creditsFirst + i);
        y += static_cast<float>(line.spacing) * kLineGap;
        style.layout(quads, line.text, 0.5f - style.measure(line.text, 1) / 2, creditsOffset + y, aspect, 1,
                     kCreditText);
        y += kLineGap;
    }
    addQuad(quads, 0, 0, 1, 0.052f, kBlack);
    addQuad(quads, 0, 0.948f, 1, 1, kBlack);
    // The text fades in and out through eight strips at each edge.
    constexpr float kStrip = 0.0065f;
    for (int k = 0; k < 8; ++k) {
        const auto alpha = static_cast<uint32_t>(255 - (k + 1) * 255 / 9);
        const uint32_t colour = alpha << 24;
        const float inner = static_cast<float>(k) * kStrip, outer = static_cast<float>(k + 1) * kStrip;
        addQuad(quads, 0, 0.052f + inner, 1, 0.052f + outer, colour);
        addQuad(quads, 0, 0.948f - outer, 1, 0.948f - inner, colour);
    }
}

} // namespace Game
