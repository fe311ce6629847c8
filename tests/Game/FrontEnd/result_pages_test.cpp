/*
 * Tests the level-complete and level-failed pages: prompt-name expansion, play-time text, the
 * one-second delay before input acts, the quit question, grade marks, layout, and which page
 * follows a scene. ResultFrontend gives the front end options, progress and save slots kept in a
 * temporary folder. A test enters a page with showLevelComplete or showLevelFailed, advances the
 * page time with update, then sends input or draws and reads the glyphs at a height with textAt.
 * Showing a page again closes the quit question and restarts the wait.
 */
#include "Game/Saves/save_slots.h"
#include "tests/Game/FrontEnd/frontend_fixture.h"

#include <gmock/gmock.h>

namespace {

using namespace FrontendTests;
using Game::Frontend;
using Game::FrontendAction;
using testing::Contains;

// The two characters the pages draw as earned and missed grade marks. marksAt keeps only these.
constexpr char kEarned = '\x9D', kMissed = '\x9C';

// The fixed counters give a time of 65000 ms, shown as "1:05", a hunters-killed count of 3 and an
// executions count of 2. normal chooses between STEALTH[NORMAL] and STEALTH[EASY].
Game::SceneResult result(int32_t scene, bool normal = true, int32_t grade = 0, bool inTime = false) {
    Game::SceneResult r;
    r.counters = {65000, 3, 2, 10, 5, 1};
    r.scene = scene;
    r.difficulty = normal;
    r.grade = grade;
    r.inTime = inTime;
    return r;
}

// The front end with save slots in a folder of its own, as main hands them over.
struct ResultFrontend : SampleFrontend {
    void SetUp() override {
        SampleFrontend::SetUp();
        // Pointing the slots into the temporary folder keeps any saving away from other save
        // files.
        slots.setPaths(dir.file("saves"));
        words = Game::defaultOptionsBlock();
        frontend.options = &words;
        frontend.progress = &progress;
        frontend.saveSlots = &slots;
    }
    std::vector<Renderer::UiQuad> drawn() {
        std::vector<Renderer::UiQuad> quads;
        frontend.draw(quads);
        return quads;
    }
    // The grade marks drawn at height y, in order.
    std::string marksAt(const std::vector<Glyph>& glyphs, float y) const {
        std::string marks;
        for (char c : textAt(glyphs, y))
            if (c == kEarned || c == kMissed)
                marks += c;
        return marks;
    }

    TestSupport::TempDir dir;
    Game::SaveSlots slots;
    Game::SceneProgress progress;
    Game::OptionsBlock words{};
};

TEST(ResultPrompts, OnlyCrossAndTriangleAreNamed) {
    // Only ~cross~ and ~triangle~ are replaced, by "Enter" and "Esc". Other tilde tokens stay as
    // they are. In "~~cross~~" the inner token is replaced and the outer tildes remain.
    const std::pair<std::string, std::string> cases[] = {
        {"~cross~ Continue", "Enter Continue"},
        {"~triangle~ Quit ~triangle~", "Esc Quit Esc"},
        {"~up~~down~ ~cross~", "~up~~down~ Enter"},
        {"~~cross~~", "~Enter~"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Frontend::expandResultPrompts(text), expected) << text;
}

TEST(ResultTime, Formats) {
    // Times under an hour show m:ss and longer ones h:mm:ss, with parts truncated: 59999 gives
    // 0:59, and 3725000 is 1 h 2 min 5 s. From 35999999 upward the text stays at 9:59:59.
    const std::pair<int32_t, std::string> cases[] = {
        {65000, "1:05"},       {3725000, "1:02:05"},  {59999, "0:59"},        {0, "0:00"},
        {35999999, "9:59:59"}, {36000000, "9:59:59"}, {INT32_MAX, "9:59:59"}, {3600000, "1:00:00"},
    };
    for (const auto& [ms, expected] : cases)
        EXPECT_EQ(Frontend::playTimeText(ms), expected) << ms;
}

// No input acts in the first second of either page; at one second each does.
TEST_F(ResultFrontend, InputWaitsOneSecond) {
    struct Case {
        bool failed;
        int32_t input;
        int32_t kind;
        bool question;
    };
    // Accept gives 7 on the failed page and 6 on the complete page. Back only opens the question,
    // and Up and Left do nothing.
    const Case cases[] = {
        {true, Frontend::Accept, 7, false},  {true, Frontend::Back, 0, true},
        {false, Frontend::Accept, 6, false}, {false, Frontend::Back, 0, true},
        {true, Frontend::Up, 0, false},      {false, Frontend::Left, 0, false},
    };
    for (const Case& c : cases) {
        for (float clock : {0.99f, 1.0f}) {
            // Without save slots, scene 3's Accept returns kind 6 directly instead of opening the
            // save page. Showing the page each time restarts its one-second wait.
            frontend.saveSlots = nullptr;
            if (c.failed)
                frontend.showLevelFailed();
            else
                frontend.showLevelComplete(result(3));
            frontend.update(clock);
            const FrontendAction action = frontend.handleInput(c.input);
            const bool acts = clock >= 1.0f;
            SCOPED_TRACE(testing::Message() << c.failed << " input " << c.input << " at " << clock);
            EXPECT_EQ(action.kind, acts ? c.kind : 0);
            EXPECT_EQ(frontend.quitQuestion, acts && c.question);
            EXPECT_EQ(frontend.questionRow, 0);
            EXPECT_EQ(frontend.page, c.failed ? 13 : 12);
        }
    }
}

TEST_F(ResultFrontend, QuitQuestion) {
    frontend.showLevelFailed();
    frontend.update(1.0f);
    frontend.handleInput(Frontend::Back);
    ASSERT_TRUE(frontend.quitQuestion);
    // The question opens on NO, so Accept there only closes it.
    EXPECT_EQ(frontend.handleInput(Frontend::Accept).kind, 0) << "NO closes the question";
    EXPECT_FALSE(frontend.quitQuestion);
    frontend.handleInput(Frontend::Back);
    frontend.handleInput(Frontend::Down);
    EXPECT_EQ(frontend.handleInput(Frontend::Back).kind, 0);
    EXPECT_FALSE(frontend.quitQuestion) << "back closes the question";
    frontend.handleInput(Frontend::Back);
    EXPECT_EQ(frontend.questionRow, 0) << "it opens on NO each time";
    // Moving up off NO and accepting returns kind 5.
    frontend.handleInput(Frontend::Up);
    EXPECT_EQ(frontend.handleInput(Frontend::Accept).kind, 5);

    // The question box over the failed page; a new page hides it and waits again.
    frontend.handleInput(Frontend::Back);
    std::vector<Renderer::UiQuad> quads;
    frontend.drawLevelFailed(quads);
    EXPECT_EQ(textAt(glyphsOf(quads), 0.43f), "QUITTOTHEMENU?");
    // The new page closes the question and restarts the wait, so Accept returns 0 again.
    frontend.showLevelComplete(result(3));
    EXPECT_FALSE(frontend.quitQuestion);
    EXPECT_EQ(frontend.handleInput(Frontend::Accept).kind, 0);
}

TEST_F(ResultFrontend, GradeMarks) {
    struct Case {
        bool normal;
        int32_t grade;
        bool inTime;
        const char* time;
        const char* stealth;
        const char* final;
    };
    // In these cases the final row shows the grade out of five marks. The stealth row has 4 marks
    // on normal and 3 on easy, and it shows the grade less one when the time mark is earned,
    // capped at that count. For example, normal grade 3 in time gives two of four.
    const Case cases[] = {
        {true, 5, true, "\x9D", "\x9D\x9D\x9D\x9D", "\x9D\x9D\x9D\x9D\x9D"},
        {false, 4, true, "\x9D", "\x9D\x9D\x9D", "\x9D\x9D\x9D\x9D\x9C"},
        {true, 3, false, "\x9C", "\x9D\x9D\x9D\x9C", "\x9D\x9D\x9D\x9C\x9C"},
        {true, 3, true, "\x9D", "\x9D\x9D\x9C\x9C", "\x9D\x9D\x9D\x9C\x9C"},
        {false, 0, false, "\x9C", "\x9C\x9C\x9C", "\x9C\x9C\x9C\x9C\x9C"},
    };
    for (const Case& c : cases) {
        frontend.showLevelComplete(result(2, c.normal, c.grade, c.inTime));
        const auto glyphs = glyphsOf(drawn());
        SCOPED_TRACE(testing::Message() << c.normal << " grade " << c.grade << " in time " << c.inTime);
        EXPECT_EQ(marksAt(glyphs, 0.34f), c.time);
        EXPECT_EQ(marksAt(glyphs, 0.56f), c.stealth);
        EXPECT_EQ(marksAt(glyphs, 0.68f), c.final);
        EXPECT_THAT(textAt(glyphs, 0.56f),
                    testing::StartsWith(c.normal ? "STEALTH[NORMAL]" : "STEALTH[EASY]"));
    }
}

TEST_F(ResultFrontend, CompletePageLayout) {
    frontend.showLevelComplete(result(2));
    auto quads = drawn();
    auto glyphs = glyphsOf(quads);
    EXPECT_EQ(pictureLines(quads, stores()), std::vector<std::string>{plainLine(0, 0, 1, 1, "ff000000")})
        << "black, and no prompts in the first second";

    // Title: centred at scale 1.5, 0.9 high.
    EXPECT_EQ(textAt(glyphs, 0.15f), "LEVELCOMPLETE");
    // "LEVEL COMPLETE" is 14 characters counting the space, at 0.03 * 0.75 * 1.5 = 0.03375 each.
    // That is 0.4725 wide, so it starts at 0.26375.
    const float titleWidth = 14 * 0.03f * 0.75f * 1.5f;
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.15f) < 1e-5f) {
            EXPECT_EQ(g.colour, 0xc8a8c8a8);
            EXPECT_NEAR(g.scaleX, 1.125f, 1e-5f);
            EXPECT_NEAR(g.scaleY, 0.9f, 1e-5f);
        }
    EXPECT_NEAR(glyphs.front().x, 0.5f - titleWidth / 2, 1e-5f);

    // Rows: labels at 0.19, values ending at 0.8 (a glyph advances 0.03 x 0.75).
    struct Row {
        float y;
        std::string label, value;
    };
    for (const Row& row :
         {Row{0.28f, "TIME", "1:05"}, Row{0.44f, "HUNTERSKILLED", "3"}, Row{0.5f, "EXECUTIONS", "2"}}) {
        std::vector<Glyph> line;
        for (const Glyph& g : glyphs)
            if (std::abs(g.y - row.y) < 1e-5f)
                line.push_back(g);
        ASSERT_FALSE(line.empty()) << row.label;
        EXPECT_EQ(textAt(glyphs, row.y), row.label + row.value);
        EXPECT_NEAR(line.front().x, 0.19f, 1e-6f);
        // Values are right-aligned: the last glyph's start plus its 0.0225 advance ends at 0.8.
        EXPECT_NEAR(line.back().x + 0.0225f, 0.8f, 1e-5f) << row.label;
        EXPECT_EQ(line.back().colour, 0xc8a8a8a8);
        EXPECT_NEAR(line.back().scaleY, 0.9f, 1e-5f);
    }

    // Negative counts show as 0.
    Game::SceneResult negative = result(2);
    negative.counters[1] = -4;
    frontend.showLevelComplete(negative);
    EXPECT_EQ(textAt(glyphsOf(drawn()), 0.44f), "HUNTERSKILLED0");

    // After a second the prompts: "Enter Continue" at 0.91, "Esc Quit" at 0.86.
    frontend.update(1.0f);
    glyphs = glyphsOf(drawn());
    EXPECT_EQ(textAt(glyphs, 0.91f), "ENTERCONTINUE");
    EXPECT_EQ(textAt(glyphs, 0.86f), "ESCQUIT");
}

TEST_F(ResultFrontend, TheSceneDecidesWhatFollows) {
    struct Case {
        int32_t scene;
        bool rows, backPrompt, backAsks;
        int32_t acceptKind, pageAfter;
    };
    // Story scenes open the save page. The last one drops the Esc prompt and Back. A bonus scene
    // shows no rows and returns 6. An index outside the list keeps the rows but skips saving.
    const Case cases[] = {
        {3, true, true, true, 0, 6},    // a story scene: the save page
        {19, true, false, false, 0, 6}, // the last one: no way back
        {20, false, true, true, 6, 12}, // a bonus scene: title and prompts only
        {-1, true, true, true, 6, 12},  // a level not in the list: no save page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        frontend.showLevelComplete(result(c.scene, true, 2, true));
        frontend.update(1.0f);
        const auto glyphs = glyphsOf(drawn());
        EXPECT_EQ(textAt(glyphs, 0.28f) == "TIME1:05", c.rows);
        EXPECT_EQ(textAt(glyphs, 0.68f).empty(), !c.rows);
        EXPECT_EQ(textAt(glyphs, 0.15f), "LEVELCOMPLETE");
        EXPECT_EQ(textAt(glyphs, 0.91f), "ENTERCONTINUE");
        EXPECT_EQ(textAt(glyphs, 0.86f), c.backPrompt ? "ESCQUIT" : "");

        EXPECT_EQ(frontend.handleInput(Frontend::Back).kind, 0);
        EXPECT_EQ(frontend.quitQuestion, c.backAsks);
        // Closing the question makes Accept act on the page itself.
        frontend.quitQuestion = false;
        EXPECT_EQ(frontend.handleInput(Frontend::Accept).kind, c.acceptKind);
        EXPECT_EQ(frontend.page, c.pageAfter);
        if (c.pageAfter == 6) {
            EXPECT_EQ(frontend.saveMode, 1);
        }
    }

    // Leaving the save page after scene index 19 leads to the game-complete page.
    frontend.showLevelComplete(result(19));
    frontend.update(1.0f);
    frontend.handleInput(Frontend::Accept);
    ASSERT_EQ(frontend.page, 6);
    // After scene 19, Back on the save page leads to page 7.
    EXPECT_EQ(frontend.handleInput(Frontend::Back).kind, 0);
    EXPECT_EQ(frontend.page, 7);

    // Without save slots a story scene goes straight on.
    frontend.saveSlots = nullptr;
    frontend.showLevelComplete(result(3));
    frontend.update(1.0f);
    EXPECT_EQ(frontend.handleInput(Frontend::Accept).kind, 6);
}

TEST_F(ResultFrontend, FailedPageDrawsOverTheLevel) {
    std::vector<Renderer::UiQuad> quads;
    frontend.showLevelComplete(result(3));
    frontend.drawLevelFailed(quads);
    // drawLevelFailed appends nothing unless the failed page is showing.
    EXPECT_TRUE(quads.empty()) << "only on the failed page";

    frontend.showLevelFailed();
    frontend.drawLevelFailed(quads);
    EXPECT_TRUE(pictureLines(quads, stores()).empty()) << "no backdrop, and no prompts yet";
    const auto glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.41f), "LEVELFAILED");
    ASSERT_FALSE(glyphs.empty());
    for (const Glyph& g : glyphs) {
        EXPECT_EQ(g.colour, 0xc8a8a8a8);
        EXPECT_NEAR(g.scaleX, 1.275f, 1e-5f);
        EXPECT_NEAR(g.scaleY, 1.2f, 1e-5f);
    }
    // Twelve characters of "LEVEL FAILED" at 0.03 * 0.75 * 1.7, centred on 0.5.
    EXPECT_NEAR(glyphs.front().x, 0.5f - 12 * 0.03f * 0.75f * 1.7f / 2, 1e-5f);

    frontend.update(1.0f);
    quads.clear();
    frontend.drawLevelFailed(quads);
    // After one second, a bar from y 0.848 to the bottom is drawn behind the prompts.
    EXPECT_THAT(pictureLines(quads, stores()), Contains(plainLine(0, 0.848f, 1, 1, "96414141")));
    EXPECT_EQ(textAt(glyphsOf(quads), 0.91f), "ENTERCONTINUE");
    EXPECT_EQ(textAt(glyphsOf(quads), 0.86f), "ESCQUIT");

    // Without the small font's texture the failed page draws nothing, the complete page only black,
    // and input still acts.
    Game::ExeTables::instance().fontTexture = "nothing";
    quads.clear();
    frontend.drawLevelFailed(quads);
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(frontend.handleInput(Frontend::Accept).kind, 7);
    frontend.showLevelComplete(result(3));
    EXPECT_EQ(pictureLines(drawn(), stores()), std::vector<std::string>{plainLine(0, 0, 1, 1, "ff000000")});
}

} // namespace
