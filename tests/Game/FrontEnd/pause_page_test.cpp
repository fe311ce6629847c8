#include "Game/Runtime/screen_messages.h"
#include "Game/Saves/save_file.h"
#include "tests/Game/FrontEnd/frontend_fixture.h"

#include <gmock/gmock.h>

#include <cctype>
#include <set>

namespace {

using namespace FrontendTests;
using Game::Frontend;
using Game::FrontendAction;
using testing::Contains;

constexpr uint32_t kSelectionBar = 0xff969696;

struct PauseFrontend : SampleFrontend {
    void pause(bool withCheckpoint, std::vector<std::string> goals = {}) {
        frontend.setLevels(std::move(goals), withCheckpoint ? std::make_shared<Game::SaveFile>() : nullptr);
    }
    FrontendAction press(std::initializer_list<int32_t> inputs) {
        FrontendAction last;
        for (int32_t input : inputs)
            last = frontend.handleInput(input);
        return last;
    }
    std::vector<Renderer::UiQuad> drawn() {
        std::vector<Renderer::UiQuad> quads;
        frontend.draw(quads);
        return quads;
    }
    // The height of the selection bar's row: the bar starts 0.0005 above its text.
    float selectedRowY(const std::vector<Renderer::UiQuad>& quads) const {
        for (const auto& q : quads)
            if (!q.texture && q.colour == kSelectionBar)
                return q.rect[1] + 0.0005f;
        return -1;
    }
};

TEST_F(PauseFrontend, RowsFollowTheCheckpoint) {
    struct Case {
        bool checkpoint;
        std::vector<std::pair<float, std::string>> rows;
    };
    const Case cases[] = {
        {false, {{0.68f, "Settings"}, {0.728f, "Quit"}, {0.776f, "Continue"}}},
        {true, {{0.68f, "Settings"}, {0.728f, "Save Game"}, {0.776f, "Quit"}, {0.824f, "Continue"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkpoint);
        frontend.pauseRow = 3;
        pause(c.checkpoint);
        EXPECT_EQ(frontend.page, Frontend::InGamePage);
        EXPECT_TRUE(frontend.inGame);
        const auto quads = drawn();
        const auto glyphs = glyphsOf(quads);
        for (const auto& [y, row] : c.rows) {
            std::string drawnText; // the glyphs: upper case, no spaces
            for (char ch : row)
                if (ch != ' ')
                    drawnText += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(textAt(glyphs, y), drawnText) << y;
            // Centred at scale 0.7 of the menu font (0.03 a glyph, times 0.75).
            const float width = 0.03f * 0.7f * 0.75f * static_cast<float>(row.size());
            const auto first = std::find_if(glyphs.begin(), glyphs.end(), [rowY = y](const Glyph& g) {
                return std::abs(g.y - rowY) < 1e-5f;
            });
            ASSERT_NE(first, glyphs.end());
            EXPECT_NEAR(first->x, 0.5f - width / 2, 1e-5f);
        }
        EXPECT_NEAR(selectedRowY(quads), c.rows.back().first, 1e-5f) << "the page opens on continue";
        // The in-game set's background without a title and without a prompt band.
        const auto lines = pictureLines(quads, stores());
        EXPECT_THAT(lines, Contains(plainLine(0, 0, 1, 1, "ffffffff", "background")));
        EXPECT_THAT(lines, testing::Not(Contains(testing::HasSubstr("96414141"))));
    }
}

TEST_F(PauseFrontend, RowMovesSkipTheSaveRowWithoutACheckpoint) {
    struct Case {
        bool checkpoint;
        int32_t from, input, to;
    };
    const Case cases[] = {
        {false, 0, Frontend::Down, 2}, {false, 2, Frontend::Up, 0},   {false, 3, Frontend::Down, 0},
        {false, 0, Frontend::Up, 3},   {false, 2, Frontend::Down, 3}, {true, 0, Frontend::Up, 3},
        {true, 3, Frontend::Down, 0},  {true, 0, Frontend::Down, 1},  {true, 2, Frontend::Up, 1},
        {true, 1, Frontend::Left, 1},  {true, 1, Frontend::Right, 1},
    };
    for (const Case& c : cases) {
        pause(c.checkpoint);
        frontend.pauseRow = c.from;
        EXPECT_EQ(press({c.input}).kind, 0);
        EXPECT_EQ(frontend.pauseRow, c.to) << c.checkpoint << " from " << c.from << " input " << c.input;
        EXPECT_EQ(frontend.page, Frontend::InGamePage);
    }
}

TEST_F(PauseFrontend, AcceptAndBackOnTheRows) {
    // Save game without a checkpoint does nothing.
    pause(false);
    frontend.pauseRow = 1;
    EXPECT_EQ(press({Frontend::Accept}).kind, 0);
    EXPECT_EQ(frontend.page, Frontend::InGamePage);

    // With one it opens the save page over the level.
    pause(true);
    frontend.pauseRow = 1;
    EXPECT_EQ(press({Frontend::Accept}).kind, 0);
    EXPECT_EQ(frontend.page, 6);
    EXPECT_EQ(frontend.saveMode, 2);

    // Settings: the options page of a paused level, five groups.
    pause(true);
    frontend.pauseRow = 0;
    EXPECT_EQ(press({Frontend::Accept}).kind, 0);
    EXPECT_EQ(frontend.page, 2);
    EXPECT_EQ(frontend.optionsRows().size(), 5u);

    // Continue and back resume; both leave the row on continue.
    for (int32_t input : {Frontend::Accept, Frontend::Back}) {
        pause(true);
        frontend.pauseRow = input == Frontend::Accept ? 3 : 0;
        EXPECT_EQ(press({input}).kind, 4);
        EXPECT_FALSE(frontend.inGame);
        EXPECT_EQ(frontend.pauseRow, 3);
    }
}

TEST_F(PauseFrontend, QuitAsksFirst) {
    pause(true, {"Goal"});
    frontend.pauseRow = 2;
    EXPECT_EQ(press({Frontend::Accept}).kind, 0);
    EXPECT_TRUE(frontend.quitQuestion);
    EXPECT_EQ(frontend.questionRow, 0) << "the question opens on NO";

    // The question replaces the rows; the goals stay.
    const auto glyphs = glyphsOf(drawn());
    EXPECT_EQ(textAt(glyphs, 0.68f), "");
    EXPECT_EQ(textAt(glyphs, 0.1f), "GOAL");
    EXPECT_EQ(textAt(glyphs, 0.43f), "QUITTOTHEMENU?");

    // NO closes the question and the level stays paused.
    EXPECT_EQ(press({Frontend::Accept}).kind, 0);
    EXPECT_FALSE(frontend.quitQuestion);
    EXPECT_TRUE(frontend.inGame);
    EXPECT_EQ(frontend.page, Frontend::InGamePage);

    // Back closes only the question.
    press({Frontend::Accept, Frontend::Down});
    EXPECT_EQ(frontend.questionRow, 1);
    EXPECT_EQ(press({Frontend::Back}).kind, 0);
    EXPECT_FALSE(frontend.quitQuestion);
    EXPECT_TRUE(frontend.inGame);
    EXPECT_EQ(frontend.pauseRow, 2);

    // YES quits to the main page.
    press({Frontend::Accept, Frontend::Left, Frontend::Up});
    EXPECT_EQ(frontend.questionRow, 1);
    EXPECT_EQ(press({Frontend::Accept}).kind, 5);
    EXPECT_FALSE(frontend.inGame);
    EXPECT_FALSE(frontend.quitQuestion);
    EXPECT_EQ(frontend.pauseRow, 3);

    // A new pause opens without the question, on the row it had.
    frontend.quitQuestion = true;
    frontend.pauseRow = 0;
    pause(false);
    EXPECT_FALSE(frontend.quitQuestion);
    EXPECT_EQ(frontend.pauseRow, 0);
}

TEST_F(PauseFrontend, GoalLines) {
    auto goalQuads = [&](std::vector<std::string> goals) {
        pause(false, std::move(goals));
        std::vector<Renderer::UiQuad> quads;
        frontend.drawPauseGoals(quads);
        return glyphsOf(quads);
    };
    auto heights = [](const std::vector<Glyph>& glyphs, uint32_t colour) {
        std::set<float> ys;
        for (const Glyph& g : glyphs)
            if (g.colour == colour)
                ys.insert(std::round(g.y * 1e5f) / 1e5f);
        return std::vector<float>(ys.begin(), ys.end());
    };

    // Seven goals: six drawn, each one line; 0.037 a line and 0.02035 between goals.
    const auto seven = goalQuads({"A", "B", "C", "D", "E", "F", "G"});
    const auto ys = heights(seven, 0xffb4b4b4);
    ASSERT_EQ(ys.size(), 6u);
    for (size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(ys[k], 0.1f + 0.05735f * static_cast<float>(k), 2e-5f) << k;
    EXPECT_EQ(textAt(seven, ys[5]), "F");

    // A goal of three lines' words draws two, the rest joining the second; the next goal follows.
    std::string longGoal;
    for (int k = 0; k < 12; ++k)
        longGoal += "WORDWORD ";
    const auto wrapped = goalQuads({longGoal, "NEXT"});
    EXPECT_THAT(heights(wrapped, 0xffb4b4b4),
                testing::ElementsAre(testing::FloatNear(0.1f, 1e-5f), testing::FloatNear(0.137f, 1e-5f),
                                     testing::FloatNear(0.19435f, 1e-5f)));
    size_t secondLine = 0;
    for (const Glyph& g : wrapped)
        secondLine += g.colour == 0xffb4b4b4 && std::abs(g.y - 0.137f) < 1e-5f;
    EXPECT_EQ(secondLine, 8u * 7u) << "five words fit a line: the other seven make the second";

    // Plain text in light grey, a colour word in the markup's colour; each glyph has its shadow
    // 0.003 x 0.75 to the left and 0.003 lower at the same scales.
    const uint32_t red = Game::parseTextMarkup("~red~X").at(0).colour;
    ASSERT_NE(red & 0xffffffu, 0xb4b4b4u);
    const auto coloured = goalQuads({"GO ~red~RED"});
    std::vector<Glyph> text, shadow;
    for (const Glyph& g : coloured)
        (g.colour == 0xff000000 ? shadow : text).push_back(g);
    ASSERT_EQ(text.size(), 5u);
    ASSERT_EQ(shadow.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(text[k].colour, k < 2 ? 0xffb4b4b4 : red) << k;
        EXPECT_NEAR(text[k].y, 0.1f, 1e-6f);
        EXPECT_NEAR(shadow[k].x, text[k].x - 0.00225f, 1e-6f);
        EXPECT_NEAR(shadow[k].y, 0.103f, 1e-6f);
        EXPECT_NEAR(text[k].scaleX, 0.675f, 1e-5f);
        EXPECT_NEAR(text[k].scaleY, 0.8f, 1e-5f);
        EXPECT_NEAR(shadow[k].scaleX, 0.675f, 1e-5f);
        EXPECT_NEAR(shadow[k].scaleY, 0.8f, 1e-5f);
    }
    // "GO RED" is six advances of 0.03 x 0.9 x 0.75 wide, centred.
    EXPECT_NEAR(text[0].x, 0.5f - 3 * 0.02025f, 1e-5f);
}

TEST_F(PauseFrontend, QuestionBox) {
    std::vector<Renderer::UiQuad> quads;
    frontend.questionRow = 1;
    frontend.drawQuestionBox(quads, "QUESTION", "NO", "YES");
    // The small font's line height is 0.04; the widest text, "QUESTION", is 8 x 0.0225 wide.
    const float half = 8 * 0.0225f / 2;
    EXPECT_THAT(pictureLines(quads, stores()),
                testing::ElementsAre(
                    plainLine(0.5f - half - 0.015f, 0.41f, 0.5f + half + 0.015f, 0.59f, "ff000000")));
    const auto glyphs = glyphsOf(quads);
    struct Row {
        float y;
        std::string text;
        uint32_t colour;
        size_t length;
    };
    for (const Row& row : {Row{0.43f, "QUESTION", 0xffc8c8c8, 8}, Row{0.49f, "NO", 0xff505050, 2},
                           Row{0.53f, "YES", 0xffb4b4b4, 3}}) {
        EXPECT_EQ(textAt(glyphs, row.y), row.text);
        for (const Glyph& g : glyphs)
            if (std::abs(g.y - row.y) < 1e-5f) {
                EXPECT_EQ(g.colour, row.colour) << row.text;
                EXPECT_NEAR(g.scaleX, 0.75f, 1e-5f);
                EXPECT_NEAR(g.scaleY, 1.0f, 1e-5f);
            }
        const auto first = std::find_if(glyphs.begin(), glyphs.end(),
                                        [&](const Glyph& g) { return std::abs(g.y - row.y) < 1e-5f; });
        ASSERT_NE(first, glyphs.end());
        EXPECT_NEAR(first->x, 0.5f - 0.0225f * static_cast<float>(row.length) / 2, 1e-5f) << row.text;
    }

    // Without the small font's texture nothing is drawn.
    Game::ExeTables::instance().fontTexture = "nothing";
    quads.clear();
    frontend.drawQuestionBox(quads, "QUESTION", "NO", "YES");
    frontend.pauseGoals = {"GOAL"};
    frontend.drawPauseGoals(quads);
    EXPECT_TRUE(quads.empty());
}

} // namespace
