/*
 * The pause menu over a running level. setLevels switches the frontend onto the pause page,
 * handlePauseInput moves the row cursor and turns Accept or Back into frontend actions, and
 * drawPause paints the frame, the goals and either the rows or the quit question. The quit
 * question is a modal state: while quitQuestion is set, every input goes to answerQuitQuestion and
 * only the question box is drawn under the goals. pauseRow and questionRow are shared by input and
 * drawing, and the save row can be reached and is drawn only while a checkpoint is held.
 */
#include "Game/FrontEnd/frontend.h"

#include "Game/FrontEnd/menu_quads.h"
#include "Game/Runtime/screen_messages.h"
#include "Game/Tables/exe_tables.h"

#include <algorithm>

// The in-game menu over a paused level (page 11): the level's goals at the top, the rows settings,
// save game (only with a checkpoint), quit and continue, and the yes/no question that quit asks first.
namespace Game {

namespace {

using MenuQuads::addQuad;
using MenuQuads::drawText;
using MenuQuads::kBlack;
using MenuQuads::kLightGrey;
using MenuQuads::lineHeight;

constexpr int32_t kInGameSaveMode = 2;
// Row numbers follow the drawing order from top to bottom, so Up and Down can wrap modulo 4.
constexpr int32_t kSettingsRow = 0, kSaveRow = 1, kQuitRow = 2, kContinueRow = 3;
constexpr uint32_t kQuestionText = 0xffc8c8c8;
constexpr uint32_t kDimAnswer = 0xff505050;

using Renderer::sameRgb;

} // namespace

// Builds the small menu font from smallFont and the texture that frontendArt finds under the exe
// tables' font name, with widths scaled by the aspect. Either pointer may come back null, so every
// caller checks both before drawing.
BitmapFont Frontend::smallStyle() const {
    BitmapFont style;
    style.font = smallFont;
    style.image = frontendArt.find(ExeTables::instance().fontTexture);
    style.measureScale = aspect;
    return style;
}

// Clears any open quit question so that each new pause opens on the rows.
void Frontend::setLevels(std::vector<std::string> goals, std::shared_ptr<SaveFile> levelCheckpoint) {
    pauseGoals = std::move(goals);
    checkpoint = std::move(levelCheckpoint);
    inGame = true;
    quitQuestion = false;
    page = InGamePage; // the list cursor and the selected row stay as they were
}

// Row 0 is NO and row 1 is YES, and Up or Down flips between them (1 - row). Back and Accept both
// close the question, but only Accept on YES returns true. Example: the box opens on 0, Down makes
// it 1, Accept returns true.
bool Frontend::answerQuitQuestion(int32_t input) {
    switch (input) {
    case Up:
    case Down:
        questionRow = 1 - questionRow;
        return false;
    case Back:
        quitQuestion = false;
        return false;
    case Accept:
        quitQuestion = false;
        return questionRow == 1;
    default:
        return false;
    }
}

FrontendAction Frontend::handlePauseInput(int32_t input) {
    if (quitQuestion) {
        if (!answerQuitQuestion(input))
            return {};
        // Leaving the pause puts the cursor back on continue for the next pause; quitting returns
        // a kind 5 action, unlike the kind 4 of Back and continue.
        inGame = false;
        pauseRow = kContinueRow;
        return actionOfKind(5);
    }

    const bool canSave = checkpoint != nullptr;
    switch (input) {
    case Up:
        // Without a checkpoint the save row is skipped.
        pauseRow = !canSave && pauseRow == kQuitRow ? kSettingsRow : (pauseRow + 3) % 4;
        return {};
    case Down:
        // Down from settings jumps over save to quit; from continue (3 + 1) % 4 wraps to settings.
        pauseRow = !canSave && pauseRow == kSettingsRow ? kQuitRow : (pauseRow + 1) % 4;
        return {};
    case Back:
        inGame = false;
        pauseRow = kContinueRow;
        return actionOfKind(4);
    case Accept:
        break;
    default:
        return {};
    }
    // Only Accept reaches this switch; it acts on the row under the cursor.
    switch (pauseRow) {
    case kSettingsRow:
        enterPage(OptionsPage);
        return {};
    case kSaveRow:
        // The cursor can rest on the save row after setLevels drops the checkpoint, because
        // setLevels keeps it; Accept does nothing there.
        if (canSave)
            openSavePage(kInGameSaveMode);
        return {};
    case kQuitRow:
        quitQuestion = true;
        questionRow = 0; // the question opens on "NO"
        return {};
    case kContinueRow:
        inGame = false;
        return actionOfKind(4);
    default:
        return {};
    }
}

void Frontend::drawPause(std::vector<Renderer::UiQuad>& quads) const {
    // The goals go first so the question box lies on top of them.
    drawFrame(quads, InGamePage, "");
    drawPauseGoals(quads);
    if (quitQuestion) {
        drawQuestionBox(quads, text("UQUIT?"), text("NO"), text("YES"));
        return;
    }
    const BitmapFont style = pageArt(InGamePage);
    const bool canSave = checkpoint != nullptr;
    // Centres each label on x = 0.5 using its width at scale 0.7 and highlights it when it is the
    // cursor's row.
    auto row = [&](const std::string& key, float y, int32_t number) {
        const std::string rowText = text(key);
        drawRowText(quads, style, rowText, 0.5f - style.measure(rowText, 0.7f) / 2, y, 0.7f,
                    pauseRow == number);
    };
    row("SETINGS", 0.68f, kSettingsRow);
    if (canSave)
        row("SAVEGAM", 0.728f, kSaveRow);
    // Rows are 0.048 apart; without the save row, quit moves up into its slot (0.728) and continue
    // follows at 0.776, instead of 0.776 and 0.824.
    const float quitY = canSave ? 0.776f : 0.728f;
    row("QUIT", quitY, kQuitRow);
    row("CONTINU", quitY + 0.048f, kContinueRow);
}

// Shows up to six goals, each wrapped into lines, every line centred and drawn twice: a black
// shadow, then the text. Lines are 0.037 apart, with an extra 0.02035 after each goal that drew a
// line.
void Frontend::drawPauseGoals(std::vector<Renderer::UiQuad>& quads) const {
    const BitmapFont style = smallStyle();
    if (!style.font || !style.image)
        return;
    constexpr float kScale = 0.9f, kVerticalScale = 0.8f;
    const float a = aspect;
    // Parsing a plain "x" gives the colour that unmarked text gets; runs in that colour are drawn
    // light grey, and marked colours are kept.
    const std::vector<TextRun> plain = parseTextMarkup("x");
    const uint32_t plainColour = plain.empty() ? 0 : plain.front().colour;

    float y = 0.1f;
    const size_t shown = std::min<size_t>(pauseGoals.size(), 6);
    for (size_t goal = 0; goal < shown; ++goal) {
        bool drawn = false;
        for (const TextLine& line : wrapTextRuns(parseTextMarkup(pauseGoals[goal]), style, kScale, 0.9f, 2)) {
            float width = 0;
            for (const TextRun& run : line)
                width += style.measure(run.text, kScale);
            // A line with no width draws nothing and does not count, so an empty goal adds no gap.
            if (width <= 0)
                continue;
            // The shadow sits 0.003 (times the aspect) to the left of the text and 0.003 below it.
            float x = 0.5f - 0.003f * a - width / 2;
            for (const TextRun& run : line) {
                style.layout(quads, run.text, x, y + 0.003f, kScale * a, kVerticalScale, kBlack);
                x += style.measure(run.text, kScale);
            }
            x = 0.5f - width / 2;
            for (const TextRun& run : line) {
                const uint32_t colour = sameRgb(run.colour, plainColour) ? kLightGrey : run.colour;
                style.layout(quads, run.text, x, y, kScale * a, kVerticalScale, colour);
                x += style.measure(run.text, kScale);
            }
            y += 0.037f;
            drawn = true;
        }
        if (drawn)
            y += 0.02035f;
    }
}

void Frontend::drawQuestionBox(std::vector<Renderer::UiQuad>& quads, const std::string& question,
                               const std::string& first, const std::string& second) const {
    const BitmapFont style = smallStyle();
    if (!style.font || !style.image)
        return;
    // The box is as wide as the widest of the three strings and 3.5 lines high, centred on y =
    // 0.5, with a 0.02 margin that is scaled by the aspect horizontally. Example: with a line
    // height of 0.04, top is 0.43 and the box spans 0.41 to 0.59.
    const float l = lineHeight(style), a = aspect;
    const float wq = style.measure(question, 1), w1 = style.measure(first, 1), w2 = style.measure(second, 1);
    const float half = std::max({wq, w1, w2}) / 2;
    const float top = 0.5f - 1.75f * l;
    addQuad(quads, 0.5f - half - 0.02f * a, top - 0.02f, 0.5f + half + 0.02f * a, top + 3.5f * l + 0.02f,
            kBlack);
    drawText(quads, style, question, 0.5f - wq / 2, top, 1, kQuestionText);
    // The answer under questionRow is bright and the other one dim.
    drawText(quads, style, first, 0.5f - w1 / 2, top + 1.5f * l, 1,
             questionRow == 0 ? kLightGrey : kDimAnswer);
    drawText(quads, style, second, 0.5f - w2 / 2, top + 2.5f * l, 1,
             questionRow == 1 ? kLightGrey : kDimAnswer);
}

} // namespace Game
