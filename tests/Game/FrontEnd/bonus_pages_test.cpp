#include "tests/Game/FrontEnd/frontend_fixture.h"

#include <gmock/gmock.h>

namespace {

using namespace FrontendTests;
using Game::Frontend;
using testing::Contains;
using testing::Not;

// The sample front end on the bonus list with a progress table; the sample's bonus set has "closed"
// and the pictures of scenes 1 and 2, and only scene 1 has a bonus picture dictionary (p1).
struct BonusPages : SampleFrontend {
    void SetUp() override {
        SampleFrontend::SetUp();
        frontend.progress = &progress;
        frontend.showPage(9);
    }
    void press(int32_t input) { EXPECT_EQ(frontend.handleInput(input).kind, 0); }
    void grade(size_t scene, int32_t value) {
        progress.slots[scene].completed = true;
        progress.slots[scene].grade = value;
    }
    std::vector<Renderer::UiQuad> drawn() {
        std::vector<Renderer::UiQuad> quads;
        frontend.draw(quads);
        return quads;
    }
    // The grade marks drawn below a cell of the top row (x from 0.2 to 0.5 on the left).
    std::string marksOf(const std::vector<Renderer::UiQuad>& quads, bool left) {
        std::string marks;
        for (const Glyph& g : glyphsOf(quads))
            if (std::abs(g.y - 0.3405f) < 1e-5f && (g.x < 0.5f) == left)
                marks += g.c;
        return marks;
    }
    // The pages the tab row visits on repeated right presses from page 0.
    std::vector<int32_t> tabCycle(size_t presses) {
        frontend.bonusRow = 2;
        frontend.bonusPage = 0;
        std::vector<int32_t> seen;
        for (size_t k = 0; k < presses; ++k) {
            frontend.bonusColumn = 1;
            press(Frontend::Right);
            seen.push_back(frontend.bonusPage);
            EXPECT_EQ(frontend.bonusColumn, 0) << "a page change resets the column";
        }
        return seen;
    }

    Game::SceneProgress progress;
};

constexpr float kCellWidth = 0.15f; // 0.2 x the text aspect 0.75

// The best grade decides the marks, the picture and whether accept opens it.
TEST_F(BonusPages, GradeUnlocksThePicture) {
    struct Case {
        int32_t grade;
        const char* marks;
        const char* picture;
        int32_t pageAfterAccept;
    };
    for (const Case& c : {Case{0, "\x9C\x9C\x9C", "closed", 9}, Case{2, "\x9D\x9D\x9C", "closed", 9},
                          Case{3, "\x9D\x9D\x9D", "1", 10}, Case{5, "\x9D\x9D\x9D", "1", 10}}) {
        SCOPED_TRACE(c.grade);
        progress = Game::SceneProgress();
        if (c.grade > 0)
            grade(0, c.grade);
        frontend.page = 9;
        const auto quads = drawn();
        EXPECT_EQ(marksOf(quads, true), c.marks);
        EXPECT_THAT(pictureLines(quads, stores()),
                    Contains(plainLine(0.2f, 0.14f, 0.2f + kCellWidth, 0.34f, "ffc8c8c8", c.picture)));
        press(Frontend::Accept);
        EXPECT_EQ(frontend.page, c.pageAfterAccept);
        EXPECT_EQ(frontend.bonusPictures != nullptr, c.pageAfterAccept == 10);
        frontend.bonusPictures.reset();
    }
}

TEST_F(BonusPages, PicturePageOpensAndClosesWithItsDictionary) {
    grade(0, 3);
    frontend.bonusRow = 1; // a scene of the second row that is not unlocked: nothing
    press(Frontend::Accept);
    EXPECT_EQ(frontend.page, 9);
    EXPECT_FALSE(frontend.bonusPictures);

    for (int32_t leave : {Frontend::Accept, Frontend::Back}) {
        frontend.bonusRow = 0;
        frontend.bonusColumn = 0;
        press(Frontend::Accept);
        ASSERT_EQ(frontend.page, 10);
        EXPECT_EQ(frontend.bonusScene, 0);
        ASSERT_TRUE(frontend.bonusPictures);
        EXPECT_TRUE(frontend.bonusPictures->find("p1"));
        // Other inputs leave the picture up.
        for (int32_t input : {Frontend::Up, Frontend::Down, Frontend::Left, Frontend::Right})
            press(input);
        EXPECT_EQ(frontend.page, 10);
        press(leave);
        EXPECT_EQ(frontend.page, 9) << "input " << leave;
        EXPECT_FALSE(frontend.bonusPictures);
        EXPECT_EQ(frontend.bonusRow, 0) << "the list keeps its cursor";
        EXPECT_EQ(frontend.bonusColumn, 0);
    }

    // Back on the list goes to the main page; the cursor is kept for the next visit.
    frontend.bonusColumn = 1;
    press(Frontend::Back);
    EXPECT_EQ(frontend.page, 0);
    frontend.showPage(9);
    EXPECT_EQ(frontend.bonusColumn, 1);
}

TEST_F(BonusPages, CursorAndTabsSkipClosedPages) {
    struct Case {
        int32_t row, input, rowAfter;
    };
    for (const Case& c : {Case{0, Frontend::Up, 2}, Case{2, Frontend::Down, 0}, Case{2, Frontend::Up, 1},
                          Case{1, Frontend::Down, 2}, Case{0, Frontend::Down, 1}}) {
        frontend.bonusRow = c.row;
        press(c.input);
        EXPECT_EQ(frontend.bonusRow, c.rowAfter) << "from row " << c.row;
    }
    for (int32_t row : {0, 1})
        for (int32_t input : {Frontend::Left, Frontend::Right}) {
            frontend.bonusRow = row;
            frontend.bonusColumn = 0;
            press(input);
            EXPECT_EQ(frontend.bonusColumn, 1);
            EXPECT_EQ(frontend.bonusPage, 0);
        }

    // No progress at all, or one with no page after the first open: the tabs do nothing.
    for (Game::SceneProgress* table : {static_cast<Game::SceneProgress*>(nullptr), &progress}) {
        frontend.progress = table;
        frontend.bonusRow = 2;
        frontend.bonusPage = 0;
        frontend.bonusColumn = 1;
        press(Frontend::Right);
        press(Frontend::Left);
        EXPECT_EQ(frontend.bonusPage, 0);
        EXPECT_EQ(frontend.bonusColumn, 1);
    }
    frontend.progress = &progress;

    // Pages 1 and 2 open (scenes 1 to 8 completed).
    for (size_t i = 0; i < 8; ++i)
        grade(i, 1);
    EXPECT_EQ(tabCycle(4), (std::vector<int32_t>{1, 2, 0, 1}));
    frontend.bonusPage = 0;
    press(Frontend::Left);
    EXPECT_EQ(frontend.bonusPage, 2);

    // Everything unlocked: five pages, never a page of the bonus scenes.
    progress.unlockAll = true;
    EXPECT_EQ(tabCycle(6), (std::vector<int32_t>{1, 2, 3, 4, 0, 1}));
    frontend.bonusPage = 4;
    frontend.bonusRow = 0;
    const auto glyphs = glyphsOf(drawn());
    EXPECT_EQ(textAt(glyphs, 0.78f), "1-45-89-1213-1617-20");
    // Accept on the tab row does nothing.
    frontend.bonusRow = 2;
    press(Frontend::Accept);
    EXPECT_EQ(frontend.page, 9);
}

TEST_F(BonusPages, ListLayout) {
    grade(0, 3);
    grade(1, 2);
    frontend.bonusColumn = 1;
    auto quads = drawn();
    auto lines = pictureLines(quads, stores());
    // Cell (0, 1) selected with scene 2's closed picture, cell (0, 0) not selected with its own.
    EXPECT_THAT(lines, Contains(plainLine(0.65f, 0.14f, 0.8f, 0.34f, "ffc8c8c8", "closed")));
    EXPECT_THAT(lines, Contains(plainLine(0.2f, 0.14f, 0.35f, 0.34f, "ff606060", "1")));
    EXPECT_THAT(lines, Contains(plainLine(0.2f, 0.44f, 0.35f, 0.64f, "ff606060", "closed")));
    EXPECT_EQ(frontend.text("BONFEA"), "Bonus");

    // The marks: three glyphs at 0.7 centred below the cell on a panel, black on grey when selected.
    const float marksWidth = 3 * 0.03f * 0.7f * 0.75f;
    const float tx = 0.65f + kCellWidth / 2 - marksWidth / 2;
    EXPECT_THAT(lines, Contains(plainLine(tx - 0.01f, 0.34f, tx + marksWidth + 0.01f, 0.34f + 0.028f + 0.005f,
                                          "ff969696")));
    const float leftTx = 0.2f + kCellWidth / 2 - marksWidth / 2;
    EXPECT_THAT(lines,
                Contains(plainLine(leftTx - 0.01f, 0.34f, leftTx + marksWidth + 0.01f, 0.373f, "ff000000")));
    for (const Glyph& g : glyphsOf(quads))
        if (std::abs(g.y - 0.3405f) < 1e-5f) {
            EXPECT_NEAR(g.scaleY, 0.7f, 1e-5f);
            EXPECT_EQ(g.colour, g.x > 0.5f ? 0xff000000u : 0xffb4b4b4u);
        }
    EXPECT_EQ(marksOf(quads, false), "\x9D\x9D\x9C");
    EXPECT_EQ(textAt(glyphsOf(quads), 0.6405f), "\x9C\x9C\x9C\x9C\x9C\x9C");

    // Only the first page open: its tab alone at 0.48, and the back prompt.
    auto glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.78f), "1-4");
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.78f) < 1e-5f) {
            EXPECT_NEAR(g.x, 0.48f, 1e-5f);
            break;
        }
    EXPECT_EQ(textAt(glyphs, 0.86f), "ESCBACK");

    // Without a progress every cell is closed with three missed marks.
    frontend.progress = nullptr;
    quads = drawn();
    lines = pictureLines(quads, stores());
    EXPECT_THAT(lines, Contains(plainLine(0.2f, 0.14f, 0.35f, 0.34f, "ff606060", "closed")));
    EXPECT_THAT(lines, Not(Contains(plainLine(0.2f, 0.14f, 0.35f, 0.34f, "ff606060", "1"))));
    EXPECT_EQ(textAt(glyphsOf(quads), 0.3405f), "\x9C\x9C\x9C\x9C\x9C\x9C");
    frontend.bonusRow = 0;
    frontend.bonusColumn = 0;
    press(Frontend::Accept);
    EXPECT_EQ(frontend.page, 9);

    // Two open later pages: the row starts at 0.389 and steps 0.074 then 0.08.
    frontend.progress = &progress;
    for (size_t i = 0; i < 8; ++i)
        grade(i, 3);
    frontend.bonusRow = 2;
    frontend.bonusPage = 2;
    glyphs = glyphsOf(drawn());
    EXPECT_EQ(textAt(glyphs, 0.78f), "1-45-89-12");
    std::vector<Glyph> tabs;
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.78f) < 1e-5f)
            tabs.push_back(g);
    ASSERT_EQ(tabs.size(), 10u);
    EXPECT_NEAR(tabs[0].x, 0.389f, 1e-5f);
    EXPECT_NEAR(tabs[3].x, 0.389f + 0.074f, 1e-5f);
    EXPECT_NEAR(tabs[6].x, 0.389f + 0.074f + 0.08f, 1e-5f);
    EXPECT_EQ(tabs[6].colour, 0xff000000u) << "the shown page's tab is selected";
    EXPECT_EQ(tabs[0].colour, 0xffb4b4b4u);
}

// The picture page: black, the picture stretched over it, and after the best grade the reward line.
TEST_F(BonusPages, PicturePageAndRewardLine) {
    const std::string black = plainLine(0, 0, 1, 1, "ff000000");
    const std::string band = plainLine(0, 0.85f, 1, 1, "a4000000");
    struct Case {
        int32_t scene, grade;
        const char* line; // nullptr: no band
    };
    for (const Case& c : {Case{0, 5, "A,A,A,A..."}, Case{6, 5, "G,G,G,G..."}, Case{7, 5, "...H,H,H,H"},
                          Case{13, 5, "...N,N,N,N"}, Case{15, 5, "...N,N,N,N"}, Case{19, 5, "...N,N,N,N"},
                          Case{0, 4, nullptr}, Case{7, 3, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.scene) + " grade " + std::to_string(c.grade));
        progress = Game::SceneProgress();
        progress.unlockAll = true; // every page open, so that the cursor may stand on it
        grade(static_cast<size_t>(c.scene), c.grade);
        frontend.bonusPage = c.scene / 4;
        frontend.bonusRow = c.scene % 4 / 2;
        frontend.bonusColumn = c.scene % 2;
        frontend.page = 9;
        press(Frontend::Accept);
        ASSERT_EQ(frontend.page, 10);
        const auto quads = drawn();
        auto withPictures = stores();
        withPictures.push_back(frontend.bonusPictures.get());
        const auto lines = pictureLines(quads, withPictures);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], black);
        const std::string picture = plainLine(0, 0, 1, 1, "ffb4b4b4", "p1");
        if (c.scene == 0)
            EXPECT_EQ(lines.at(1), picture);
        else
            EXPECT_THAT(lines, Not(Contains(testing::HasSubstr("ffb4b4b4"))))
                << "a missing dictionary leaves the page black";
        const auto glyphs = glyphsOf(quads);
        if (!c.line) {
            EXPECT_THAT(lines, Not(Contains(band)));
            EXPECT_TRUE(glyphs.empty());
            press(Frontend::Back);
            continue;
        }
        EXPECT_THAT(lines, Contains(band));
        EXPECT_EQ(textAt(glyphs, 0.88f), c.line);
        ASSERT_FALSE(glyphs.empty());
        // The small font at scale 1, centred: 14 characters, spaces included, of 0.03 x 0.75.
        const float width = 14 * 0.03f * 0.75f;
        EXPECT_NEAR(glyphs.front().x, 0.5f - width / 2, 1e-5f);
        EXPECT_NEAR(glyphs.front().scaleY, 1.0f, 1e-5f);
        EXPECT_EQ(glyphs.front().colour, 0xff808080u);
        press(Frontend::Back);
    }

    // Without the small font the band is drawn without its text.
    frontend.smallFont = nullptr;
    frontend.bonusRow = 0;
    frontend.bonusColumn = 0;
    frontend.bonusPage = 0;
    progress = Game::SceneProgress();
    grade(0, 5);
    press(Frontend::Accept);
    const auto quads = drawn();
    EXPECT_THAT(pictureLines(quads, stores()), Contains(band));
    EXPECT_TRUE(glyphsOf(quads).empty());
}

TEST_F(BonusPages, ClosedPageLeftOpenAfterLoadingAnEarlierSaveMovesToTheFirstOpenPage) {
    progress.unlockAll = true;
    frontend.bonusPage = 3;
    frontend.bonusRow = 0;
    frontend.bonusColumn = 0;
    press(Frontend::Back);

    // An earlier save: only scene 1 played, with the grade that opens its picture.
    progress.reset();
    progress.unlockAll = false;
    grade(0, 3);
    frontend.showPage(9);
    EXPECT_EQ(frontend.bonusPage, 0);
    press(Frontend::Accept);
    EXPECT_EQ(frontend.page, 10);
    EXPECT_EQ(frontend.bonusScene, 0);
    press(Frontend::Back);

    // The open pages shrink while the list is up.
    progress.unlockAll = true;
    frontend.bonusPage = 2;
    progress.unlockAll = false;
    press(Frontend::Accept);
    EXPECT_EQ(frontend.bonusScene, 0);
    EXPECT_EQ(frontend.page, 10);
}

} // namespace
