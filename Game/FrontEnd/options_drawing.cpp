/*
 * Draws the options pages from the run-time options block and the cursor that options_pages.cpp
 * keeps, and provides the row text and slider that other pages reuse. drawOptions draws the frame
 * and title, hands the remapping page to drawRemapPage, and lays out every other page by its
 * number. Each row index passed here must match the row that handleOptionsInput edits for that
 * page.
 */
#include "Game/FrontEnd/frontend.h"

#include "Game/FrontEnd/menu_quads.h"

#include <algorithm>

// The options pages' drawing, and the row text and value slider that the other menu pages share.
namespace Game {

namespace {

using MenuQuads::addQuad;
using MenuQuads::drawText;
using MenuQuads::kBlack;
using MenuQuads::kLightGrey;
using MenuQuads::kSelectionBar;
using MenuQuads::lineHeight;

constexpr uint32_t kPatternFrame = 0xff505050;

// Maps a page number to the game-text key of its title. Any page without a case gets an empty key.
const char* titleKey(int32_t kind) {
    switch (kind) {
    case 2:
        return "SETT";
    case 14:
        return "DIFF";
    case 15:
        return "CONTMOD";
    case 16:
        return "REMAPC";
    case 17:
        return "LANGUA";
    case 18:
        return "AUDSET";
    case 19:
        return "VIDSET";
    case 20:
        return "BRIGHTN";
    case 21:
        return "DEFAULT";
    default:
        return "";
    }
}

// The label of an options-page row by the page kind it opens.
const char* groupLabel(int32_t kind) {
    switch (kind) {
    case 14:
        return "DIFF";
    case 15:
        return "CONTR";
    case 17:
        return "LANGUA";
    case 18:
        return "AUDIO";
    case 19:
        return "VIDEO";
    case 20:
        return "BRIGHTN";
    case 21:
        return "DEFSET";
    default:
        return "";
    }
}

// The grey level of the brightness pattern's dark square; the light one is 120 brighter.
int32_t patternGrey(int32_t brightness) {
    // Single precision as the base game computes it; the clamp keeps any stored word in range.
    const float v = static_cast<float>(brightness) / 20.0f * 255.0f / 10.0f + 0.5f;
    // The clamp comes before the cast, so converting a huge float to int never overflows. Adding
    // 0.5 and then truncating rounds positive values to the nearest whole number.
    return static_cast<int32_t>(std::clamp(v, -1000.0f, 1000.0f));
}

uint32_t greyColour(int32_t level) {
    // Adds the level to each of the three low bytes of opaque black, so level 26 gives 0xff1a1a1a.
    // The clamp keeps a sum such as grey + 120 from carrying into the top byte.
    return kBlack + static_cast<uint32_t>(std::clamp(level, 0, 255)) * 0x010101u;
}

} // namespace

void Frontend::drawRowText(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style,
                           const std::string& rowText, float x, float y, float scale, bool selected) const {
    // A selected row gets a bar that is its measured width plus 0.01 on each side, and its text is
    // drawn black on top of that bar.
    if (selected) {
        const float w = style.measure(rowText, scale);
        const float h = lineHeight(style) * scale;
        addQuad(quads, x - 0.01f, y - 0.0005f, x + w + 0.01f, y + h + 0.005f, kSelectionBar);
    }
    drawText(quads, style, rowText, x, y, scale, selected ? kBlack : kLightGrey);
}

// A value v on a slider with n steps fills 0.3*v/(n-1) of the 0.3-wide track. With 16 steps, 15
// fills the whole track and 8 fills 0.16. With fewer than 2 steps no fill is drawn, which avoids
// dividing by zero.
void Frontend::drawSlider(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style, float x, float y,
                          int32_t steps, int32_t value) const {
    const float a = aspect;
    const float end = x + 0.3f;
    // Margins are multiplied by aspect, so the border looks equally thick on any screen shape.
    // Tick marks above the track repeat every 0.03 while they are short of its end.
    addQuad(quads, x - 0.0072f * a, y - 0.0072f, end + 0.0072f * a, y + 0.0272f, kSelectionBar);
    for (float t = x; t < end; t += 0.03f)
        addQuad(quads, t - 0.002f * a, y - 0.0112f, t + 0.002f * a, y - 0.0072f, kSelectionBar);
    addQuad(quads, x, y, end, y + 0.02f, kBlack);
    // A stored value out of range is drawn as it stands; the first left or right clamps it.
    if (steps >= 2)
        addQuad(quads, x, y, x + 0.3f / static_cast<float>(steps - 1) * static_cast<float>(value), y + 0.02f,
                kSelectionBar);
    // The minus and plus sit above the two outer edges of the border. The plus is right-aligned by
    // subtracting its own measured width.
    drawText(quads, style, "-", x - 0.0072f * a, y - 0.06f, 0.7f, kLightGrey);
    drawText(quads, style, "+", end + 0.0072f * a - style.measure("+", 0.7f), y - 0.06f, 0.7f, kLightGrey);
}

void Frontend::drawBrightnessPattern(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style,
                                     int32_t brightness) const {
    const float a = aspect;
    const float left = 0.58f - 0.0025f * a, right = 0.58f + 0.15f * a + 0.0025f * a;
    // A grey frame covered by two black bars, so that only its four corners show.
    addQuad(quads, left, 0.2945f, right, 0.4495f, kPatternFrame);
    addQuad(quads, left, 0.3095f, right, 0.4345f, kBlack);
    // This bar is inset 0.015*aspect on each side and spans the frame's full height. Together with
    // the first bar, it leaves corner pieces 0.015*aspect wide and 0.015 tall.
    addQuad(quads, left + 0.015f * a, 0.2945f, right - 0.015f * a, 0.4495f, kBlack);
    const int32_t grey = patternGrey(brightness);
    addQuad(quads, 0.58f, 0.297f, 0.58f + 0.15f * a, 0.447f, greyColour(grey));
    addQuad(quads, 0.774f, 0.297f, 0.774f + 0.15f * a, 0.447f, greyColour(grey + 120));

    for (int i = 0; i < 4; ++i) {
        const std::string line = text("BRSET" + std::to_string(i + 1));
        if (line != "^") // the base game's mark of a line left empty
            drawText(quads, style, line, 0.1f, 0.23f + 0.06f * static_cast<float>(i), 0.7f, kLightGrey);
    }
    for (int i = 0; i < 5; ++i)
        drawText(quads, style, text("BRINFO" + std::to_string(i + 1)), 0.1f,
                 0.56f + 0.06f * static_cast<float>(i), 0.7f, kLightGrey);
}

void Frontend::drawOptions(std::vector<Renderer::UiQuad>& quads) const {
    const std::string back = text("IBACK"), cancel = text("ICANCEL"), ok = text("IOK");
    // The frame and title are drawn for every page, the remapping page included, before that page
    // is handed over.
    drawFrame(quads, page, text(titleKey(page)));
    if (page == ControlsPage) {
        drawRemapPage(quads);
        return;
    }
    const BitmapFont style = pageArt(page);
    const int32_t row = cursor.selected;
    // Looks the key up and highlights it when the cursor row equals the index. The index must
    // therefore follow the row order in editedWord and rowCountOf.
    auto rowText = [&](const std::string& key, float x, float y, int32_t index) {
        drawRowText(quads, style, text(key), x, y, 0.7f, row == index);
    };
    // A word shown as two or more choices: the choice that holds the stored value is marked.
    auto choice = [&](const std::string& words, float x, float y, bool current) {
        drawRowText(quads, style, words, x, y, 0.7f, current);
    };
    auto centredX = [&](const std::string& words, float scale) {
        return 0.5f - style.measure(words, scale) / 2;
    };
    using namespace OptionWord;

    switch (page) {
    case 2: {
        // Row i is the i-th entry of optionsRows. That list is shorter in game, so the page kind
        // is read from it at draw time.
        const std::vector<int32_t> rows = optionsRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            const float lower = rows[i] == 21 ? 0.06f : 0.0f; // the reset row stands apart
            rowText(groupLabel(rows[i]), 0.15f, 0.2f + 0.06f * static_cast<float>(i) + lower,
                    static_cast<int32_t>(i));
        }
        drawPromptBar(quads, "", back, "", "");
        return;
    }
    case 14: {
        const std::string easy = text("EASY"), normal = text("NORMAL");
        drawRowText(quads, style, easy, centredX(easy, 0.7f), 0.44f, 0.7f, row == 0);
        drawRowText(quads, style, normal, centredX(normal, 0.7f), 0.5f, 0.7f, row == 1);
        // Any stored difficulty other than 1 is shown as easy. The prompt below follows the
        // highlighted row, not this stored value.
        const std::string stored = optionWord(Difficulty) == 1 ? normal : easy;
        drawText(quads, style, stored, centredX(stored, 1.05f), 0.15f + 0.7f * lineHeight(style), 1.05f,
                 kLightGrey);
        drawPromptBar(quads, text(row == 0 ? "EASYI" : "NORMALI"), back, "", "");
        return;
    }
    case 15:
        rowText("INVERTY", 0.15f, 0.2f, 0);
        choice("OFF", 0.51f, 0.2f, optionWord(InvertLook) == 0);
        choice("ON", 0.6f, 0.2f, optionWord(InvertLook) == 1);
        rowText("MOUSENX", 0.15f, 0.32f, 1);
        // There are 20 slider steps for editedWord's maximum of 19. Audio uses 16 steps for 15,
        // detail uses 4 for 3, and brightness uses 21 for 20.
        drawSlider(quads, style, 0.51f, 0.345f, 20, optionWord(MouseSensitivityX));
        rowText("MOUSENY", 0.15f, 0.44f, 2);
        drawSlider(quads, style, 0.51f, 0.465f, 20, optionWord(MouseSensitivityY));
        rowText("REMAPC", 0.15f, 0.56f, 3);
        drawPromptBar(quads, "", back, "", "");
        return;
    case 17: {
        // This order must match kLanguageOfRow, which turns the accepted row into the stored
        // language word.
        constexpr const char* keys[] = {"ENG", "FRA", "ITA", "GER", "ESP"};
        for (int32_t i = 0; i < 5; ++i)
            rowText(keys[i], 0.15f, 0.2f + 0.06f * static_cast<float>(i), i);
        drawPromptBar(quads, "", back, "", "");
        return;
    }
    case 18:
        rowText("MUSVOL", 0.07f, 0.22f, 0);
        drawSlider(quads, style, 0.53f, 0.245f, 16, optionWord(MusicVolume));
        rowText("SFXVOL", 0.07f, 0.34f, 1);
        drawSlider(quads, style, 0.53f, 0.365f, 16, optionWord(EffectVolume));
        rowText("SUBTIT", 0.07f, 0.46f, 2);
        choice("OFF", 0.53f, 0.46f, optionWord(Subtitles) == 0);
        choice("ON", 0.62f, 0.46f, optionWord(Subtitles) == 1);
        drawPromptBar(quads, "", cancel, ok, "");
        return;
    case 19: {
        const int toggles[] = {ScreenNoise, CameraEffects};
        const char* keys[] = {"NOISEFX", "CAMFX"};
        for (int32_t i = 0; i < 2; ++i) {
            const float y = 0.2f + 0.06f * static_cast<float>(i);
            rowText(keys[i], 0.15f, y, i);
            choice("OFF", 0.45f, y, optionWord(toggles[i]) == 0);
            choice("ON", 0.54f, y, optionWord(toggles[i]) == 1);
        }
        rowText("RATIO", 0.15f, 0.32f, 2);
        choice("4:3", 0.45f, 0.32f, optionWord(Widescreen) == 0);
        choice(text("WIDESC"), 0.54f, 0.32f, optionWord(Widescreen) == 1);
        rowText("DETGAME", 0.15f, 0.44f, 3);
        drawSlider(quads, style, 0.45f, 0.465f, 4, optionWord(GameDetail));
        rowText("DETSHAD", 0.15f, 0.56f, 4);
        drawSlider(quads, style, 0.45f, 0.585f, 4, optionWord(ShadowDetail));
        drawPromptBar(quads, "", cancel, ok, "");
        return;
    }
    case 20:
        // The brightness page has a single row, so its label is always highlighted.
        drawRowText(quads, style, text("BRIGHTN"), 0.1f, 0.11f, 0.7f, true);
        drawSlider(quads, style, 0.58f, 0.22f, 21, optionWord(Brightness));
        drawBrightnessPattern(quads, style, optionWord(Brightness));
        drawPromptBar(quads, "", cancel, ok, "");
        return;
    case 21: {
        const std::string question = text("DEFQUE");
        const float width = style.measure(question, 0.7f);
        // A question too wide for the page is drawn smaller, exactly 0.9 wide.
        const float scale = width > 0.9f ? 0.7f * 0.9f / width : 0.7f;
        drawText(quads, style, question, centredX(question, scale), 0.45f, scale, kLightGrey);
        const std::string no = text("QUESNO"), yes = text("QUESYES");
        // No is cursor row 0 and yes is row 1, 0.2 either side of the centre. handleOptionsInput
        // resets the options only on row 1.
        drawRowText(quads, style, no, centredX(no, 1.75f) - 0.2f, 0.63f, 1.75f, row == 0);
        drawRowText(quads, style, yes, centredX(yes, 1.75f) + 0.2f, 0.63f, 1.75f, row == 1);
        return;
    }
    default:
        return;
    }
}

} // namespace Game
