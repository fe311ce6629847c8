#pragma once

#include "Assets/font_file.h"
#include "Assets/game_text.h"
#include "Game/FrontEnd/menu_cursor.h"
#include "Game/FrontEnd/page_set.h"
#include "Game/Render/bitmap_font.h"
#include "Game/Saves/options_block.h"
#include "Game/Saves/scene_progress.h"
#include "Game/Saves/session_start.h"
#include "Game/Tables/level_list.h"
#include "Renderer/texture_store.h"
#include "Renderer/ui_quad.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// The game's menus: loads their fonts, pictures and text, keeps the current page, turns menu inputs
// into page changes or actions for main, and draws the page. Pages that have no input handler or
// drawing of their own yet answer with the few steps written in frontend_stand_ins.cpp.
namespace Renderer {
struct RgbaImage;
}

namespace Game {

class GameSettings;
class SaveFile;
class SaveSlots;

// What main does after a menu input.
struct FrontendAction {
    int32_t kind = 0;  // 0 nothing, 1 start, 2 load, 3 quit, 4 resume, 5 quit to menu, 6 continue, 7 retry
    int32_t scene = 0; // 1-based position in the level list
    bool useCheckpoint = false;
    std::string savePath;
};

inline FrontendAction actionOfKind(int32_t kind) {
    FrontendAction action;
    action.kind = kind;
    return action;
}

// The base game's font codes of an earned and of a missed grade mark.
inline const std::string earnedGlyph = "\x9D";
inline const std::string missedGlyph = "\x9C";

class Frontend {
public:
    // Menu inputs of handleInput.
    enum MenuInput : int32_t { Up = 0, Down = 1, Left = 2, Right = 3, Accept = 4, Back = 5 };
    static constexpr int32_t MainPage = 0;
    static constexpr int32_t QuitPage = 3;
    static constexpr int32_t InGamePage = 11;
    static constexpr int32_t ControlsPage = 16;
    static constexpr int32_t OptionsPage = 2;
    static constexpr int32_t GameCompletePage = 7;
    static constexpr int32_t BrightnessPage = 20;
    // Scenes after this one are bonus scenes.
    static constexpr int32_t LastStoryScene = 19;

    // Loads fonts, pictures, page sets, text and level list and opens the first page; false when the
    // menu font, the main set's "lcd" or the level list is missing. Problems are reported on stderr.
    bool load(const std::string& gameRoot, const std::string& saveFolder);
    // Reads pictures/MENU/<name>_ep.txd; a dictionary that cannot be read gives an empty set.
    static std::unique_ptr<PageSet> loadPageSet(const std::string& gameRoot, const std::string& name);
    void open();
    void showPage(int32_t kind);
    std::vector<std::string> listItems(int32_t kind) const;
    // The text of a game-text key, or the key itself when the table lacks it.
    std::string text(const std::string& key) const { return textTable.lookup(key); }

    FrontendAction handleInput(int32_t input);
    void update(float dt);
    void draw(std::vector<Renderer::UiQuad>& quads);

    // The menu font with the page kind's glyph texture.
    BitmapFont pageArt(int32_t kind) const;
    const PageSet* artSet(int32_t kind) const;
    void drawFrame(std::vector<Renderer::UiQuad>& quads, int32_t kind, const std::string& title) const;
    void drawPromptBar(std::vector<Renderer::UiQuad>& quads, const std::string& centre,
                       const std::string& back, const std::string& accept, const std::string& left) const;
    void drawList(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style,
                  const std::vector<std::string>& rows, const MenuCursor& list, float x, float y,
                  float scale) const;

    // Draws the level's loading screen; its pictures replace those of the previous loading screen.
    void drawLoadingScreen(std::vector<Renderer::UiQuad>& quads, const SessionStart& setup);

    // A level that could not be started (level_notice.cpp): the main page with a notice naming the
    // level, shown until the next menu input, which only closes it.
    void showLevelUnavailable(const std::string& level);
    void drawNotice(std::vector<Renderer::UiQuad>& quads) const;

    // Options pages and language (options_pages.cpp, options_drawing.cpp).
    // Keeps the run-time options the pages edit and reads the text in their language.
    void setLanguage(OptionsBlock* runtimeOptions);
    // Reads the text table in the chosen language (the base language's file when that one is missing)
    // and the level list; a table or list that cannot be read leaves the previous one in use.
    void reloadText();
    // The page kinds listed on the options page; over a paused level without difficulty and language.
    std::vector<int32_t> optionsRows() const;
    // Shows an options page with its cursor on the row that matches the stored values.
    void enterPage(int32_t kind);
    FrontendAction handleOptionsInput(int32_t input);
    void drawOptions(std::vector<Renderer::UiQuad>& quads) const;
    // A row text, with the selection bar behind it when selected.
    void drawRowText(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style,
                     const std::string& rowText, float x, float y, float scale, bool selected) const;
    void drawSlider(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style, float x, float y,
                    int32_t steps, int32_t value) const;

    // Button prompts, load and save pages, the new-game sequence (save_pages.cpp, save_pages_drawing.cpp).
    // Replaces the button markers of the game text by the names of the keys.
    static std::string expandPrompts(std::string prompt);
    // Replaces every marker of the list by its key name, marker by marker.
    struct KeyMarker {
        std::string_view marker;
        std::string_view name;
    };
    static std::string replaceMarkers(std::string prompt, std::initializer_list<KeyMarker> markers);
    FrontendAction continueGame();
    void beginNewGame(int32_t returnPage);
    void openSavePage(int32_t mode);
    // Starts scene 1 of a new game; with saveFirst only once the new game is saved in the slot.
    FrontendAction startNewGame(bool saveFirst);
    // Saves the progress in the slot under the cursor; a failure is logged and the slots read again.
    bool writeSlot(const SaveFile* base);
    std::string saveTitle(int32_t slot) const;
    FrontendAction leaveSavePage();
    FrontendAction handleSlotInput(int32_t input);
    void drawLoadChoice(std::vector<Renderer::UiQuad>& quads) const;
    void drawSlots(std::vector<Renderer::UiQuad>& quads) const;

    // Scene select (scene_select.cpp).
    FrontendAction handleSceneSelectInput(int32_t input);
    // Moves the page cursor to the first page when the page it is on is not open.
    void keepScenePageOpen();
    void drawSceneSelect(std::vector<Renderer::UiQuad>& quads) const;

    // The in-game menu over a paused level (pause_page.cpp). setLevels takes the goal texts and the
    // level's checkpoint over and opens the page.
    void setLevels(std::vector<std::string> goals, std::shared_ptr<SaveFile> levelCheckpoint);
    FrontendAction handlePauseInput(int32_t input);
    void drawPause(std::vector<Renderer::UiQuad>& quads) const;
    void drawPauseGoals(std::vector<Renderer::UiQuad>& quads) const;
    // Input while the quit question is open: up and down turn the answer, back closes it, accept
    // closes it and says whether the answer was "yes".
    bool answerQuitQuestion(int32_t input);
    // A centred question with two answers; the first is highlighted while questionRow is 0.
    void drawQuestionBox(std::vector<Renderer::UiQuad>& quads, const std::string& question,
                         const std::string& first, const std::string& second) const;
    // The small font with the front-end art's font texture: prompts, goals, questions, results, credits.
    BitmapFont smallStyle() const;

    // The level-failed and level-complete pages (result_pages.cpp).
    void showLevelFailed();
    void showLevelComplete(const SceneResult& result);
    FrontendAction handleResultInput(int32_t input);
    // Draws over the running level, and only while the level-failed page is current.
    void drawLevelFailed(std::vector<Renderer::UiQuad>& quads) const;
    void drawLevelComplete(std::vector<Renderer::UiQuad>& quads) const;
    // Names the keys behind "~cross~" and "~triangle~"; other markers stay.
    static std::string expandResultPrompts(std::string prompt);
    // A play time in milliseconds as "m:ss", or "h:mm:ss" from one hour on; 9:59:59 from ten hours.
    static std::string playTimeText(int32_t milliseconds);

    // The game-complete page and the credits (credits.cpp).
    struct CreditLine {
        int32_t spacing = 0; // empty lines above the line: the at signs that start its text
        std::string text;
    };
    FrontendAction handleGameCompleteInput(int32_t input);
    void drawGameComplete(std::vector<Renderer::UiQuad>& quads) const;
    void openCredits();
    void tickCredits();
    // Line `line` (from 1) of the credits: the text's credit keys in number order, absent keys skipped.
    CreditLine creditLine(int32_t line) const;
    void drawCredits(std::vector<Renderer::UiQuad>& quads) const;

    // Control remapping (remap_page.cpp). While a capture waits, binds the key code or pad bits to the
    // action of the selected row and ends the capture.
    void bindKey(int32_t code);
    void bindPadButton(uint32_t bits);

    // Bonus list and bonus picture (bonus_pages.cpp).
    FrontendAction handleBonusInput(int32_t input);
    void keepBonusPageOpen(); // as keepScenePageOpen
    void drawBonusList(std::vector<Renderer::UiQuad>& quads) const;
    void drawBonusPicture(std::vector<Renderer::UiQuad>& quads) const;

    Assets::GameText textTable;
    std::vector<Assets::FontData> fonts;
    const Assets::FontData* menuFont = nullptr;
    const Assets::FontData* smallFont = nullptr;
    const Assets::FontData* loadingFont = nullptr;
    Renderer::TextureStore loadArt;
    std::unique_ptr<Renderer::TextureStore> levelPictures;
    Renderer::TextureStore frontendArt;
    std::unique_ptr<PageSet> mainSet, sceneSet, settingsSet, bonusSet, ingameSet;
    const Renderer::RgbaImage* logo = nullptr;
    std::vector<const Renderer::RgbaImage*> sceneThumbnails;
    const Renderer::RgbaImage* closedPicture = nullptr;
    std::vector<LevelEntry> levels;
    std::string gameRoot;
    OptionsBlock* options = nullptr;
    GameSettings* settings = nullptr;
    int32_t* padBindings = nullptr;
    bool waitingForBinding = false;
    SceneProgress* progress = nullptr;
    SaveSlots* saveSlots = nullptr;
    int32_t loadChoice = 0; // page 4: 0 load a game, 1 new game
    int32_t slotCursor = 0; // pages 5 and 6; kept across visits
    int32_t saveMode = 1;   // why page 6 is open: 0 new game, 1 after a completed level, 2 in game
    bool newGamePending = false;
    int32_t newGameReturnPage = 0; // shown when the player backs out of the new game's first page
    int32_t sceneRow = 0;          // scene select: 0 and 1 the grid rows, 2 the tab row
    int32_t sceneColumn = 0;
    int32_t scenePage = 0;    // 0 to 4 the story pages, 5 the bonus page
    int32_t previousPage = 0; // the page enterPage left
    // Restored by back on pages 18 to 20.
    OptionsBlock optionsSnapshot = defaultOptionsBlock();
    bool gameCompleted = false;
    float creditsOffset = 1.0f;         // added to every credit line's height; falls while the credits scroll
    int32_t creditsFirst = 0;           // credit lines scrolled away: line creditsFirst + 1 is drawn first
    bool creditsEnded = false;          // the end line is among the sixteen lines after creditsFirst
    std::vector<int32_t> creditNumbers; // the numbers of the text's "CRED<n>" keys, ascending
    // The line that ends the credits: the first "<END>" line, else the one after the last credit line.
    int32_t creditsEndLine = 1;
    float creditsClock = 0;
    float aspect = 0.75f; // window height / width: the horizontal scale of menu text
    bool inGame = false;
    int32_t pauseRow = 3;
    bool quitQuestion = false;
    int32_t questionRow = 0;
    std::vector<std::string> pauseGoals;
    std::shared_ptr<SaveFile> checkpoint;
    SceneResult levelResult;
    float resultClock = 0;
    int32_t page = 0;
    std::vector<std::string> notice; // lines of the notice over the page; empty: none
    MenuCursor cursor;
    float pageClock = 0;                          // seconds in the menus; drives the time code
    std::array<std::array<float, 2>, 4> jitter{}; // offsets of the background's ghost copies
    std::mt19937 random{20822};
    // Control remapping: the keyboard table as the page found it (restored by cancel) and the row.
    std::array<int32_t, 76> remapSnapshot{};
    int32_t remapRow = 0; // 0 to 21 the actions, 22 OK, 23 cancel
    // Bonus list: the cursor (rows 0 and 1 the grid, 2 the tabs), the page of four scenes shown, the
    // scene index whose picture page 10 shows and that picture's dictionary while page 10 is open.
    int32_t bonusRow = 0;
    int32_t bonusColumn = 0;
    int32_t bonusPage = 0;
    int32_t bonusScene = 0;
    std::unique_ptr<Renderer::TextureStore> bonusPictures;

private:
    FrontendAction handleRemapInput(int32_t input);
    void prepareRemapPage();
    void drawRemapPage(std::vector<Renderer::UiQuad>& quads) const;
    void drawBrightnessPattern(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style,
                               int32_t brightness) const;
    // The stored value of an options word, or its default while no options are kept.
    int32_t optionWord(int word) const;
    void drawMainPage(std::vector<Renderer::UiQuad>& quads) const;
    void drawQuitPage(std::vector<Renderer::UiQuad>& quads) const;
    BitmapFont mainStyle() const;
};

} // namespace Game
