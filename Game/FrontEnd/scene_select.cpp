/*
 * Runs the scene-select grid: input moves a cursor over two rows and two columns of scene pictures
 * plus a tab row, and Accept turns the cursor into the scene index 4 × page + 2 × row + column.
 * Input and drawing both ask progress which pages and scenes are open. Without progress, every
 * page from 0 to 5 counts as open and every story scene as playable. keepScenePageOpen runs first
 * so that input never acts on a closed page.
 */
#include "Game/FrontEnd/frontend.h"

#include "Game/FrontEnd/menu_quads.h"
#include "Game/FrontEnd/picture_tabs.h"

#include <algorithm>

// The scene-select page (page 1): the scenes four at a time on a two-by-two grid, five story pages and
// the bonus page chosen on a row of tabs. Which scenes and pages are open, the scene progress decides.
namespace Game {

namespace {

using MenuQuads::addQuad;
using MenuQuads::kBlack;
using MenuQuads::kLightGrey;
using MenuQuads::kSelectionBar;
using MenuQuads::lineHeight;

using PictureTabs::kPicture;
using PictureTabs::kSelectedPicture;
using PictureTabs::kTabRow;
using PictureTabs::kTabRowStart;
using PictureTabs::kTabStep;

constexpr int32_t kBonusPage = 5;
constexpr uint32_t kGradeMarks = 0x64ffffff;

} // namespace

void Frontend::keepScenePageOpen() {
    // Without progress, any page from 0 to 5 is accepted.
    const bool open =
        scenePage >= 0 && scenePage <= kBonusPage && (!progress || progress->pageOpen(scenePage));
    if (!open)
        scenePage = 0; // the first page is always open
}

FrontendAction Frontend::handleSceneSelectInput(int32_t input) {
    keepScenePageOpen();
    const bool bonusOpen = progress && progress->pageOpen(kBonusPage);
    const int32_t sceneLimit = bonusOpen ? SceneCount : StorySceneCount;
    // Page count for the tab walk: all six without progress or with the bonus page open, otherwise
    // the first page plus each open story page.
    int32_t pageCount = 6;
    if (progress && !bonusOpen) {
        pageCount = 1;
        for (int32_t p = 1; p <= 4; ++p)
            pageCount += progress->pageOpen(p) ? 1 : 0;
    }

    switch (input) {
    case Up:
        // Up from the top row wraps to the tab row, and Down from the tab row wraps back to row 0.
        sceneRow = sceneRow == 0 ? kTabRow : sceneRow - 1;
        return {};
    case Down:
        sceneRow = sceneRow == kTabRow ? 0 : sceneRow + 1;
        return {};
    case Left:
    case Right:
        if (sceneRow != kTabRow) {
            sceneColumn = sceneColumn == 0 ? 1 : 0;
            return {};
        }
        if (pageCount < 2)
            return {};
        // Closed story pages are skipped; the first page is always open, so the walk ends.
        do {
            // Adding pageCount before the modulo keeps Left from page 0 non-negative, so it wraps
            // to pageCount - 1.
            scenePage = (scenePage + (input == Left ? -1 : 1) + pageCount) % pageCount;
        } while (scenePage >= 1 && scenePage <= 4 && progress && !progress->pageOpen(scenePage));
        sceneColumn = 0;
        return {};
    case Back:
        showPage(MainPage);
        return {};
    case Accept:
        break;
    default:
        return {};
    }

    if (sceneRow == kTabRow)
        return {};
    // Example: page 2, row 1, column 0 gives scene 10, and the action then carries 11 because
    // actions number scenes from one.
    const int32_t scene = 4 * scenePage + 2 * sceneRow + sceneColumn;
    const bool open = progress ? progress->sceneOpen(scene) : scene < StorySceneCount;
    if (scene >= sceneLimit || !open)
        return {};
    if (progress && progress->currentScene == -1) {
        // Nothing was started or loaded yet: the new game's pages come first.
        beginNewGame(1);
        return {};
    }
    return {1, scene + 1, false, {}};
}

void Frontend::drawSceneSelect(std::vector<Renderer::UiQuad>& quads) const {
    drawFrame(quads, 1, text("SCESEL"));
    const BitmapFont style = pageArt(1);
    // Picture width scales with aspect; the left column starts at 0.2 and the right column ends at
    // 0.8.
    const float w = 0.2f * aspect;
    const float h = lineHeight(style) * 0.7f;
    const bool bonusOpen = progress && progress->pageOpen(kBonusPage);
    const int32_t sceneLimit = bonusOpen ? SceneCount : StorySceneCount;

    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            const int32_t i = 4 * scenePage + 2 * r + c;
            if (i >= sceneLimit)
                continue;
            const float x = c == 0 ? 0.2f : 0.8f - w;
            const float y0 = r == 0 ? 0.14f : 0.44f, y1 = r == 0 ? 0.34f : 0.64f;
            const bool selected = sceneRow == r && sceneColumn == c;
            const bool open = progress ? progress->sceneOpen(i) : i < StorySceneCount;

            // A closed scene, or one without a thumbnail, shows closedPicture; if that is null
            // too, no picture is drawn.
            const Renderer::RgbaImage* picture = closedPicture;
            if (open && static_cast<size_t>(i) < sceneThumbnails.size() &&
                sceneThumbnails[static_cast<size_t>(i)])
                picture = sceneThumbnails[static_cast<size_t>(i)];
            if (picture)
                addQuad(quads, x, y0, x + w, y1, selected ? kSelectedPicture : kPicture, picture);

            // Only completed story scenes get the five grade marks, of which the first grade are
            // filled.
            if (progress && i < StorySceneCount && static_cast<size_t>(i) < progress->slots.size() &&
                progress->slots[static_cast<size_t>(i)].completed) {
                const int32_t grade = progress->slots[static_cast<size_t>(i)].grade;
                std::string marks;
                for (int32_t k = 0; k < 5; ++k)
                    marks += grade > k ? earnedGlyph : missedGlyph;
                style.layout(quads, marks, x + 0.05f * w, r == 0 ? 0.29f : 0.59f, aspect * 0.66f, 0.66f,
                             kGradeMarks);
            }

            std::string title = text("LVL_CLO"), second;
            if (open) {
                const std::string number = std::to_string(i + 1);
                title = text("LVL_" + number);
                second = text("LVL_" + number + "A");
                if (second == "-")
                    second.clear();
            }
            // The panel under the picture is as wide as the longer title line plus 0.01 on each
            // side, centred on the picture, and one or two lines high.
            const float width = std::max(style.measure(title, 0.7f), style.measure(second, 0.7f));
            const float tx = x + w / 2 - width / 2;
            const float panel = second.empty() ? h : 2 * h + 0.005f;
            addQuad(quads, tx - 0.01f, y1, tx + width + 0.01f, y1 + panel + 0.005f,
                    selected ? kSelectionBar : kBlack);
            const uint32_t colour = selected ? kBlack : kLightGrey;
            MenuQuads::drawText(quads, style, title, tx, y1 + 0.0005f, 0.7f, colour);
            if (!second.empty())
                MenuQuads::drawText(quads, style, second, tx, y1 + 0.0005f + h + 0.005f, 0.7f, colour);
        }

    int32_t openStoryPages = 4;
    if (progress) {
        openStoryPages = 0;
        for (int32_t p = 1; p <= 4; ++p)
            openStoryPages += progress->pageOpen(p) ? 1 : 0;
    }
    // The tab row's start comes from the number of open story pages. When the bonus tab shows, the
    // start moves left by half of the bonus label's width plus 0.027.
    float x = kTabRowStart[openStoryPages];
    const std::string bonusLabel = text("BONUSSC");
    if (!progress || bonusOpen)
        x -= (style.measure(bonusLabel, 0.7f) + 0.027f) * 0.5f;
    constexpr const char* kLabels[5] = {"1-4", "5-8", "9-12", "13-16", "17-20"};
    for (int32_t p = 0; p < 6; ++p) {
        if (progress && !progress->pageOpen(p))
            continue; // a closed page's tab takes no room
        // Each shown tab after the first steps right by its own kTabStep entry, so closed pages
        // add no gap.
        if (p >= 1)
            x += kTabStep[p];
        drawRowText(quads, style, p == kBonusPage ? bonusLabel : kLabels[p], x, 0.78f, 0.7f,
                    sceneRow == kTabRow && scenePage == p);
    }

    drawPromptBar(quads, "", text("IBACK"), "", "");
}

} // namespace Game
