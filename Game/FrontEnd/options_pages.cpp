/*
 * Keeps the state of the options pages: the open page, its row cursor, and a pointer to the
 * run-time options block. enterPage resets the cursor to the page's row count and snapshots the
 * block before audio, video and brightness. It then puts the cursor on the stored choice or on the
 * page just left. handleOptionsInput moves the cursor and changes one word per left or right
 * through editedWord and steppedWord. On back it restores the snapshotted words; without a block,
 * accept or back only leave.
 */
#include "Game/FrontEnd/frontend.h"

#include "Game/Saves/languages.h"

#include <algorithm>
#include <iostream>

// The options pages' rows, cursors and inputs: the list of option groups (page 2) and one page per
// group (14 difficulty, 15 controls, 17 language, 18 audio, 19 video, 20 brightness, 21 defaults). The
// pages edit main's run-time options at once, so volumes and brightness change while a page is open.
namespace Game {

namespace {

// Numbers of the group pages. The options list, brightness and remapping pages use Frontend's own
// constants.
constexpr int32_t kDifficultyPage = 14;
constexpr int32_t kControlsPage = 15;
constexpr int32_t kLanguagePage = 17;
constexpr int32_t kAudioPage = 18;
constexpr int32_t kVideoPage = 19;
constexpr int32_t kDefaultsPage = 21;

// The languages of the language page's rows (English, French, Italian, German, Spanish).
constexpr int32_t kLanguageOfRow[5] = {0, 2, 3, 1, 4};

// What left and right change on a page's row: a word that flips between 0 and 1, or a word kept
// within 0 to a maximum.
struct EditedWord {
    int word = -1; // -1: the row changes nothing
    bool toggle = false;
    // The largest value a stepped word reaches; the smallest is always 0.
    int32_t maximum = 0;
};

// Row indices follow each page's drawn order. A row out of range, such as the controls page's
// remap link at row 3, or any page without a case, gives word -1, so left and right change nothing
// there.
EditedWord editedWord(int32_t page, int32_t row) {
    using namespace OptionWord;
    switch (page) {
    case kControlsPage: {
        constexpr EditedWord rows[] = {
            {InvertLook, true, 1}, {MouseSensitivityX, false, 19}, {MouseSensitivityY, false, 19}};
        return row >= 0 && row < 3 ? rows[row] : EditedWord{};
    }
    case kAudioPage: {
        constexpr EditedWord rows[] = {
            {MusicVolume, false, 15}, {EffectVolume, false, 15}, {Subtitles, true, 1}};
        return row >= 0 && row < 3 ? rows[row] : EditedWord{};
    }
    case kVideoPage: {
        constexpr EditedWord rows[] = {{ScreenNoise, true, 1},
                                       {CameraEffects, true, 1},
                                       {Widescreen, true, 1},
                                       {GameDetail, false, 3},
                                       {ShadowDetail, false, 3}};
        return row >= 0 && row < 5 ? rows[row] : EditedWord{};
    }
    case Frontend::BrightnessPage:
        return row == 0 ? EditedWord{Brightness, false, 20} : EditedWord{};
    default:
        return {};
    }
}

// The word after a step of left (-1) or right (+1). Stored words come from Settings.dat and may hold
// anything, so the step is taken in 64 bits.
int32_t steppedWord(const EditedWord& edit, int32_t value, int32_t delta) {
    // Example: a toggle at 1 stepped right gives 2 & 1 = 0, and a toggle at 0 stepped left gives
    // -1 & 1 = 1, so either direction flips it. A stored 7 becomes 0 either way. A slider word of
    // 40 with maximum 15 stepped right becomes 15.
    const int64_t next = static_cast<int64_t>(value) + delta;
    if (edit.toggle)
        return static_cast<int32_t>(next & 1);
    return static_cast<int32_t>(std::clamp<int64_t>(next, 0, edit.maximum));
}

// Only the listed words are copied back. Back therefore undoes just this page's edits and leaves
// every other word as it stands.
void restoreWords(OptionsBlock& options, const OptionsBlock& snapshot, std::initializer_list<int> words) {
    for (int word : words)
        options[static_cast<size_t>(word)] = snapshot[static_cast<size_t>(word)];
}

// The options list has as many rows as optionsRows returns. Pages without a case get one row.
int32_t rowCountOf(int32_t kind, size_t optionsRowCount) {
    switch (kind) {
    case Frontend::OptionsPage:
        return static_cast<int32_t>(optionsRowCount);
    case kDifficultyPage:
    case kDefaultsPage:
        return 2;
    case kControlsPage:
        return 4;
    case kLanguagePage:
    case kVideoPage:
        return 5;
    case kAudioPage:
        return 3;
    default:
        return 1;
    }
}

} // namespace

// The pointer is stored first because reloadText reads the language word through it. A null
// pointer loads the text without a language suffix.
void Frontend::setLanguage(OptionsBlock* runtimeOptions) {
    options = runtimeOptions;
    reloadText();
}

void Frontend::reloadText() {
    const std::string folder = gameRoot + "levels/GLOBAL/PC_TEXT/";
    const std::string suffix = options ? languageSuffix((*options)[OptionWord::Language]) : std::string();
    auto table = Assets::GameText::load(folder + "pc_game" + suffix + ".gxt");
    // If the language's own file fails to load, the file without a suffix is tried. If that fails
    // too, the previous table stays and the error is logged.
    if (!table && !suffix.empty())
        table = Assets::GameText::load(folder + "pc_game.gxt");
    if (table)
        textTable = std::move(table.value());
    else
        std::cerr << "menu: " << table.error().message << "\n";

    // The level list is reloaded together with the text. On failure the previous list is kept.
    auto list = loadLevelList(gameRoot + "initscripts/LEVELS/levels.txt", nullptr);
    if (list)
        levels = std::move(list.value());
    else
        std::cerr << "menu: " << list.error().message << "\n";
}

std::vector<int32_t> Frontend::optionsRows() const {
    // In game, difficulty and language are left out. The page-2 drawing, the row count, accept and
    // the return row all index this same list.
    if (inGame)
        return {kControlsPage, kAudioPage, kVideoPage, BrightnessPage, kDefaultsPage};
    return {kDifficultyPage, kControlsPage,  kLanguagePage, kAudioPage,
            kVideoPage,      BrightnessPage, kDefaultsPage};
}

int32_t Frontend::optionWord(int word) const {
    // Without a run-time block, words are read from the default block, so the pages can still
    // draw.
    return options ? (*options)[static_cast<size_t>(word)] : defaultOptionsBlock()[static_cast<size_t>(word)];
}

void Frontend::enterPage(int32_t kind) {
    // The old page is recorded before page changes, so the options list can find the row of the
    // page just left.
    previousPage = page;
    page = kind;
    const std::vector<int32_t> rows = optionsRows();
    const int32_t count = rowCountOf(kind, rows.size());
    cursor.reset(count, count);
    if (kind == kAudioPage || kind == kVideoPage || kind == BrightnessPage)
        optionsSnapshot = options ? *options : defaultOptionsBlock();
    if (kind == ControlsPage)
        prepareRemapPage();
    // Without a block, the cursor stays on row 0.
    if (!options)
        return;

    int32_t row = 0;
    if (kind == OptionsPage) {
        // Back from control remapping counts as back from the controls page.
        const int32_t from = previousPage == ControlsPage ? kControlsPage : previousPage;
        // Example: going back from the audio page in game looks for 18 in {15, 18, 19, brightness,
        // 21} and lands on row 1.
        const auto found = std::find(rows.begin(), rows.end(), from);
        row = found == rows.end() ? 0 : static_cast<int32_t>(found - rows.begin());
    } else if (kind == kDifficultyPage) {
        // A stored difficulty outside 0 and 1 starts the cursor on the nearer row.
        row = std::clamp((*options)[OptionWord::Difficulty], 0, 1);
    } else if (kind == kLanguagePage) {
        const int32_t language = (*options)[OptionWord::Language];
        const auto found = std::find(std::begin(kLanguageOfRow), std::end(kLanguageOfRow), language);
        row =
            found == std::end(kLanguageOfRow) ? 0 : static_cast<int32_t>(found - std::begin(kLanguageOfRow));
    }
    // Stepped down from the top, so the list scrolls as it would for the same inputs.
    for (int32_t k = 0; k < row; ++k)
        cursor.next();
}

FrontendAction Frontend::handleOptionsInput(int32_t input) {
    // Without a block nothing can be edited, so accept or back simply leaves the page.
    if (!options) {
        if (input == Accept || input == Back)
            showPage(inGame ? InGamePage : MainPage);
        return {};
    }
    if (page == ControlsPage)
        return handleRemapInput(input);

    OptionsBlock& words = *options;
    const int32_t row = cursor.selected;
    switch (input) {
    case Up:
        cursor.previous();
        return {};
    case Down:
        cursor.next();
        return {};
    case Left:
    case Right: {
        const int32_t delta = input == Left ? -1 : 1;
        // The defaults page shows no and yes side by side, so left and right move the cursor
        // instead of editing a word.
        if (page == kDefaultsPage) {
            if (delta < 0)
                cursor.previous();
            else
                cursor.next();
            return {};
        }
        // Rows with no word, including every row of the options list, ignore left and right.
        const EditedWord edit = editedWord(page, row);
        if (edit.word >= 0) {
            int32_t& value = words[static_cast<size_t>(edit.word)];
            value = steppedWord(edit, value, delta);
        }
        return {};
    }
    case Accept:
        break;
    case Back: {
        using namespace OptionWord;
        switch (page) {
        case OptionsPage:
            if (inGame)
                page = InGamePage; // the in-game menu keeps its own row
            else
                showPage(MainPage);
            return {};
        case kDifficultyPage:
            // In the new-game flow, difficulty is reached from brightness, so back returns there.
            // enterPage then takes a new brightness snapshot.
            enterPage(newGamePending ? BrightnessPage : OptionsPage);
            return {};
        case kAudioPage:
            restoreWords(words, optionsSnapshot, {Subtitles, EffectVolume, MusicVolume});
            break;
        case kVideoPage:
            restoreWords(words, optionsSnapshot,
                         {ScreenNoise, CameraEffects, Widescreen, GameDetail, ShadowDetail});
            break;
        case BrightnessPage:
            restoreWords(words, optionsSnapshot, {Brightness});
            // In the new-game flow, back from brightness restores the brightness and leaves the
            // flow for the page it started from.
            if (newGamePending) {
                newGamePending = false;
                showPage(newGameReturnPage);
                return {};
            }
            break;
        default:
            break;
        }
        enterPage(OptionsPage);
        return {};
    }
    default:
        return {};
    }

    // Accept.
    switch (page) {
    case OptionsPage: {
        const std::vector<int32_t> rows = optionsRows();
        if (!rows.empty())
            enterPage(rows[static_cast<size_t>(std::clamp(row, 0, static_cast<int32_t>(rows.size()) - 1))]);
        return {};
    }
    case kDifficultyPage:
        // The cursor row is stored as the difficulty, in the order page 14 draws its rows.
        words[OptionWord::Difficulty] = row;
        if (!newGamePending) {
            enterPage(OptionsPage);
            return {};
        }
        // Without save slots the new game starts at once; otherwise the save page opens first.
        if (!saveSlots)
            return startNewGame(false);
        openSavePage(0);
        return {};
    case kControlsPage:
        // Row 3 opens the remapping page. The other rows are edited with left and right, so
        // accepting them only returns to the list.
        enterPage(row == 3 ? ControlsPage : OptionsPage);
        return {};
    case kLanguagePage:
        // The clamp guards the table index. The text is reloaded before the list is entered, so
        // the list shows in the new language.
        words[OptionWord::Language] = kLanguageOfRow[std::clamp(row, 0, 4)];
        reloadText();
        enterPage(OptionsPage);
        return {};
    case BrightnessPage:
        // In the new-game flow, accepting brightness moves on to difficulty.
        enterPage(newGamePending ? kDifficultyPage : OptionsPage);
        return {};
    case kDefaultsPage:
        // Only row 1 (yes) resets anything; row 0 returns unchanged.
        if (row == 1) {
            // Everything but the language; the binding tables are not part of the block.
            const OptionsBlock defaults = defaultOptionsBlock();
            std::copy(defaults.begin() + 1, defaults.end(), words.begin() + 1);
        }
        enterPage(OptionsPage);
        return {};
    default: // audio and video keep their changes
        enterPage(OptionsPage);
        return {};
    }
}

} // namespace Game
