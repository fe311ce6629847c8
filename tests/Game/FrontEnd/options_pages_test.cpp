#include "Game/Saves/game_settings.h"
#include "tests/Game/FrontEnd/frontend_fixture.h"
#include "tests/support/gxt_writer.h"
#include "tests/support/log_text.h"
#include "tests/support/sample_root_readers.h"

#include <gmock/gmock.h>

#include <climits>
#include <filesystem>

namespace {

using namespace FrontendTests;
using Game::Frontend;
using Game::OptionsBlock;
namespace Word = Game::OptionWord;

// The sample front end with run-time options of its own.
struct OptionsFrontend : SampleFrontend {
    void SetUp() override {
        SampleFrontend::SetUp();
        words = Game::defaultOptionsBlock();
        frontend.options = &words;
    }
    // Enters the page with the cursor on the row.
    void onRow(int32_t page, int32_t row) {
        frontend.enterPage(page);
        frontend.cursor.select(row);
    }
    OptionsBlock words{};
};

// Left and right on each edited row: ranges stop at their ends, toggles keep the lowest bit of the
// step, and values stored out of range are clamped by the first step.
TEST_F(OptionsFrontend, LeftAndRightStepAndClampTheirWord) {
    struct Case {
        int32_t page, row, word, stored, input, expected;
    };
    const Case cases[] = {
        {18, 1, Word::EffectVolume, 0, Frontend::Left, 0},
        {18, 0, Word::MusicVolume, 15, Frontend::Right, 15},
        {18, 0, Word::MusicVolume, 30, Frontend::Left, 15},
        {18, 0, Word::MusicVolume, 7, Frontend::Left, 6},
        {18, 2, Word::Subtitles, 1, Frontend::Right, 0},
        {20, 0, Word::Brightness, 20, Frontend::Right, 20},
        {20, 0, Word::Brightness, 6, Frontend::Right, 7},
        {20, 0, Word::Brightness, INT32_MAX, Frontend::Right, 20},
        {20, 0, Word::Brightness, INT32_MIN, Frontend::Left, 0},
        {15, 0, Word::InvertLook, 0, Frontend::Left, 1},
        {15, 1, Word::MouseSensitivityX, 19, Frontend::Right, 19},
        {15, 2, Word::MouseSensitivityY, 0, Frontend::Right, 1},
        {19, 0, Word::ScreenNoise, 5, Frontend::Right, 0},
        {19, 0, Word::ScreenNoise, 5, Frontend::Left, 0},
        {19, 1, Word::CameraEffects, INT32_MAX, Frontend::Right, 0},
        {19, 2, Word::Widescreen, 0, Frontend::Right, 1},
        {19, 3, Word::GameDetail, 3, Frontend::Right, 3},
        {19, 4, Word::ShadowDetail, 3, Frontend::Left, 2},
    };
    for (const Case& c : cases) {
        words = Game::defaultOptionsBlock();
        words[static_cast<size_t>(c.word)] = c.stored;
        OptionsBlock expected = words;
        expected[static_cast<size_t>(c.word)] = c.expected;
        onRow(c.page, c.row);
        EXPECT_EQ(frontend.handleInput(c.input).kind, 0);
        EXPECT_EQ(words, expected) << "page " << c.page << " row " << c.row << " from " << c.stored;
        EXPECT_EQ(frontend.page, c.page);
    }

    // Rows without a value, and the pages whose rows have none, change nothing.
    for (const auto& [page, row] : {std::pair{2, 1}, {14, 0}, {17, 2}, {15, 3}}) {
        words = Game::defaultOptionsBlock();
        onRow(page, row);
        frontend.handleInput(Frontend::Left);
        frontend.handleInput(Frontend::Right);
        EXPECT_EQ(words, Game::defaultOptionsBlock()) << "page " << page;
        EXPECT_EQ(frontend.cursor.selected, row);
    }
    // On the defaults question left and right move between the answers.
    onRow(21, 0);
    frontend.handleInput(Frontend::Right);
    EXPECT_EQ(frontend.cursor.selected, 1);
    frontend.handleInput(Frontend::Left);
    EXPECT_EQ(frontend.cursor.selected, 0);
}

// Back on the audio, video and brightness pages restores that page's own words as they were on entry;
// accept keeps the changes.
TEST_F(OptionsFrontend, BackRestoresThePageOwnWordsOnly) {
    onRow(18, 0);
    frontend.handleInput(Frontend::Left);
    frontend.handleInput(Frontend::Down);
    frontend.handleInput(Frontend::Right);
    frontend.handleInput(Frontend::Down);
    frontend.handleInput(Frontend::Left);
    EXPECT_EQ(words[Word::MusicVolume], 13);
    EXPECT_EQ(words[Word::EffectVolume], 15);
    EXPECT_EQ(words[Word::Subtitles], 0);
    frontend.handleInput(Frontend::Back);
    EXPECT_EQ(words, Game::defaultOptionsBlock());
    EXPECT_EQ(frontend.page, 2);

    onRow(18, 0);
    frontend.handleInput(Frontend::Left);
    frontend.handleInput(Frontend::Accept);
    EXPECT_EQ(words[Word::MusicVolume], 13) << "accept keeps the change";
    EXPECT_EQ(frontend.page, 2);

    // Page 19: its five words come back, a word of another page changed meanwhile stays.
    words = Game::defaultOptionsBlock();
    onRow(19, 0);
    for (int row = 0; row < 5; ++row) {
        frontend.cursor.select(row);
        frontend.handleInput(Frontend::Left);
    }
    words[Word::Brightness] = 11;
    words[Word::MusicVolume] = 2;
    frontend.handleInput(Frontend::Back);
    OptionsBlock expected = Game::defaultOptionsBlock();
    expected[Word::Brightness] = 11;
    expected[Word::MusicVolume] = 2;
    EXPECT_EQ(words, expected);

    words = Game::defaultOptionsBlock();
    onRow(20, 0);
    frontend.handleInput(Frontend::Right);
    words[Word::Subtitles] = 0;
    frontend.handleInput(Frontend::Back);
    expected = Game::defaultOptionsBlock();
    expected[Word::Subtitles] = 0;
    EXPECT_EQ(words, expected);
}

// "Yes" on the defaults page writes every word but the language; the key bindings stay.
TEST_F(OptionsFrontend, DefaultsKeepLanguageAndBindings) {
    Game::GameSettings settings;
    settings.keyBindings[3] = 0x51;
    const auto bindingsBefore = settings.keyBindings;
    frontend.settings = &settings;
    words.fill(77);
    words[Word::Language] = 3;

    onRow(21, 0);
    frontend.handleInput(Frontend::Accept);
    EXPECT_EQ(words[Word::Brightness], 77) << "No keeps everything";
    EXPECT_EQ(frontend.page, 2);

    onRow(21, 1);
    frontend.handleInput(Frontend::Accept);
    OptionsBlock expected = Game::defaultOptionsBlock();
    expected[Word::Language] = 3;
    EXPECT_EQ(words, expected);
    EXPECT_EQ(settings.keyBindings, bindingsBefore);
    EXPECT_EQ(frontend.page, 2);
}

// Where the cursor stands when a page is entered.
TEST_F(OptionsFrontend, CursorOnEntry) {
    struct Case {
        bool inGame;
        int32_t from, page, language, difficulty, row;
    };
    const Case cases[] = {
        {false, 19, 2, 0, 0, 4},  {true, 19, 2, 0, 0, 2},  {false, 16, 2, 0, 0, 1},  {true, 16, 2, 0, 0, 0},
        {false, 14, 2, 0, 0, 0},  {false, 21, 2, 0, 0, 6}, {false, 0, 2, 0, 0, 0},   {false, 2, 17, 3, 0, 2},
        {false, 2, 17, 1, 0, 3},  {false, 2, 17, 9, 0, 0}, {false, 2, 17, -1, 0, 0}, {false, 2, 14, 0, 5, 1},
        {false, 2, 14, 0, -4, 0}, {false, 2, 15, 2, 1, 0},
    };
    for (const Case& c : cases) {
        frontend.inGame = c.inGame;
        words[Word::Language] = c.language;
        words[Word::Difficulty] = c.difficulty;
        frontend.page = c.from;
        frontend.enterPage(c.page);
        EXPECT_EQ(frontend.page, c.page);
        EXPECT_EQ(frontend.cursor.selected, c.row) << "page " << c.page << " from " << c.from;
        EXPECT_EQ(frontend.previousPage, c.from);
    }

    // Without options every page opens on its first row.
    frontend.options = nullptr;
    frontend.page = 19;
    frontend.enterPage(2);
    EXPECT_EQ(frontend.cursor.selected, 0);
}

// The options list's rows, and where accept and back lead from it; over a paused level it has five
// rows and back returns to the in-game menu on its own row.
TEST_F(OptionsFrontend, OptionsListLeadsToItsPages) {
    EXPECT_EQ(frontend.optionsRows(), (std::vector<int32_t>{14, 15, 17, 18, 19, 20, 21}));
    frontend.showPage(2);
    EXPECT_EQ(frontend.cursor.count, 7);
    for (int32_t row = 0; row < 7; ++row) {
        onRow(2, row);
        frontend.handleInput(Frontend::Accept);
        EXPECT_EQ(frontend.page, frontend.optionsRows()[static_cast<size_t>(row)]);
        frontend.handleInput(Frontend::Back);
        EXPECT_EQ(frontend.page, 2);
        EXPECT_EQ(frontend.cursor.selected, row) << "back puts the cursor on the page's row";
    }
    frontend.handleInput(Frontend::Back);
    EXPECT_EQ(frontend.page, 0);

    frontend.inGame = true;
    frontend.pauseRow = 1;
    EXPECT_EQ(frontend.optionsRows(), (std::vector<int32_t>{15, 18, 19, 20, 21}));
    frontend.enterPage(2);
    EXPECT_EQ(frontend.cursor.count, 5);
    frontend.handleInput(Frontend::Back);
    EXPECT_EQ(frontend.page, Frontend::InGamePage);
    EXPECT_EQ(frontend.pauseRow, 1);

    // The controls page leads into remapping, whose back returns to controls on its first row; the
    // difficulty page outside a new game stores the choice and returns to the list.
    onRow(15, 3);
    frontend.handleInput(Frontend::Accept);
    EXPECT_EQ(frontend.page, 16);
    frontend.handleInput(Frontend::Back);
    EXPECT_EQ(frontend.page, 15);
    EXPECT_EQ(frontend.cursor.selected, 0);
    onRow(14, 1);
    frontend.handleInput(Frontend::Accept);
    EXPECT_EQ(words[Word::Difficulty], 1);
    EXPECT_EQ(frontend.page, 2);

    // Without options accept and back leave the options, the values untouched.
    frontend.options = nullptr;
    onRow(18, 0);
    frontend.handleInput(Frontend::Right);
    EXPECT_EQ(frontend.page, 18);
    frontend.handleInput(Frontend::Accept);
    EXPECT_EQ(frontend.page, Frontend::InGamePage);
    frontend.inGame = false;
    frontend.enterPage(20);
    frontend.handleInput(Frontend::Back);
    EXPECT_EQ(frontend.page, 0);
}

// The language page's choice reloads the text in that language; a language without its file reads the
// base file without a word, and with no file at all the old text stays after one line.
TEST_F(OptionsFrontend, LanguageReloadsTheText) {
    frontend.setLanguage(&words);
    EXPECT_EQ(frontend.text("PLAY"), "Play");
    onRow(17, 3); // German
    const std::string germanLog = logOf([&] { frontend.handleInput(Frontend::Accept); });
    EXPECT_EQ(germanLog, "");
    EXPECT_EQ(words[Word::Language], 1);
    EXPECT_EQ(frontend.text("PLAY"), "Spielen");
    EXPECT_EQ(frontend.page, 2);
    EXPECT_EQ(frontend.levels.size(), 20u) << "the list read again";

    onRow(17, 1); // French: no such file in the sample
    const std::string frenchLog = logOf([&] { frontend.handleInput(Frontend::Accept); });
    EXPECT_EQ(frenchLog, "");
    EXPECT_EQ(words[Word::Language], 2);
    EXPECT_EQ(frontend.text("PLAY"), "Play");

    // A root with the level list but no text file in any language.
    TestSupport::TempDir bare;
    bare.write("initscripts/LEVELS/levels.txt", std::string("LEVEL level01\r\n"));
    words[Word::Language] = 1;
    frontend.gameRoot = bare.str();
    const std::string log = logOf([&] { frontend.reloadText(); });
    EXPECT_EQ(TestSupport::countOf(log, "\n"), 1u) << log;
    EXPECT_THAT(log, testing::StartsWith("menu: "));
    EXPECT_THAT(log, testing::HasSubstr("pc_game.gxt"));
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("_ger")));
    EXPECT_EQ(frontend.text("PLAY"), "Play") << "the old table stays";
    EXPECT_EQ(frontend.levels.size(), 1u);

    // A language word outside the table reads the base file.
    words[Word::Language] = 9;
    frontend.gameRoot = sampleRoot();
    EXPECT_EQ(logOf([&] { frontend.reloadText(); }), "");
    EXPECT_EQ(frontend.text("PLAY"), "Play");
}

} // namespace
