/*
 * Runs the menu front end. load reads the font list, texture dictionaries, page sets, text and
 * level list, then calls open, which shows the main page or starts the credits after a completed
 * game. handleInput and draw both dispatch on the page number to the per-page handlers and
 * drawers. Option pages (2 and above 13) go through enterPage, handleOptionsInput and drawOptions.
 * update advances the clocks, runs credit steps at a fixed 30 a second and rerolls the background
 * jitter every frame. A pending notice is drawn over any page and swallows the next input.
 */
#include "Game/FrontEnd/frontend.h"

#include "Assets/txd_reader.h"
#include "Game/FrontEnd/jitter.h"

#include <iostream>

namespace Game {

namespace {

// Adds a dictionary's pictures to the store, or reports why it could not be read.
void addDictionary(Renderer::TextureStore& store, const std::string& path) {
    // A failed dictionary leaves the store as it was and only logs the error message.
    Assets::TxdResult pictures = Assets::loadTxd(path);
    if (pictures)
        store.add(std::move(pictures.value()));
    else
        std::cerr << "menu: " << pictures.error().message << "\n";
}

} // namespace

// The fonts are replaced only when the font file parses; otherwise the previous list stays, and
// the pointers below are picked again from it.
bool Frontend::load(const std::string& root, const std::string&) {
    gameRoot = root; // the save pages take their paths from the save slots

    Assets::FontResult parsed = Assets::parseFont(gameRoot + "initscripts/FONTS/font.dat");
    if (parsed) {
        // The pointers of the replaced list would dangle.
        menuFont = smallFont = loadingFont = nullptr;
        fonts = std::move(parsed.value());
    } else
        std::cerr << "menu: " << parsed.error().message << "\n";
    // Each font is assigned by id: 2 menu, 1 small, 3 loading. A later font with the same id
    // replaces an earlier one.
    for (const Assets::FontData& font : fonts) {
        if (font.id == 2)
            menuFont = &font;
        else if (font.id == 1)
            smallFont = &font;
        else if (font.id == 3)
            loadingFont = &font;
    }

    addDictionary(loadArt, gameRoot + "pictures/LOAD/load_pc.txd");
    addDictionary(frontendArt, gameRoot + "pictures/frontend_pc.txd");
    mainSet = loadPageSet(gameRoot, "main");
    sceneSet = loadPageSet(gameRoot, "scene");
    settingsSet = loadPageSet(gameRoot, "set");
    bonusSet = loadPageSet(gameRoot, "bonus");
    ingameSet = loadPageSet(gameRoot, "igame");
    // loadPageSet always returns a set, even for an unreadable dictionary, so these lookups need
    // no null check.
    logo = mainSet->store.find("logo");
    closedPicture = sceneSet->store.find("closed");

    reloadText();

    // The thumbnails are built in level-list order, so thumbnail i belongs to levels[i]. They are
    // rebuilt after reloadText because that call may replace the list.
    sceneThumbnails.clear();
    for (const LevelEntry& entry : levels)
        sceneThumbnails.push_back(sceneSet->store.find(std::to_string(entry.sceneNumber)));

    // open may start the credits instead of the main page when a completed game is pending.
    open();

    // Missing loading art, bonus art or text does not make the load fail; only these three checks
    // do.
    const bool complete = menuFont && mainSet->lcd && !levels.empty();
    std::cerr << "menu: " << levels.size() << " scenes, " << textTable.entries.size() << " text entries"
              << (complete ? "" : " (incomplete: missing font, page art or levels.txt)") << "\n";
    return complete;
}

std::unique_ptr<PageSet> Frontend::loadPageSet(const std::string& root, const std::string& name) {
    auto set = std::make_unique<PageSet>();
    addDictionary(set->store, root + "pictures/MENU/" + name + "_ep.txd");
    set->background = set->store.find("background");
    set->frame = set->store.find("frame");
    set->lcd = set->store.find("lcd");
    return set;
}

void Frontend::open() {
    // The in-game, quit question and new-game flags are cleared so that reopening the menus never
    // resumes half of a previous sequence.
    inGame = quitQuestion = newGamePending = false;
    if (gameCompleted) {
        gameCompleted = false;
        openCredits();
        return;
    }
    showPage(MainPage);
}

void Frontend::showPage(int32_t kind) {
    // Option pages are shown through enterPage, which places the cursor on the stored value; they
    // skip the list cursor reset below.
    if (kind == 2 || kind > 13) {
        enterPage(kind);
        return;
    }
    page = kind;
    // The progress may have changed since the page was left (a new game, an earlier save loaded): a
    // page left on one that has closed since would trap the cursor there.
    if (kind == 1)
        keepScenePageOpen();
    else if (kind == 9)
        keepBonusPageOpen();
    // The cursor is sized to the page's list items, so every page other than main and quit gets an
    // empty list.
    cursor.reset(static_cast<int32_t>(listItems(kind).size()), kind == MainPage ? 6 : 8);
    if (kind == QuitPage)
        cursor.next();
}

std::vector<std::string> Frontend::listItems(int32_t kind) const {
    if (kind == MainPage)
        return {text("PLAY"), text("SELSCE"), text("LOADG"), text("SETT"), text("BONFEA"), text("QUITPRG")};
    if (kind == QuitPage)
        return {text("QUESYES"), text("QUESNO")};
    return {};
}

FrontendAction Frontend::handleInput(int32_t input) {
    if (!notice.empty()) {
        notice.clear();
        return {};
    }
    // The order matters: pages 4 to 8 all go to handleSlotInput before any later check can see
    // them.
    if (page == 2 || page > 13)
        return handleOptionsInput(input);
    if (page == 1)
        return handleSceneSelectInput(input);
    if (page >= 4 && page <= 8)
        return handleSlotInput(input);
    if (page == InGamePage)
        return handlePauseInput(input);
    if (page == 12 || page == 13)
        return handleResultInput(input);
    if (page == 9 || page == 10)
        return handleBonusInput(input);
    // An unknown page has only a way out: back returns to the pause page over a level, otherwise
    // to the main page.
    if (page != MainPage && page != QuitPage) { // no such page: back leaves it
        if (input == Back)
            showPage(inGame ? InGamePage : MainPage);
        return {};
    }
    switch (input) {
    case Up:
        cursor.previous();
        return {};
    case Down:
        cursor.next();
        return {};
    case Left:
    case Right:
        return {};
    case Back:
        showPage(page == MainPage ? QuitPage : MainPage);
        return {};
    default: // accept, and any value outside the six inputs
        break;
    }
    // Row 0 on the quit page is the quitting answer (kind 3); the other row returns to the main
    // page.
    if (page == QuitPage) {
        if (cursor.selected == 0)
            return actionOfKind(3);
        showPage(MainPage);
        return {};
    }
    // Maps a main-page row to the page it opens: row 1 scene select, 2 load choice, 3 options, 4
    // bonus list, 5 quit. Row 0 continues the game instead.
    static constexpr int32_t kPageOfRow[] = {-1, 1, 4, 2, 9, 3};
    if (cursor.selected == 0)
        return continueGame();
    if (cursor.selected > 0 && cursor.selected < 6)
        showPage(kPageOfRow[cursor.selected]);
    return {};
}

void Frontend::update(float dt) {
    pageClock += dt;
    resultClock += dt;
    // For example, a 0.05 s frame runs one step and carries about 0.0167 s over to the next frame.
    if (page == 8) {
        // Several steps can run in one frame, and they run on even once a step has left the page.
        creditsClock += dt;
        while (creditsClock >= 1.0f / 30.0f) {
            tickCredits();
            creditsClock -= 1.0f / 30.0f;
        }
    }
    // The generator has a fixed seed, so the ghost offsets follow the same sequence on every run.
    for (auto& pair : jitter)
        for (float& component : pair)
            component = jitterComponent(random);
}

// Page 11 draws the pause page. Pages with no branch here, such as 13, get only the back prompt.
void Frontend::draw(std::vector<Renderer::UiQuad>& quads) {
    if (page == MainPage)
        drawMainPage(quads);
    else if (page == QuitPage)
        drawQuitPage(quads);
    else if (page == 2 || page > 13)
        drawOptions(quads);
    else if (page == 1)
        drawSceneSelect(quads);
    else if (page == 4)
        drawLoadChoice(quads);
    else if (page == 5 || page == 6)
        drawSlots(quads);
    else if (page == 7)
        drawGameComplete(quads);
    else if (page == 8)
        drawCredits(quads);
    else if (page == InGamePage)
        drawPause(quads);
    else if (page == 12)
        drawLevelComplete(quads);
    else if (page == 9)
        drawBonusList(quads);
    else if (page == 10)
        drawBonusPicture(quads);
    else
        drawPromptBar(quads, "", text("IBACK"), "", "");
    // The notice is drawn last, over whatever page is current.
    if (!notice.empty())
        drawNotice(quads);
}

} // namespace Game
