#include "tests/Game/FrontEnd/frontend_fixture.h"
#include "tests/support/gxt_writer.h"

#include <gmock/gmock.h>

#include <set>

namespace {

using namespace FrontendTests;
using Game::Frontend;

struct CreditsFrontend : SampleFrontend {
    // Replaces the front end's text by these entries.
    void useText(const std::vector<TestSupport::GxtEntry>& entries) {
        auto table = Assets::GameText::parse(TestSupport::writeGxt(entries), "credits.gxt");
        ASSERT_TRUE(table);
        frontend.textTable = std::move(table.value());
    }
    void steps(int count) {
        for (int k = 0; k < count; ++k)
            frontend.tickCredits();
    }
    std::vector<Renderer::UiQuad> drawn() {
        std::vector<Renderer::UiQuad> quads;
        frontend.draw(quads);
        return quads;
    }
    // The heights of the credit lines drawn.
    std::set<float> lineHeights() {
        std::set<float> ys;
        for (const Glyph& g : glyphsOf(drawn()))
            ys.insert(g.y);
        return ys;
    }
    // Steps until the credits leave for the main page; -1 when they have not after `limit` steps.
    int stepsToTheEnd(int limit = 5000) {
        for (int k = 1; k <= limit; ++k) {
            frontend.tickCredits();
            if (frontend.page != 8)
                return k;
        }
        return -1;
    }
};

TEST_F(CreditsFrontend, LinesAndTheirSpacing) {
    frontend.openCredits();
    struct Case {
        int32_t number;
        int32_t spacing;
        std::string text;
    };
    for (const Case& c :
         {Case{1, 0, "The Sample Game"}, Case{2, 1, "Levels"}, Case{13, 2, "Thanks for Playing"},
          Case{14, 0, "<END>"}, Case{15, 0, ""}, Case{37, 0, ""}}) {
        const Frontend::CreditLine line = frontend.creditLine(c.number);
        EXPECT_EQ(line.spacing, c.spacing) << c.number;
        EXPECT_EQ(line.text, c.text) << c.number;
    }
}

TEST_F(CreditsFrontend, GameCompleteLeadsToTheCredits) {
    frontend.showPage(7);
    auto glyphs = glyphsOf(drawn());
    EXPECT_EQ(textAt(glyphs, 0.4f), "FINALSCORE");
    EXPECT_EQ(textAt(glyphs, 0.46f), "0/100\x9D") << "no progress: a total of 0";
    Game::SceneProgress progress;
    progress.recordResult(0, 5);
    progress.recordResult(19, 3);
    progress.recordResult(20, 4); // a bonus scene does not count
    frontend.progress = &progress;
    EXPECT_EQ(textAt(glyphsOf(drawn()), 0.46f), "8/100\x9D");

    for (int32_t input : {Frontend::Up, Frontend::Down, Frontend::Left, Frontend::Right, Frontend::Back}) {
        EXPECT_EQ(frontend.handleInput(input).kind, 0);
        EXPECT_EQ(frontend.page, 7);
        EXPECT_FALSE(frontend.gameCompleted);
    }
    EXPECT_EQ(frontend.handleInput(Frontend::Accept).kind, 6);
    EXPECT_TRUE(frontend.gameCompleted);

    frontend.creditsOffset = 0.3f;
    frontend.creditsFirst = 5;
    frontend.creditsEnded = true;
    frontend.open();
    EXPECT_EQ(frontend.page, 8);
    EXPECT_FALSE(frontend.gameCompleted);
    EXPECT_FLOAT_EQ(frontend.creditsOffset, 1.0f);
    EXPECT_EQ(frontend.creditsFirst, 0);
    EXPECT_FALSE(frontend.creditsEnded);
    frontend.open();
    EXPECT_EQ(frontend.page, 0) << "once";
}

TEST_F(CreditsFrontend, ScrollingAndLeaving) {
    // "@@Crew" is drawn two empty lines down, 0.05 + 0.12 below the offset; it leaves once the offset
    // has passed 0.002 - 3 x 0.06.
    // Sixteen more lines from CRED10 on keep the end out of sight for a while.
    std::vector<TestSupport::GxtEntry> entries = {
        {"CRED1", u"@@Crew"}, {"CRED2", u"@"}, {"CRED3", u"Sample"}, {"CRED40", u"<END>"}};
    for (int n = 10; n < 26; ++n)
        entries.push_back({"CRED" + std::to_string(n), u"x"});
    useText(entries);
    frontend.openCredits();
    auto glyphs = glyphsOf(drawn());
    EXPECT_EQ(textAt(glyphs, 1.17f), "CREW");
    EXPECT_EQ(textAt(glyphs, 1.35f), "SAMPLE") << "after an empty line of its own and one above";
    for (const Glyph& g : glyphs) {
        EXPECT_EQ(g.colour, 0xff808080);
        EXPECT_NEAR(g.scaleX, 0.75f, 1e-6f);
        EXPECT_NEAR(g.scaleY, 1.0f, 1e-6f);
    }
    steps(588);
    EXPECT_EQ(frontend.creditsFirst, 0);
    steps(3);
    EXPECT_EQ(frontend.creditsFirst, 1);
    EXPECT_FALSE(frontend.creditsEnded);
    EXPECT_EQ(textAt(glyphsOf(drawn()), frontend.creditsOffset + 0.17f), "SAMPLE");

    // Absent keys take no line: CRED10 follows CRED3, the end follows CRED25 as the twentieth line.
    EXPECT_EQ(frontend.creditLine(4).text, "x");
    EXPECT_EQ(frontend.creditLine(20).text, "<END>");
    steps(200);
    EXPECT_TRUE(frontend.creditsEnded);
    EXPECT_EQ(frontend.page, 8);

    // Inputs change nothing.
    const float offset = frontend.creditsOffset;
    for (int32_t input = 0; input < 6; ++input) {
        EXPECT_EQ(frontend.handleInput(input).kind, 0);
        EXPECT_EQ(frontend.page, 8);
    }
    EXPECT_EQ(frontend.creditsOffset, offset);

    // Sixty frames of 1/60 s run thirty steps.
    frontend.openCredits();
    for (int k = 0; k < 60; ++k)
        frontend.update(1.0f / 60.0f);
    EXPECT_NEAR(frontend.creditsOffset, 1.0f - 30 * 0.002f, 1e-5f);
    frontend.update(0.11f);
    EXPECT_NEAR(frontend.creditsOffset, 1.0f - 33 * 0.002f, 1e-5f) << "several steps in one frame";
}

TEST_F(CreditsFrontend, TheEndLine) {
    struct Case {
        const char* what;
        std::vector<TestSupport::GxtEntry> text;
        int steps;
    };
    const Case cases[] = {
        // Seen at the first step: the offset runs from 1.0 down past -1.298 in single precision.
        {"the sample's end line", {}, 1150},
        {"<END> as line 1", {{"CRED1", u"<END>"}}, 1150},
        // Without "<END>" the line after the last credit line ends them.
        {"no end line", {{"CRED1", u"@@Crew"}, {"CRED2", u"@"}, {"CRED3", u"Sample"}}, 1150},
        {"no credit lines", {{"MAINM", u"Main"}}, 1150},
        {"a key with a leading zero is none", {{"CRED01", u"X"}, {"CREDX", u"Y"}}, 1150},
        // Absent keys take no time: two lines, however far apart their numbers.
        {"keys that jump", {{"CRED1", u"A"}, {"CRED9999", u"B"}}, 1150},
        {"keys that jump to the end line", {{"CRED1", u"A"}, {"CRED9999", u"<END>"}}, 1150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.text.empty())
            useText(c.text);
        frontend.openCredits();
        frontend.tickCredits();
        EXPECT_TRUE(frontend.creditsEnded);
        EXPECT_EQ(frontend.creditsFirst, 0);
        EXPECT_EQ(stepsToTheEnd(), c.steps - 1);
        EXPECT_EQ(frontend.page, 0);
    }

    // Once the end is seen the lines the text holds after "<END>" are still drawn, nothing below them.
    useText({{"CRED1", u"<END>"}, {"CRED2", u"After"}});
    frontend.openCredits();
    frontend.tickCredits();
    EXPECT_EQ(lineHeights().size(), 2u);
    EXPECT_EQ(textAt(glyphsOf(drawn()), frontend.creditsOffset + 0.11f), "AFTER");

    // An end line that stands in for a missing "<END>" and the lines after it are empty.
    useText({{"CRED1", u"A"}, {"CRED2", u"B"}});
    frontend.openCredits();
    frontend.tickCredits();
    EXPECT_EQ(frontend.creditLine(3).text, "");
    EXPECT_EQ(frontend.creditLine(9).text, "");
    EXPECT_EQ(lineHeights().size(), 2u);

    // A table whose end line lies far down scrolls to it line by line.
    std::vector<TestSupport::GxtEntry> lines = {{"CRED30", u"<END>"}};
    for (int n = 1; n < 30; ++n)
        lines.push_back({"CRED" + std::to_string(n), u"A"});
    useText(lines);
    frontend.openCredits();
    frontend.tickCredits();
    EXPECT_FALSE(frontend.creditsEnded);
    const int steps = stepsToTheEnd(100000);
    EXPECT_GT(steps, 1150);
    EXPECT_LT(steps, 2000);
}

// Credits far longer than a game's are cut: their scroll ends within about half an hour (54,000 steps
// of the 30 a second) plus the end's run, with one line for the lines dropped and one for a long run of
// at signs, which stands for twenty empty lines.
TEST_F(CreditsFrontend, OverlongCreditsAreCut) {
    constexpr int kHalfHour = 30 * 60 * 30;
    std::vector<TestSupport::GxtEntry> everyKey;
    for (int n = 1; n <= 9999; ++n)
        everyKey.push_back({"CRED" + std::to_string(n), u"x"});
    // The end twenty lines down, out of sight while the first line rises.
    std::vector<TestSupport::GxtEntry> longRun = {{"CRED1", std::u16string(20000, u'@') + u"A"},
                                                  {"CRED21", u"<END>"}};
    for (int n = 2; n <= 20; ++n)
        longRun.push_back({"CRED" + std::to_string(n), u"x"});
    const struct Case {
        const char* what;
        std::vector<TestSupport::GxtEntry> text;
        int32_t spacing; // of line 1
        int leastSteps;  // the scroll runs longer than this
        int mostSteps;   // and ends within this
        const char* logged;
    } cases[] = {
        {"every key up to CRED9999", everyKey, 0, kHalfHour - 30 * 60, kHalfHour + 1200,
         "menu: the credits pass 1800 rows at CRED1801; it and the 8198 lines after it are dropped\n"},
        {"twenty thousand at signs", longRun, 20, 25 * 30, 25 * 30 + 1400,
         "menu: CRED1 starts with 20000 at signs; the credits keep 20 empty lines of a run\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useText(c.text);
        testing::internal::CaptureStderr();
        frontend.openCredits();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.logged);
        EXPECT_EQ(frontend.creditLine(1).spacing, c.spacing);
        const int steps = stepsToTheEnd(kHalfHour + 2000);
        EXPECT_GT(steps, c.leastSteps);
        EXPECT_LE(steps, c.mostSteps);
    }
}

TEST_F(CreditsFrontend, BandsAndFadingStrips) {
    frontend.openCredits();
    const auto lines = pictureLines(drawn(), stores());
    std::vector<std::string> expected = {plainLine(0, 0, 1, 1, "ff000000"),
                                         plainLine(0, 0, 1, 0.052f, "ff000000"),
                                         plainLine(0, 0.948f, 1, 1, "ff000000")};
    const char* alphas[] = {"e3000000", "c7000000", "aa000000", "8e000000",
                            "72000000", "55000000", "39000000", "1d000000"};
    for (int k = 0; k < 8; ++k) {
        const float inner = 0.0065f * static_cast<float>(k), outer = 0.0065f * static_cast<float>(k + 1);
        expected.push_back(plainLine(0, 0.052f + inner, 1, 0.052f + outer, alphas[k]));
        expected.push_back(plainLine(0, 0.948f - outer, 1, 0.948f - inner, alphas[k]));
    }
    EXPECT_EQ(lines, expected);

    // Without the small font's texture only the black page.
    Game::ExeTables::instance().fontTexture = "nothing";
    EXPECT_EQ(pictureLines(drawn(), stores()), std::vector<std::string>{plainLine(0, 0, 1, 1, "ff000000")});
}

} // namespace
