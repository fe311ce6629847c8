/*
 * Draws what every menu page shares, and the main and quit pages, which are built only from those
 * parts. drawFrame stacks black, the page's background with one offset copy per jitter pair, the
 * frame image, and then a top bar with a running time code and the title. drawPromptBar adds the
 * bottom band with up to four prompts. drawList draws the part of a list that a MenuCursor shows.
 * artSet and pageArt pick the image set and font image for a page number.
 */
#include "Game/FrontEnd/frontend.h"

#include "Game/FrontEnd/menu_quads.h"
#include "Game/Tables/exe_tables.h"

#include <algorithm>
#include <cstdio>

// The drawing that every menu page shares: the viewfinder frame with its time code and title, the
// prompt band at the bottom and the text lists; and the two pages made of nothing else, the main page
// and the quit question.
namespace Game {

namespace {

using MenuQuads::addQuad;
using MenuQuads::drawText;
using MenuQuads::kBlack;
using MenuQuads::kLightGrey;
using MenuQuads::kSelectionBar;
using MenuQuads::kWhite;
using MenuQuads::lineHeight;

constexpr uint32_t kGhost = 0x08ffffff;
constexpr uint32_t kPromptText = 0xffc8c8c8;
constexpr uint32_t kDimMark = 0xff505050;
constexpr uint32_t kPromptBand = 0x96414141;
constexpr int32_t kSpanish = 4;

// A field of the time code: "%02d", kept to seven characters.
std::string timeField(long long value) {
    // 24 bytes hold any long long with its sign. The result is then cut to seven characters.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", value);
    return std::string(buffer).substr(0, 7);
}

} // namespace

const PageSet* Frontend::artSet(int32_t kind) const {
    switch (kind) {
    case 1:
        return sceneSet.get();
    case 2:
    case 6:
    case 7:
        return settingsSet.get();
    case 9:
    case 10:
        return bonusSet.get();
    case 11:
        return ingameSet.get();
    default:
        // Pages above 13 without a case, the options group pages, use the settings set; all others
        // use the main set.
        return kind > 13 ? settingsSet.get() : mainSet.get();
    }
}

BitmapFont Frontend::pageArt(int32_t kind) const {
    BitmapFont style;
    style.font = menuFont;
    const PageSet* set = artSet(kind);
    style.image = set ? set->lcd : nullptr;
    // A set without an lcd image falls back to the main set's image, if there is one.
    if (!style.image && mainSet)
        style.image = mainSet->lcd;
    style.measureScale = aspect;
    return style;
}

BitmapFont Frontend::mainStyle() const {
    BitmapFont style;
    style.font = menuFont;
    style.image = mainSet ? mainSet->lcd : nullptr;
    style.measureScale = aspect;
    return style;
}

void Frontend::drawFrame(std::vector<Renderer::UiQuad>& quads, int32_t kind, const std::string& title) const {
    const PageSet* set = artSet(kind);
    addQuad(quads, 0, 0, 1, 1, kBlack);
    if (set && set->background) {
        addQuad(quads, 0, 0, 1, 1, kWhite, set->background);
        // Each jitter pair adds one more copy of the background, shifted by that pair and drawn in
        // the ghost colour over the sharp copy.
        for (const auto& [jx, jy] : jitter)
            addQuad(quads, jx, jy, 1 + jx, 1 + jy, kGhost, set->background);
    }
    if (set && set->frame)
        addQuad(quads, 0, 0, 1, 1, kWhite, set->frame, 1);
    // A page without a title keeps only the background and the frame.
    if (title.empty())
        return;

    const BitmapFont style = pageArt(kind);
    const float h = 0.7f * lineHeight(style);
    addQuad(quads, 0.36f, 0.0355f, 0.64f, h + 0.041f, kBlack);

    // The time code counts 30 frames a second; a clock beyond any real session stops growing.
    const double frames30 = std::clamp(30.0 * static_cast<double>(pageClock), 0.0, 9.0e15);
    const auto t = static_cast<long long>(frames30);
    // Example: a pageClock of 3725.5 gives 111765 frames, which is 1 hour, 2 minutes, 5 seconds
    // and frame 15, drawn as 01:02:05:15.
    const long long fields[4] = {t / (30 * 3600), t / (30 * 60) % 60, t / 30 % 60, t % 30};
    for (int i = 0; i < 4; ++i)
        drawText(quads, style, timeField(fields[i]), 0.38f + 0.046f * static_cast<float>(i), 0.036f, 0.7f,
                 kLightGrey);
    for (int i = 0; i < 3; ++i)
        drawText(quads, style, ":", 0.414f + 0.046f * static_cast<float>(i), 0.036f, 0.7f, kLightGrey);
    drawText(quads, style, text("CAM1"), 0.563f, 0.036f, 0.7f, kLightGrey);

    const float w = style.measure(title, 0.7f);
    const float halfBar = (w + 0.05f * aspect) / 2;
    // A title wider than 0.28 gets a bar as wide as the title plus 0.05*aspect. Shorter titles use
    // the same 0.36 to 0.64 span as the time code bar.
    if (w > 0.28f)
        addQuad(quads, 0.5f - halfBar, h + 0.0355f, 0.5f + halfBar, 2 * h + 0.041f, kBlack);
    else
        addQuad(quads, 0.36f, h + 0.0355f, 0.64f, 2 * h + 0.041f, kBlack);
    drawText(quads, style, title, 0.5f - w / 2, h + 0.036f, 0.7f, kLightGrey);
}

void Frontend::drawPromptBar(std::vector<Renderer::UiQuad>& quads, const std::string& centre,
                             const std::string& back, const std::string& accept,
                             const std::string& left) const {
    addQuad(quads, 0, 0.848f, 1, 1, kPromptBand);
    BitmapFont style;
    style.font = smallFont;
    style.image = frontendArt.find(ExeTables::instance().fontTexture);
    style.measureScale = aspect;
    constexpr float kScale = 0.8f;
    if (!centre.empty()) {
        // In Spanish the centre prompt moves down to the lower line, the line accept uses.
        const bool spanish = options && (*options)[OptionWord::Language] == kSpanish;
        drawText(quads, style, centre, 0.5f - style.measure(centre, kScale) / 2, spanish ? 0.91f : 0.86f,
                 kScale, kPromptText);
    }
    if (!left.empty())
        drawText(quads, style, left, 0.074f, 0.86f, kScale, kPromptText);
    // Back and accept are both right-aligned at 0.926, back on the upper line and accept on the
    // lower.
    if (!back.empty())
        drawText(quads, style, back, 0.926f - style.measure(back, kScale), 0.86f, kScale, kPromptText);
    if (!accept.empty())
        drawText(quads, style, accept, 0.926f - style.measure(accept, kScale), 0.91f, kScale, kPromptText);
}

void Frontend::drawList(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style,
                        const std::vector<std::string>& rows, const MenuCursor& list, float x, float y,
                        float scale) const {
    const float rowHeight = lineHeight(style) * scale;
    const int64_t count = static_cast<int64_t>(rows.size());
    // A negative first row is drawn from row 0, and the end is capped at the row count, so only
    // existing rows are read.
    const int64_t first = std::max<int64_t>(list.first, 0);
    const int64_t end = std::min<int64_t>(count, first + list.visible);
    for (int64_t i = first; i < end; ++i) {
        const std::string& row = rows[static_cast<size_t>(i)];
        if (i == list.selected) {
            const float w = style.measure(row, scale);
            addQuad(quads, x - 0.01f, y - 0.004f, x + w + 0.01f, y + rowHeight + 0.002f, kSelectionBar);
            drawText(quads, style, row, x, y, scale, kBlack);
        } else {
            drawText(quads, style, row, x, y, scale, kLightGrey);
        }
        // Rows are 0.06 apart at scale 0.7, in proportion at other scales.
        y += scale * 0.06f / 0.7f;
    }
    // The base game puts the mark at the same height whatever the list's own position.
    if (list.first > 0)
        drawText(quads, style, "^", x - 0.04f, 0.4f, scale, kDimMark);
}

void Frontend::drawMainPage(std::vector<Renderer::UiQuad>& quads) const {
    drawFrame(quads, MainPage, text("MAINM"));
    if (logo)
        addQuad(quads, 0.1f, 0.38f, 0.475f, 0.505f, kLightGrey, logo);
    // mainStyle always uses the main set's image, whatever artSet returns for this page.
    drawList(quads, mainStyle(), listItems(MainPage), cursor, 0.58f, 0.4f, 0.7f);
    drawPromptBar(quads, "", "", "", "");
}

void Frontend::drawQuitPage(std::vector<Renderer::UiQuad>& quads) const {
    drawFrame(quads, QuitPage, text("QUIT"));
    const BitmapFont style = mainStyle();
    drawText(quads, style, text("QUITQUE"), 0.08f, 0.32f, 0.45f, kLightGrey);
    drawList(quads, style, listItems(QuitPage), cursor, 0.58f, 0.4f, 0.7f);
    drawPromptBar(quads, "", text("IBACK"), "", "");
}

} // namespace Game
