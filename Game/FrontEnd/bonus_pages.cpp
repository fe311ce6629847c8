/*
 * Lets the player browse story scenes four to a page and open a scene's bonus picture.
 * handleBonusInput first calls keepBonusPageOpen, then moves a cursor over two grid rows and a tab
 * row, or opens the picture page. Opening the picture page reads a per-scene texture dictionary
 * into bonusPictures, and leaving the page releases it. drawBonusList draws the current page's
 * tiles, each tile's grade marks and the tabs of the open pages. drawBonusPicture draws that
 * dictionary's picture full screen and adds the reward band only at the best grade. All grades are
 * read through bestGrade, so a missing progress or an index past the story scenes counts as grade
 * 0.
 */
#include "Assets/txd_reader.h"
#include "Game/FrontEnd/bonus_rewards.h"
#include "Game/FrontEnd/frontend.h"
#include "Game/FrontEnd/menu_quads.h"
#include "Game/FrontEnd/picture_tabs.h"
#include "Game/Tables/exe_tables.h"

// The bonus features: the list (page 9) shows the twenty story scenes four at a time with three grade
// marks each, and a scene whose best grade is 3 or more opens its bonus picture full screen (page 10),
// with the scene's reward word below it after the best grade, 5. The pages only read the progress.
namespace Game {

namespace {

using MenuQuads::addQuad;
using MenuQuads::kBlack;
using MenuQuads::kLightGrey;
using MenuQuads::kSelectionBar;
using PictureTabs::kPicture;
using PictureTabs::kSelectedPicture;
using PictureTabs::kTabRow;
using PictureTabs::kTabRowStart;
using PictureTabs::kTabStep;

// The list and picture pages, numbered in the Frontend's page numbering.
constexpr int32_t kListPage = 9;
constexpr int32_t kPicturePage = 10;
// A best grade of kUnlockGrade or more opens a scene's picture; only exactly kRewardGrade shows
// the reward line.
constexpr int32_t kUnlockGrade = 3;
constexpr int32_t kRewardGrade = 5;
constexpr uint32_t kRewardBand = 0xa4000000;
constexpr uint32_t kRewardText = 0xff808080;

// One tab per page of four scenes; its label names the 1-based scenes on that page.
constexpr int32_t kTabCount = 5;
constexpr const char* kTabLabels[5] = {"1-4", "5-8", "9-12", "13-16", "17-20"};

// The best grade of a scene; 0 without a progress or outside the story scenes.
int32_t bestGrade(const SceneProgress* progress, int32_t scene) {
    // The size check also covers a progress whose slot list is shorter than the story scene count.
    if (!progress || scene < 0 || scene >= StorySceneCount ||
        static_cast<size_t>(scene) >= progress->slots.size())
        return 0;
    return progress->slots[static_cast<size_t>(scene)].grade;
}

// The null check repeats bestGrade's own check, which already returns 0 without a progress.
bool pictureUnlocked(const SceneProgress* progress, int32_t scene) {
    return progress && bestGrade(progress, scene) >= kUnlockGrade;
}

// The number of open story pages after the first.
int32_t openLaterPages(const SceneProgress* progress) {
    // Pages 1 to 4 are counted separately; page 0 is always open and is never counted here.
    int32_t open = 0;
    if (progress)
        for (int32_t p = 1; p <= 4; ++p)
            open += progress->pageOpen(p) ? 1 : 0;
    return open;
}

} // namespace

// Falls back to page 0 when the remembered page is out of range, is closed, or there is no
// progress. This keeps the cursor off a page the current progress no longer opens.
void Frontend::keepBonusPageOpen() {
    const bool open = bonusPage == 0 ||
                      (bonusPage > 0 && bonusPage < kTabCount && progress && progress->pageOpen(bonusPage));
    if (!open)
        bonusPage = 0;
}

FrontendAction Frontend::handleBonusInput(int32_t input) {
    keepBonusPageOpen();
    // On the picture page, accept or back frees the picture dictionary before returning to the
    // list. Every other input is ignored there.
    if (page == kPicturePage) {
        if (input == Accept || input == Back) {
            bonusPictures.reset();
            page = kListPage;
        }
        return {};
    }

    switch (input) {
    case Up:
        // Up and down wrap through the grid rows and the tab row: up from row 0 lands on the tabs.
        bonusRow = bonusRow == 0 ? kTabRow : bonusRow - 1;
        return {};
    case Down:
        bonusRow = bonusRow == kTabRow ? 0 : bonusRow + 1;
        return {};
    case Left:
    case Right: {
        // In the grid, left and right only toggle between the two columns; they wrap, not stop.
        if (bonusRow != kTabRow) {
            bonusColumn = bonusColumn == 0 ? 1 : 0;
            return {};
        }
        // The walk runs modulo the count of open pages. For example, with a page count of 3, Left
        // from page 0 gives (0 - 1 + 3) % 3 = 2.
        const int32_t pageCount = 1 + openLaterPages(progress);
        if (pageCount < 2)
            return {};
        // Closed pages are skipped; the first page is always open, so the walk ends.
        do {
            bonusPage = (bonusPage + (input == Left ? -1 : 1) + pageCount) % pageCount;
        } while (bonusPage > 0 && !progress->pageOpen(bonusPage));
        bonusColumn = 0;
        return {};
    }
    case Back:
        showPage(MainPage);
        return {};
    case Accept:
        break;
    default:
        return {};
    }

    if (bonusRow == kTabRow)
        return {};
    // For example, page 2, row 1, column 0 gives scene 10. Scene 10's dictionary is bpic11_ep.txd
    // and its picture is named "p11".
    const int32_t scene = 4 * bonusPage + 2 * bonusRow + bonusColumn;
    if (!pictureUnlocked(progress, scene))
        return {};
    bonusScene = scene;
    // A fresh store is made on each open, so the dictionary of a previously viewed scene is
    // dropped.
    bonusPictures = std::make_unique<Renderer::TextureStore>();
    // A picture that cannot be read leaves the page black; that is no error worth a line.
    Assets::TxdResult pictures =
        Assets::loadTxd(gameRoot + "pictures/MENU/bpic" + std::to_string(scene + 1) + "_ep.txd");
    if (pictures)
        bonusPictures->add(std::move(pictures.value()));
    page = kPicturePage;
    return {};
}

void Frontend::drawBonusList(std::vector<Renderer::UiQuad>& quads) const {
    drawFrame(quads, kListPage, text("BONFEA"));
    const BitmapFont style = pageArt(kListPage);
    // Every tile has the same width; the second column is placed by its right edge at 0.8.
    const float w = 0.2f * aspect;
    const float h = MenuQuads::lineHeight(style) * 0.7f;

    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            const int32_t i = 4 * bonusPage + 2 * r + c;
            if (i < 0 || i >= StorySceneCount)
                continue;
            const float x = c == 0 ? 0.2f : 0.8f - w;
            const float y0 = r == 0 ? 0.14f : 0.44f, y1 = r == 0 ? 0.34f : 0.64f;
            const bool selected = bonusRow == r && bonusColumn == c;

            // A scene that is not yet open shows the set's "closed" picture in place of its
            // numbered one. With no bonus set, no picture quad is added at all.
            const std::string pictureName = pictureUnlocked(progress, i) ? std::to_string(i + 1) : "closed";
            if (const Renderer::RgbaImage* picture = bonusSet ? bonusSet->store.find(pictureName) : nullptr)
                addQuad(quads, x, y0, x + w, y1, selected ? kSelectedPicture : kPicture, picture);

            const int32_t grade = bestGrade(progress, i);
            std::string marks;
            // A mark is earned for each grade step reached: grade 2 gives two earned marks and one
            // missed mark.
            for (int32_t k = 0; k < 3; ++k)
                marks += grade > k ? earnedGlyph : missedGlyph;
            const float marksWidth = style.measure(marks, 0.7f);
            const float tx = x + w / 2 - marksWidth / 2;
            // The strip behind the marks is padded by 0.01 at each side and turns into the
            // selection bar when the tile is selected.
            addQuad(quads, tx - 0.01f, y1, tx + marksWidth + 0.01f, y1 + h + 0.005f,
                    selected ? kSelectionBar : kBlack);
            MenuQuads::drawText(quads, style, marks, tx, y1 + 0.0005f, 0.7f, selected ? kBlack : kLightGrey);
        }

    // The tabs start further left the more later pages are open. Each open page then advances x by
    // its own step, so closed pages leave no gap.
    float x = kTabRowStart[openLaterPages(progress)];
    for (int32_t p = 0; p <= 4; ++p) {
        if (p > 0) {
            if (!progress || !progress->pageOpen(p))
                continue; // a closed page's tab takes no room
            x += kTabStep[p];
        }
        drawRowText(quads, style, kTabLabels[p], x, 0.78f, 0.7f, bonusRow == kTabRow && bonusPage == p);
    }

    drawPromptBar(quads, "", text("IBACK"), "", "");
}

void Frontend::drawBonusPicture(std::vector<Renderer::UiQuad>& quads) const {
    addQuad(quads, 0, 0, 1, 1, kBlack);
    const std::string name = "p" + std::to_string(bonusScene + 1);
    if (const Renderer::RgbaImage* picture = bonusPictures ? bonusPictures->find(name) : nullptr)
        addQuad(quads, 0, 0, 1, 1, kLightGrey, picture);

    // The reward band and line need the best grade exactly; any other grade shows the picture
    // alone.
    if (!progress || bestGrade(progress, bonusScene) != kRewardGrade)
        return;
    addQuad(quads, 0, 0.85f, 1, 1, kRewardBand);
    // A style is built here rather than with pageArt, from the small font and the front-end art's
    // font texture. Without either, the band is drawn but not its text.
    BitmapFont style;
    style.font = smallFont;
    style.image = frontendArt.find(ExeTables::instance().fontTexture);
    style.measureScale = aspect;
    if (!style.font || !style.image)
        return;
    const std::string line = rewardLine(bonusScene);
    MenuQuads::drawText(quads, style, line, 0.5f - style.measure(line, 1.0f) / 2, 0.88f, 1.0f, kRewardText);
}

} // namespace Game
