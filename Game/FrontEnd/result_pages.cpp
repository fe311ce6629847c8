/*
 * Switches the front end onto the two end-of-level pages and runs their input and drawing. Both
 * show methods zero resultClock and close the quit question. handleResultInput then ignores input
 * until resultClock reaches one second, and the draw methods show the prompt bar only after the
 * same wait, so the prompts drawn match the keys accepted. Accepting on the complete page of a
 * story scene hands over to the save page in after-level mode.
 */
#include "Game/FrontEnd/frontend.h"

#include "Game/FrontEnd/menu_quads.h"

#include <algorithm>
#include <cstdio>

// The two pages that end a level: level failed (page 13), drawn over the level that keeps running, and
// level complete (page 12) with the level's statistics and grade on black. Both wait one second, then
// go on (retry, or continue through the save page) or ask whether to quit to the main page.
namespace Game {

namespace {

using MenuQuads::addQuad;
using MenuQuads::kBlack;

constexpr int32_t kCompletePage = 12;
constexpr int32_t kFailedPage = 13;
// Save-page mode for saving after a level; leaveSavePage's case 1 then goes to the game-complete
// page after the last story scene.
constexpr int32_t kAfterLevelSaveMode = 1;
constexpr float kWaitSeconds = 1.0f;
constexpr uint32_t kFailedTitle = 0xc8a8a8a8;
constexpr uint32_t kCompleteTitle = 0xc8a8c8a8;
constexpr uint32_t kRowText = 0xc8a8a8a8;
constexpr float kLabelX = 0.19f;
constexpr float kValueEnd = 0.8f;

// The marks of a row: `earned` filled ones, then unfilled ones up to `count`.
std::string marks(int32_t count, int32_t earned) {
    std::string row;
    for (int32_t k = 0; k < count; ++k)
        row += k < earned ? earnedGlyph : missedGlyph;
    return row;
}

} // namespace

std::string Frontend::expandResultPrompts(std::string prompt) {
    return replaceMarkers(std::move(prompt), {{"~cross~", "Enter"}, {"~triangle~", "Esc"}});
}

std::string Frontend::playTimeText(int32_t milliseconds) {
    // Ten hours or more shows as 9:59:59. Example: 3,725,000 ms gives h 1, m 62 % 60 = 2 and s
    // 3725 % 60 = 5, so "1:02:05". Under an hour the hours are dropped, so 125,000 ms shows as
    // "2:05".
    int32_t h = 9, m = 59, s = 59;
    if (milliseconds < 36'000'000) {
        h = milliseconds / 3'600'000;
        m = milliseconds / 60'000 % 60;
        s = milliseconds / 1000 % 60;
    }
    char buffer[32];
    if (h == 0)
        std::snprintf(buffer, sizeof buffer, "%d:%02d", m, s);
    else
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", h, m, s);
    return buffer;
}

void Frontend::showLevelFailed() {
    quitQuestion = false;
    resultClock = 0;
    page = kFailedPage;
}

void Frontend::showLevelComplete(const SceneResult& result) {
    // Kept so that later input and drawing read its scene, counters and grade; the failed page
    // keeps whatever result was stored before.
    levelResult = result;
    quitQuestion = false;
    resultClock = 0;
    page = kCompletePage;
}

FrontendAction Frontend::handleResultInput(int32_t input) {
    // While the question is open it takes every input: when answerQuitQuestion returns true the
    // result is action kind 5, and otherwise the page stays.
    if (quitQuestion)
        return answerQuitQuestion(input) ? actionOfKind(5) : FrontendAction{};
    if (resultClock < kWaitSeconds)
        return {};
    // Only scenes 0 to LastStoryScene are saved after completion; any other scene, or having no
    // save slots, goes on at once with action kind 6.
    const bool storyScene = levelResult.scene >= 0 && levelResult.scene <= LastStoryScene;
    if (input == Accept) {
        if (page == kFailedPage)
            return actionOfKind(7);
        if (!saveSlots || !storyScene)
            return actionOfKind(6);
        // No action yet: the save page takes over, and leaving it produces the next step.
        openSavePage(kAfterLevelSaveMode);
        return {};
    }
    // After the last story scene the game goes on only forwards.
    if (input == Back && (page == kFailedPage || levelResult.scene != LastStoryScene)) {
        quitQuestion = true;
        questionRow = 0;
    }
    return {};
}

void Frontend::drawLevelFailed(std::vector<Renderer::UiQuad>& quads) const {
    const BitmapFont style = smallStyle();
    if (page != kFailedPage || !style.font || !style.image)
        return;
    const std::string title = text("LEVEL_F");
    // Centred: the title is measured at scale 1.7 and starts half its width left of the middle.
    style.layout(quads, title, 0.5f - style.measure(title, 1.7f) / 2, 0.41f, aspect * 1.7f, 1.2f,
                 kFailedTitle);
    if (resultClock >= kWaitSeconds)
        drawPromptBar(quads, "", expandResultPrompts(text("QUITT")), expandResultPrompts(text("CONTC")), "");
    if (quitQuestion)
        drawQuestionBox(quads, text("UQUIT?"), text("NO"), text("YES"));
}

void Frontend::drawLevelComplete(std::vector<Renderer::UiQuad>& quads) const {
    // Covers the whole screen before the font check, so the page is black even when no text can be
    // drawn.
    addQuad(quads, 0, 0, 1, 1, kBlack);
    const BitmapFont style = smallStyle();
    if (!style.font || !style.image)
        return;
    const SceneResult& r = levelResult;
    const float a = aspect;
    const std::string title = text("LEVEL_C");
    style.layout(quads, title, 0.5f - style.measure(title, 1.5f) / 2, 0.15f, a * 1.5f, 0.9f, kCompleteTitle);

    if (r.scene <= LastStoryScene) {
        auto label = [&](const std::string& key, float y, float scaleY) {
            style.layout(quads, text(key), kLabelX, y, a, scaleY, kRowText);
        };
        auto value = [&](const std::string& shown, float y, float scaleY) {
            // Right-aligned: each value ends at kValueEnd and starts its measured width, at scale
            // 1, to the left of it.
            style.layout(quads, shown, kValueEnd - style.measure(shown, 1), y, a, scaleY, kRowText);
        };
        const int32_t time = r.counters[0], kills = r.counters[1], executions = r.counters[2];
        label("TIME", 0.28f, 0.9f);
        value(playTimeText(time), 0.28f, 0.9f);
        label("TIMBON", 0.34f, 0.9f);
        value(marks(1, r.inTime ? 1 : 0), 0.34f, 0.9f);
        label("HUN_KIL", 0.44f, 0.9f);
        value(std::to_string(std::max(kills, 0)), 0.44f, 0.9f);
        label("HUN_EXE", 0.5f, 0.9f);
        value(std::to_string(std::max(executions, 0)), 0.5f, 0.9f);

        // The stealth row names the difficulty in brackets after its label.
        const std::string stealthLabel = text("STL_PTS");
        label("STL_PTS", 0.56f, 0.9f);
        const float b = style.measure("[", 1);
        // The bracketed difficulty starts 0.02 after the label's end. The word starts 1.5 bracket
        // widths after the opening bracket, and the closing bracket sits 0.3 bracket widths after
        // the word.
        const float x1 = kLabelX + style.measure(stealthLabel, 1) + 0.02f;
        const std::string word = text(r.difficulty ? "PENN" : "PENE");
        style.layout(quads, "[", x1, 0.56f, a, 0.9f, kRowText);
        style.layout(quads, word, x1 + 1.5f * b, 0.56f, a, 0.9f, kRowText);
        style.layout(quads, "]", x1 + 1.8f * b + style.measure(word, 1), 0.56f, a, 0.9f, kRowText);
        // The grade holds one point for the time: the stealth marks are the rest.
        const int32_t stealthGrade = r.grade - (r.inTime ? 1 : 0);
        // Example: grade 4 with the time bonus leaves 3 stealth marks, out of 4 when r.difficulty
        // is set and out of 3 otherwise.
        value(marks(r.difficulty ? 4 : 3, stealthGrade), 0.56f, 1.1f);

        label("FINAL", 0.68f, 1.0f);
        value(marks(5, r.grade), 0.68f, 1.1f);
    }

    if (resultClock >= kWaitSeconds) {
        // The back prompt is left out after the last story scene, matching the input that refuses
        // the quit question there.
        const std::string back = r.scene == LastStoryScene ? "" : expandResultPrompts(text("QUITT"));
        drawPromptBar(quads, "", back, expandResultPrompts(text("CONTC")), "");
    }
    if (quitQuestion)
        drawQuestionBox(quads, text("UQUIT?"), text("NO"), text("YES"));
}

} // namespace Game
