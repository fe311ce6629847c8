#include "tests/Game/FrontEnd/frontend_fixture.h"

#include <gmock/gmock.h>

namespace {

using namespace FrontendTests;
using Game::Frontend;
using Game::FrontendAction;

// The sample front end on the scene-select page, with a progress of the first four scenes completed
// (so the second story page is open) and scene 1 with grade 3.
struct SceneSelect : SampleFrontend {
    void SetUp() override {
        SampleFrontend::SetUp();
        for (size_t i = 0; i < 4; ++i) {
            progress.slots[i].completed = true;
            progress.slots[i].grade = i == 0 ? 3 : 1;
        }
        frontend.progress = &progress;
        frontend.showPage(1);
    }
    FrontendAction press(int32_t input) { return frontend.handleInput(input); }
    // The pages the tab row visits on repeated right presses from page 0.
    std::vector<int32_t> tabCycle(size_t presses) {
        frontend.sceneRow = 2;
        frontend.scenePage = 0;
        std::vector<int32_t> seen;
        for (size_t k = 0; k < presses; ++k) {
            frontend.sceneColumn = 1;
            press(Frontend::Right);
            seen.push_back(frontend.scenePage);
            EXPECT_EQ(frontend.sceneColumn, 0) << "a page change resets the column";
        }
        return seen;
    }
    Game::SceneProgress progress;
};

TEST_F(SceneSelect, CursorRowsColumnsAndTabs) {
    struct Case {
        int32_t row, input, rowAfter;
    };
    for (const Case& c : {Case{0, Frontend::Up, 2}, Case{2, Frontend::Down, 0}, Case{2, Frontend::Up, 1},
                          Case{1, Frontend::Down, 2}, Case{0, Frontend::Down, 1}}) {
        frontend.sceneRow = c.row;
        EXPECT_EQ(press(c.input).kind, 0);
        EXPECT_EQ(frontend.sceneRow, c.rowAfter) << "from row " << c.row;
    }
    // On the grid left and right flip the column and never change the page.
    for (int32_t row : {0, 1})
        for (int32_t input : {Frontend::Left, Frontend::Right}) {
            frontend.sceneRow = row;
            frontend.sceneColumn = 0;
            press(input);
            EXPECT_EQ(frontend.sceneColumn, 1);
            press(input);
            EXPECT_EQ(frontend.sceneColumn, 0);
            EXPECT_EQ(frontend.scenePage, 0);
        }

    EXPECT_EQ(tabCycle(3), (std::vector<int32_t>{1, 0, 1})) << "two open pages, the bonus closed";
    // Scenes 1 to 5 graded above 2 open the bonus page: six tabs, the closed story pages skipped.
    progress.slots[4].completed = true;
    for (size_t i = 0; i < 5; ++i)
        progress.slots[i].grade = 3;
    EXPECT_EQ(tabCycle(4), (std::vector<int32_t>{1, 5, 0, 1}));
    frontend.scenePage = 0;
    press(Frontend::Left);
    EXPECT_EQ(frontend.scenePage, 5);
    // Only the first page open: the tab row does nothing.
    progress = Game::SceneProgress();
    frontend.scenePage = 0;
    frontend.sceneColumn = 1;
    press(Frontend::Right);
    EXPECT_EQ(frontend.scenePage, 0);
    EXPECT_EQ(frontend.sceneColumn, 1);
    // Without a progress all six pages are open.
    frontend.progress = nullptr;
    EXPECT_EQ(tabCycle(6), (std::vector<int32_t>{1, 2, 3, 4, 5, 0}));
}

TEST_F(SceneSelect, AcceptStartsAnOpenScene) {
    // No game yet: the new game's pages come first, returning here on back.
    frontend.sceneColumn = 1;
    EXPECT_EQ(press(Frontend::Accept).kind, 0);
    EXPECT_EQ(frontend.page, 20);
    EXPECT_TRUE(frontend.newGamePending);
    EXPECT_EQ(frontend.newGameReturnPage, 1);
    frontend.showPage(1);

    progress.currentScene = 0; // after a new game
    struct Case {
        int32_t page, row, column, kind, scene;
    };
    for (const Case& c : {Case{0, 0, 1, 1, 2}, Case{1, 0, 0, 1, 5}, Case{1, 0, 1, 0, 0}, Case{0, 2, 0, 0, 0},
                          Case{5, 0, 0, 1, 1}}) { // the closed bonus page: back on the first page
        frontend.scenePage = c.page;
        frontend.sceneRow = c.row;
        frontend.sceneColumn = c.column;
        const FrontendAction action = press(Frontend::Accept);
        EXPECT_EQ(action.kind, c.kind) << "page " << c.page << " row " << c.row << " column " << c.column;
        EXPECT_EQ(action.scene, c.scene);
        EXPECT_FALSE(action.useCheckpoint);
        EXPECT_EQ(frontend.page, 1);
    }
    // With everything unlocked the bonus scenes can be chosen.
    progress.unlockAll = true;
    frontend.scenePage = 5;
    frontend.sceneRow = 1;
    frontend.sceneColumn = 1;
    EXPECT_EQ(press(Frontend::Accept).scene, 24);

    press(Frontend::Back);
    EXPECT_EQ(frontend.page, 0);
    frontend.showPage(1);
    EXPECT_EQ(frontend.scenePage, 5) << "the cursor stays where the player left it";
}

TEST_F(SceneSelect, GridMarksAndTabRow) {
    std::vector<Renderer::UiQuad> quads;
    frontend.draw(quads);
    const auto lines = pictureLines(quads, stores());
    const float w = 0.15f;
    // Scene 1 selected with its thumbnail, scene 2 open, scenes 3 and 4 open but without a picture of
    // their own in the sample.
    EXPECT_THAT(lines, testing::Contains(plainLine(0.2f, 0.14f, 0.2f + w, 0.34f, "ffc8c8c8", "1")));
    EXPECT_THAT(lines, testing::Contains(plainLine(0.8f - w, 0.14f, 0.8f, 0.34f, "ff606060", "2")));
    EXPECT_THAT(lines, testing::Contains(plainLine(0.2f, 0.44f, 0.2f + w, 0.64f, "ff606060", "closed")));
    EXPECT_THAT(lines, testing::Contains(plainLine(0.8f - w, 0.44f, 0.8f, 0.64f, "ff606060", "closed")));

    std::vector<Glyph> marks;
    for (const Glyph& g : glyphsOf(quads))
        if (std::abs(g.y - 0.29f) < 1e-5f)
            marks.push_back(g);
    ASSERT_EQ(marks.size(), 10u) << "scenes 1 and 2 are completed";
    const std::string expected = "\x9D\x9D\x9D\x9C\x9C";
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(marks[k].c, expected[k]) << k;
        EXPECT_EQ(marks[k].colour, 0x64ffffffu);
        EXPECT_NEAR(marks[k].scaleX, 0.495f, 1e-5f);
        EXPECT_NEAR(marks[k].scaleY, 0.66f, 1e-5f);
    }
    EXPECT_NEAR(marks[0].x, 0.2075f, 1e-5f);

    // Titles below the cells: the open scenes' two lines.
    const auto glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.3405f), "SAMPLESCENESAMPLESCENE");
    EXPECT_EQ(textAt(glyphs, 0.3405f + 0.028f + 0.005f), "THEYARDTHEALLEY");
    EXPECT_EQ(textAt(glyphs, 0.6405f), "LVL3LVL4");

    // One open story page after the first, the bonus page closed: the row starts at 0.436.
    std::vector<Glyph> tabs;
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.78f) < 1e-5f)
            tabs.push_back(g);
    EXPECT_EQ(textAt(glyphs, 0.78f), "1-45-8");
    ASSERT_FALSE(tabs.empty());
    EXPECT_NEAR(tabs[0].x, 0.436f, 1e-5f);
    EXPECT_NEAR(tabs[3].x, 0.436f + 0.074f, 1e-5f);

    // Without a progress: every story scene open, no marks, all six tabs with the row shifted left by
    // half the bonus label and 0.0135.
    frontend.progress = nullptr;
    frontend.scenePage = 5;
    frontend.sceneRow = 2;
    quads.clear();
    frontend.draw(quads);
    const auto bonus = glyphsOf(quads);
    EXPECT_EQ(textAt(bonus, 0.29f), "");
    EXPECT_EQ(textAt(bonus, 0.3405f), "") << "the bonus page has no cells without a progress";
    EXPECT_EQ(textAt(bonus, 0.78f), "1-45-89-1213-1617-20BONUS");
    const float bonusWidth = 5 * 0.03f * 0.7f * 0.75f;
    for (const Glyph& g : bonus)
        if (std::abs(g.y - 0.78f) < 1e-5f) {
            EXPECT_NEAR(g.x, 0.294f - (bonusWidth + 0.027f) * 0.5f, 1e-5f);
            break;
        }
    for (const Glyph& g : bonus) {
        if (std::abs(g.y - 0.78f) < 1e-5f) {
            EXPECT_EQ(g.colour, g.c == 'B' || g.c == 'O' || g.c == 'N' || g.c == 'U' || g.c == 'S'
                                    ? 0xff000000u
                                    : 0xffb4b4b4u);
        }
    }
}

TEST(SceneSelectPageCursor, ClosedPageLeftOpenAfterANewGameMovesToTheFirstOpenPage) {
    // The player left the page on the last story page of a finished game, then began a new one: that
    // page is closed now, the tabs cannot move with one open page, and scene 1 must still be reachable.
    Game::ExeTables saved = Game::ExeTables::instance();
    Game::ExeTables::instance().fontTexture = "fontA";
    Game::Frontend frontend;
    logOf([&] { frontend.load(sampleRoot(), ""); });
    Game::SceneProgress progress;
    progress.unlockAll = true;
    frontend.progress = &progress;
    frontend.showPage(1);
    frontend.scenePage = 4;
    frontend.sceneRow = 0;
    frontend.sceneColumn = 0;
    frontend.handleInput(Frontend::Back);

    progress.reset();
    progress.unlockAll = false;
    progress.currentScene = 0;
    frontend.showPage(1);
    EXPECT_EQ(frontend.scenePage, 0);
    const FrontendAction action = frontend.handleInput(Frontend::Accept);
    EXPECT_EQ(action.kind, 1);
    EXPECT_EQ(action.scene, 1);

    // The same when the open pages shrink while the page is up.
    progress.unlockAll = true;
    frontend.scenePage = 5;
    progress.unlockAll = false;
    frontend.sceneRow = 0;
    EXPECT_EQ(frontend.handleInput(Frontend::Accept).scene, 1);
    Game::ExeTables::instance() = saved;
}

} // namespace
