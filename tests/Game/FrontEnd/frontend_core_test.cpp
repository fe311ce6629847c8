/*
 * Exercises the menu front end: MenuCursor's clamping, wrapping and scrolling; handleInput's page
 * changes from the main page, from the quit question and from pages that only step back; loading
 * the shared sample root and smaller MenuRoot trees with art, fonts or the level list taken away;
 * and the jitter offsets, which must match an std::mt19937 seeded with 20822 draw for draw. The
 * SampleFrontend fixture loads a fresh Frontend before each test, so each of its tests starts on
 * page 0 with the cursor on row 0.
 */
#include "Game/FrontEnd/jitter.h"
#include "tests/Game/FrontEnd/frontend_fixture.h"
#include "tests/support/font_writer.h"
#include "tests/support/gxt_writer.h"
#include "tests/support/log_text.h"
#include "tests/support/rw_writer.h"
#include "tests/support/sample_hud.h"
#include "tests/support/sample_inventory.h"
#include "tests/support/sample_menu_art.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/sample_session_art.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

using namespace FrontendTests;
using Game::Frontend;
using Game::MenuCursor;
using testing::EndsWith;
using testing::StartsWith;

TEST(MenuCursor, ResetClampsAndMovesWrapAndScroll) {
    MenuCursor cursor;
    // A negative row count clamps to 0 and a visible count below 1 rises to 1, so the next and
    // previous calls that follow have no rows to move over.
    cursor.reset(-3, 0);
    EXPECT_EQ(cursor.count, 0);
    EXPECT_EQ(cursor.visible, 1);
    cursor.next();
    cursor.previous();
    EXPECT_EQ(cursor.selected, 0) << "a list without rows ignores up and down";

    cursor.reset(10, 4);
    for (int i = 0; i < 5; ++i)
        cursor.next();
    EXPECT_EQ(cursor.selected, 5);
    // Scrolling keeps the selection on the last visible row: first = 5 - 4 + 1 = 2.
    EXPECT_EQ(cursor.first, 2);

    cursor.reset(10, 4);
    cursor.previous();
    EXPECT_EQ(cursor.selected, 9) << "row 0 wraps to the last row";
    // Wrapping to row 9 scrolls so that row is the last of the four visible: 9 - 4 + 1 = 6.
    EXPECT_EQ(cursor.first, 6);
    cursor.next();
    EXPECT_EQ(cursor.selected, 0);
    EXPECT_EQ(cursor.first, 0) << "wrapping to the top scrolls back up";
}

// Menu inputs on the main page and the quit question, from a freshly opened main page.
TEST_F(SampleFrontend, MainPageAndQuitQuestionInputs) {
    using F = Frontend;
    // Inputs are fed in order after open, and the page, the selected row and the kind of the last
    // returned action are checked at the end.
    struct Case {
        std::vector<int32_t> inputs;
        int32_t page, selected, lastKind;
    };
    // The main-page rows run Play, Scene Select, Load Game, Settings, Bonus, Quit; Accept on them
    // leads to pages 1, 4, 2, 9 and 3, and kind 3 is what a quit from the question returns.
    const Case cases[] = {
        {{F::Up}, 0, 5, 0},                                         // PLAY -> QUITPRG
        {{F::Up, F::Down}, 0, 0, 0},                                // QUITPRG -> PLAY
        {{F::Left}, 0, 0, 0},                                       // no move
        {{F::Right}, 0, 0, 0},                                      //
        {{F::Back}, 3, 1, 0},                                       // the question opens on QUESNO
        {{F::Back, F::Accept}, 0, 0, 0},                            // QUESNO returns to the main page
        {{F::Back, F::Back}, 0, 0, 0},                              //
        {{F::Back, F::Right}, 3, 1, 0},                             //
        {{F::Back, F::Up, F::Accept}, 3, 0, 3},                     // QUESYES quits
        {{F::Back, F::Up, 9}, 3, 0, 3},                             // an unknown input counts as accept
        {{F::Down, F::Accept}, 1, 0, 0},                            // scene select
        {{F::Down, F::Down, F::Accept}, 4, 0, 0},                   // load or new game
        {{F::Down, F::Down, F::Down, F::Accept}, 2, 0, 0},          // options
        {{F::Down, F::Down, F::Down, F::Down, F::Accept}, 9, 0, 0}, // bonus list
        {{F::Down, F::Down, F::Down, F::Down, F::Down, F::Accept}, 3, 1, 0}, // the quit question
    };
    for (const Case& c : cases) {
        // Reopening resets the page and the cursor between cases, so no case inherits the state of
        // the one before.
        frontend.open();
        // Every case has at least one input, so action is always assigned before its kind is
        // checked.
        Game::FrontendAction action;
        for (int32_t input : c.inputs)
            action = frontend.handleInput(input);
        SCOPED_TRACE(testing::PrintToString(c.inputs));
        EXPECT_EQ(frontend.page, c.page);
        EXPECT_EQ(frontend.cursor.selected, c.selected);
        EXPECT_EQ(frontend.cursor.first, 0) << "six rows with six visible never scroll";
        EXPECT_EQ(action.kind, c.lastKind);
    }

    frontend.open();
    // Accept on Play starts scene 1 from its checkpoint, as kind 1.
    const Game::FrontendAction play = frontend.handleInput(F::Accept);
    EXPECT_EQ(play.kind, 1);
    EXPECT_EQ(play.scene, 1);
    EXPECT_TRUE(play.useCheckpoint);
}

// The pages whose own handlers come later answer with one step each.
TEST_F(SampleFrontend, PagesWithoutTheirOwnHandler) {
    // The page to show, the inGame flag to set after showing it, and the page Back must lead to.
    struct Case {
        int32_t page;
        bool inGame;
        int32_t back;
    };
    // Back from the scene list and from page 16 returns to the main page, from 5 to 4, and from 21
    // while in game to 11; Up changes nothing on any of them.
    for (const Case& c : {Case{1, false, 0}, Case{5, false, 4}, Case{21, true, 11}, Case{16, false, 0}}) {
        frontend.showPage(c.page);
        EXPECT_EQ(frontend.page, c.page);
        // This is set after showPage, so only the inputs that follow see it.
        frontend.inGame = c.inGame;
        EXPECT_EQ(frontend.handleInput(Frontend::Up).kind, 0);
        EXPECT_EQ(frontend.page, c.page);
        EXPECT_EQ(frontend.handleInput(Frontend::Back).kind, 0);
        EXPECT_EQ(frontend.page, c.back) << "back from page " << c.page;
    }
}

TEST_F(SampleFrontend, LoadsTheSampleRoot) {
    EXPECT_TRUE(loaded) << loadLog;
    // The sample level list: the sample level, then the second level for scenes 2 to 20.
    const std::string line =
        "menu: 20 scenes, " +
        std::to_string(TestSupport::withInventoryTexts(TestSupport::sampleGameTexts()).size()) +
        " text entries\n";
    EXPECT_EQ(loadLog, line);
    ASSERT_NE(frontend.menuFont, nullptr);
    // Fonts are picked by number: 2 for the menu, 1 for small text, 3 for the loading screen.
    EXPECT_EQ(frontend.menuFont->id, 2u);
    ASSERT_NE(frontend.smallFont, nullptr);
    EXPECT_EQ(frontend.smallFont->id, 1u);
    ASSERT_NE(frontend.loadingFont, nullptr);
    EXPECT_EQ(frontend.loadingFont->id, 3u);
    EXPECT_NE(frontend.logo, nullptr);
    EXPECT_EQ(frontend.sceneThumbnails.size(), 20u) << "one for each list entry";
    EXPECT_EQ(frontend.text("PLAY"), "Play");
    // An unknown key comes back unchanged instead of empty.
    EXPECT_EQ(frontend.text("NOSUCHKEY"), "NOSUCHKEY");
    EXPECT_EQ(frontend.listItems(0),
              (std::vector<std::string>{"Play", "Scene Select", "Load Game", "Settings", "Bonus", "Quit"}));
    EXPECT_EQ(frontend.listItems(3), (std::vector<std::string>{"Yes", "No"}));
    // The scene list page has no fixed rows.
    EXPECT_TRUE(frontend.listItems(1).empty());
    EXPECT_EQ(frontend.page, 0);
    EXPECT_EQ(frontend.cursor.count, 6);
    EXPECT_EQ(frontend.cursor.visible, 6);
}

// A small root with only what the menus read: fonts, page sets, the LOAD art, the front-end
// dictionary, the game text and the level list.
struct MenuRoot {
    // Writes the font file, the menu art for LEVEL01, a front-end dictionary with one 16-cell
    // glyph grid named fontA, the game text and a two-level list with CRLF line ends, so a load
    // here counts 2 scenes.
    MenuRoot() {
        TestSupport::writeSampleFontFile(dir.path());
        TestSupport::writeSampleMenuArt(dir.path(), "LEVEL01");
        writeDictionary("pictures/frontend_pc.txd", {TestSupport::sampleGlyphGrid("fontA", 16)});
        dir.write("levels/GLOBAL/PC_TEXT/pc_game.gxt", TestSupport::writeGxt(TestSupport::sampleGameTexts()));
        dir.write("initscripts/LEVELS/levels.txt", std::string("LEVEL level01\r\nLEVEL level02\r\n"));
    }
    void writeDictionary(const std::string& relative,
                         const std::vector<TestSupport::RwWriter::NativeTexture>& pictures) {
        dir.write(relative, TestSupport::RwWriter::texDictionary(pictures, 1));
    }
    TestSupport::TempDir dir;
};

TEST(FrontendLoad, IncompleteArtAndMissingSets) {
    {
        MenuRoot root;
        // Replaces the main page set with one that holds only a background picture.
        root.writeDictionary("pictures/MENU/main_ep.txd", {TestSupport::plain("background", {0, 0, 160})});
        Frontend frontend;
        bool loaded = true;
        const std::string log = logOf([&] { loaded = frontend.load(root.dir.str(), ""); });
        EXPECT_FALSE(loaded) << "the main set has no lcd";
        EXPECT_THAT(log, EndsWith(" text entries (incomplete: missing font, page art or levels.txt)\n"));
        // An incomplete load still logs only its one summary line, with the reason appended.
        EXPECT_EQ(TestSupport::countOf(log, "\n"), 1u) << log;
    }
    {
        MenuRoot root;
        std::filesystem::remove(root.dir.path() / "pictures/MENU/scene_ep.txd");
        Frontend frontend;
        bool loaded = false;
        const std::string log = logOf([&] { loaded = frontend.load(root.dir.str(), ""); });
        EXPECT_TRUE(loaded) << log;
        // The missing scene set adds one more menu line before the summary.
        EXPECT_EQ(TestSupport::countOf(log, "menu: "), 2u) << log;
        // Only the game texts count here, because MenuRoot writes no inventory texts.
        EXPECT_THAT(log, EndsWith("menu: 2 scenes, " + std::to_string(TestSupport::sampleGameTexts().size()) +
                                  " text entries\n"));
        ASSERT_NE(frontend.sceneSet, nullptr) << "a set that cannot be read is empty, not missing";
        EXPECT_TRUE(frontend.sceneSet->store.entries.empty());
        EXPECT_EQ(frontend.sceneSet->background, nullptr);
        EXPECT_NE(frontend.settingsSet->background, nullptr) << "the sets after it still load";
        EXPECT_NE(frontend.ingameSet->lcd, nullptr);
    }
    {
        MenuRoot root;
        std::filesystem::remove(root.dir.path() / "initscripts/FONTS/font.dat");
        std::filesystem::remove(root.dir.path() / "initscripts/LEVELS/levels.txt");
        Frontend frontend;
        bool loaded = true;
        const std::string log = logOf([&] { loaded = frontend.load(root.dir.str(), ""); });
        EXPECT_FALSE(loaded);
        // The missing files add menu lines before the summary, which reports 0 scenes.
        EXPECT_EQ(TestSupport::countOf(log, "menu: "), 3u) << log;
        EXPECT_THAT(log, EndsWith("menu: 0 scenes, " + std::to_string(TestSupport::sampleGameTexts().size()) +
                                  " text entries (incomplete: missing font, page art or levels.txt)\n"));
        EXPECT_EQ(frontend.menuFont, nullptr);
    }
}

// Two fonts numbered 2: the later one is the menu font.
TEST(FrontendLoad, LaterFontOfANumberWins) {
    MenuRoot root;
    std::vector<TestSupport::TestFontBlock> blocks = TestSupport::sampleFontBlocks();
    // blocks[1] is the font numbered 2; its copy differs only in line height, so the height read
    // back shows which one was kept.
    blocks.push_back(blocks[1]);
    blocks.back().lineHeight = 0.5f;
    root.dir.write("initscripts/FONTS/font.dat", TestSupport::fontFileBytes(blocks));
    Frontend frontend;
    logOf([&] { frontend.load(root.dir.str(), ""); });
    ASSERT_NE(frontend.menuFont, nullptr);
    EXPECT_EQ(frontend.menuFont->lineHeight, 0.5f);
}

// The reference draw, written out from the generator's raw outputs.
float referenceComponent(std::mt19937& random) {
    // Divides the raw 32-bit output by 2^32 in float and maps [0, 1) onto [-0.008, 0.008); an
    // output near 2^32 rounds to exactly 1.0 in float and is drawn again instead of yielding
    // 0.008.
    for (;;) {
        const float u = static_cast<float>(random()) / 4294967296.0f;
        if (u < 1.0f)
            return u * 0.016f - 0.008f;
    }
}

TEST(FrontendJitter, SameSequenceOnEveryRun) {
    Frontend first, second;
    // Every new Frontend must reproduce this generator's sequence from its first update onward.
    std::mt19937 reference(20822);
    for (int frame = 0; frame < 500; ++frame) {
        first.update(0.016f);
        second.update(0.016f);
        // Each update redraws four pairs of two components, eight draws in pair-then-component
        // order, and both frontends see the same values.
        for (size_t pair = 0; pair < 4; ++pair)
            for (size_t k = 0; k < 2; ++k) {
                const float expected = referenceComponent(reference);
                ASSERT_EQ(first.jitter[pair][k], expected) << "frame " << frame;
                ASSERT_EQ(second.jitter[pair][k], expected);
                ASSERT_GE(expected, -0.008f);
                ASSERT_LT(expected, 0.008f);
            }
    }
}

TEST(FrontendJitter, AnOutputThatRoundsToOneIsDrawnAgain) {
    // A scripted generator: it returns the outputs in order and counts the draws in next; at
    // throws if more are drawn than scripted.
    struct Stub {
        std::vector<uint32_t> outputs;
        size_t next = 0;
        uint32_t operator()() { return outputs.at(next++); }
    };
    // 0xFFFFFFC0 divided by 2^32 rounds to 1.0 in float, so it is rejected; the following 0 gives
    // 0 * 0.016 - 0.008 = -0.008 after exactly two draws.
    Stub stub{{0xFFFFFFC0u, 0u}};
    EXPECT_EQ(Game::jitterComponent(stub), -0.008f);
    EXPECT_EQ(stub.next, 2u);
    Stub high{{0x80000000u}};
    // 0x80000000 is half of 2^32: 0.5 * 0.016 - 0.008 = 0, up to float rounding.
    EXPECT_FLOAT_EQ(Game::jitterComponent(high), 0.0f);
}

} // namespace
