/*
 * Checks how the front end lays out a page frame: the black backdrop, the background and its faint
 * jittered copies, the two-box title bar with the running time code, the page's rows with their
 * selection bar, and the prompt band at the bottom. Each test draws into a UiQuad vector and then
 * compares the plain and textured quads through pictureLines. It reads text back through glyphsOf
 * and textAt, which pick a row's glyphs by their y within a small tolerance. The last test builds
 * a bare Frontend to see which quads remain without any fonts or pictures.
 */
#include "tests/Game/FrontEnd/frontend_fixture.h"

#include <gmock/gmock.h>

namespace {

using namespace FrontendTests;
using Game::Frontend;
using testing::ElementsAreArray;
using TestSupport::dumpNumber;

// The sample menu font: advance 0.03, line height 0.04. At scale 0.7 and aspect 0.75 a glyph advances
// 0.01575 and a line is 0.028 high.
constexpr float kAdvance = 0.03f * 0.7f * 0.75f;

// The main page's full picture in drawing order: backdrop, background, one ghost copy per jitter
// offset, frame, the two title boxes, logo, selection bar and prompt band.
TEST_F(SampleFrontend, MainPageAfterAnHourInTheMenus) {
    // An hour on the page clock, which the time code row at y 0.036 shows with a leading "01".
    frontend.update(3600.0f);
    std::vector<Renderer::UiQuad> quads;
    frontend.draw(quads);

    std::vector<std::string> expected = {plainLine(0, 0, 1, 1, "ff000000"),
                                         plainLine(0, 0, 1, 1, "ffffffff", "background")};
    // Each ghost is the whole background shifted by its (jx, jy), so a zero offset would hide it
    // under the background.
    for (const auto& [jx, jy] : frontend.jitter) {
        EXPECT_NE(jx, 0.0f);
        expected.push_back(plainLine(jx, jy, 1 + jx, 1 + jy, "08ffffff", "background"));
    }
    // "Main Menu" is nine glyphs wide (0.14175), within the fixed bar's 0.28.
    const float playWidth = 4 * kAdvance;
    // The second title box starts one line (0.028) below the first, at 0.0355 + 0.028 = 0.0635.
    // Each box is 0.0335 high, a line plus 0.0055. The selection bar reaches from 0.004 above row
    // 0 (0.4) down to a line plus 0.002 below it (0.43).
    const std::vector<std::string> rest = {
        plainLine(0, 0, 1, 1, "ffffffff", "frame", 1),
        plainLine(0.36f, 0.0355f, 0.64f, 0.069f, "ff000000"),
        plainLine(0.36f, 0.0635f, 0.64f, 0.097f, "ff000000"),
        plainLine(0.1f, 0.38f, 0.475f, 0.505f, "ffb4b4b4", "logo"),
        plainLine(0.57f, 0.396f, 0.59f + playWidth, 0.43f, "ff969696"),
        plainLine(0, 0.848f, 1, 1, "96414141"),
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_THAT(pictureLines(quads, stores()), ElementsAreArray(expected)) << dump(quads);

    const std::vector<Glyph> glyphs = glyphsOf(quads);
    // The time code row also holds the colons and a label after the digits.
    EXPECT_EQ(textAt(glyphs, 0.036f), "01000000:::CAM1") << dump(quads);
    std::vector<float> starts;
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.036f) < 1e-5f)
            starts.push_back(g.x);
    // Fifteen glyphs: eight digits, three colons and the four-glyph label.
    ASSERT_EQ(starts.size(), 15u);
    // The digit pairs start 0.046 apart, the three colons fall between the pairs, and the label
    // starts at 0.563.
    const float expectedStarts[] = {0.38f, 0.426f, 0.472f, 0.518f, 0.414f, 0.46f, 0.506f, 0.563f};
    const size_t at[] = {0, 2, 4, 6, 8, 9, 10, 11};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(starts[at[i]], expectedStarts[i], 1e-6f) << "glyph " << at[i];
    // Only the time code lies above 0.05. It is drawn grey at scale 0.525 across (0.7 × 0.75) and
    // 0.7 down.
    for (const Glyph& g : glyphs)
        if (g.y < 0.05f) {
            EXPECT_EQ(g.colour, 0xffb4b4b4u);
            EXPECT_NEAR(g.scaleX, 0.525f, 1e-5f);
            EXPECT_NEAR(g.scaleY, 0.7f, 1e-5f);
        }

    // The title, centred below the time code, and the six rows from y 0.4, 0.06 apart.
    const float titleY = 0.028f + 0.036f;
    // The title sits one line below the time code, at 0.036 + 0.028 = 0.064, and glyphsOf holds no
    // spaces.
    EXPECT_EQ(textAt(glyphs, titleY), "MAINMENU");
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - titleY) < 1e-5f) {
            // Centred on nine advances, space included: 0.5 − 0.14175 / 2 = 0.429125.
            EXPECT_NEAR(g.x, 0.5f - 9 * kAdvance / 2, 1e-6f);
            break;
        }
    const char* rows[] = {"PLAY", "SCENESELECT", "LOADGAME", "SETTINGS", "BONUS", "QUIT"};
    // Row 0 is selected and drawn black on the grey bar, and the other rows are grey.
    for (int row = 0; row < 6; ++row) {
        const float y = 0.4f + 0.06f * static_cast<float>(row);
        std::string text;
        for (const Glyph& g : glyphs)
            if (std::abs(g.y - y) < 1e-4f) {
                text += g.c;
                EXPECT_EQ(g.colour, row == 0 ? 0xff000000u : 0xffb4b4b4u);
            }
        EXPECT_EQ(text, rows[row]);
    }
    // Everything stays above 0.848, where the prompt band starts.
    for (const Glyph& g : glyphs)
        EXPECT_LT(g.y, 0.848f) << "the main page's prompt band carries no texts";
}

// Back on the main page opens the quit question, whose prompt band carries the back text.
TEST_F(SampleFrontend, QuitQuestionAndOtherPages) {
    frontend.handleInput(Frontend::Back);
    std::vector<Renderer::UiQuad> quads;
    frontend.draw(quads);
    const std::vector<Glyph> glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.32f), "QUITTHEGAME?");
    EXPECT_EQ(textAt(glyphs, 0.4f), "YES");
    EXPECT_EQ(textAt(glyphs, 0.46f), "NO");
    EXPECT_EQ(textAt(glyphs, 0.86f), "ESCBACK") << "the back prompt";
    // The prompt band is the last plain quad drawn.
    EXPECT_EQ(pictureLines(quads, stores()).back(), plainLine(0, 0.848f, 1, 1, "96414141"));

    // A page without a drawing of its own shows only the prompt bar with the back text.
    frontend.showPage(13);
    quads.clear();
    frontend.draw(quads);
    EXPECT_THAT(pictureLines(quads, stores()), ElementsAreArray({plainLine(0, 0.848f, 1, 1, "96414141")}));
    EXPECT_EQ(textAt(glyphsOf(quads), 0.86f), "ESCBACK");
}

TEST_F(SampleFrontend, TitleBarAndTimeCode) {
    struct Case {
        std::string title;
        float seconds;
        float barLeft, barRight;
        std::string timeCode;
    };
    // An 18-glyph title is 18 × 0.01575 = 0.2835 wide, more than the fixed bar's 0.28, so the bar
    // becomes that width plus 0.0375 and is centred: 0.3395 to 0.6605.
    const float wide = (18 * kAdvance + 0.0375f) / 2;
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQ", 0, 0.36f, 0.64f, "00000000:::"}, // 0.26775 wide: the fixed bar
        {"ABCDEFGHIJKLMNOPQR", 61.5f, 0.5f - wide, 0.5f + wide, "00010115:::"},
        {"A", 360000, 0.36f, 0.64f, "100000000:::"}, // 100 hours: three hour digits
    };
    for (const Case& c : cases) {
        Frontend& f = frontend;
        // The clock is set directly, so no update is needed before drawing the frame.
        f.pageClock = c.seconds;
        std::vector<Renderer::UiQuad> quads;
        f.drawFrame(quads, 0, c.title);
        const std::vector<std::string> lines = pictureLines(quads, stores());
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), plainLine(c.barLeft, 0.0635f, c.barRight, 0.097f, "ff000000")) << c.title;
        const std::string time = textAt(glyphsOf(quads), 0.036f);
        // Trims the four-glyph label so that only digits and colons are compared.
        EXPECT_EQ(time.substr(0, time.size() - 4), c.timeCode);
    }

    // Without a title: backdrop, background, ghosts and frame only.
    std::vector<Renderer::UiQuad> quads;
    frontend.drawFrame(quads, 11, "");
    // Seven quads in all, with the ghost copies between the background and the frame.
    EXPECT_EQ(quads.size(), 7u) << dump(quads);
    EXPECT_EQ(TestSupport::dumpQuad(quads[1], stores()), plainLine(0, 0, 1, 1, "ffffffff", "background"));
    // Here the background quad uses the in-game set's background texture.
    EXPECT_EQ(quads[1].texture, frontend.ingameSet->background);
}

// The centre text drops to 0.91 for language 4. Every other language, and a null options pointer,
// keeps it at 0.86.
TEST_F(SampleFrontend, PromptBarCentreTextFollowsTheLanguage) {
    Game::OptionsBlock options = Game::defaultOptionsBlock();
    struct Case {
        int32_t language; // -1: no options
        float centreY;
    };
    for (const Case& c : {Case{4, 0.91f}, Case{0, 0.86f}, Case{3, 0.86f}, Case{-1, 0.86f}}) {
        options[Game::OptionWord::Language] = c.language;
        frontend.options = c.language < 0 ? nullptr : &options;
        std::vector<Renderer::UiQuad> quads;
        frontend.drawPromptBar(quads, "MID", "", "", "");
        const std::vector<Glyph> glyphs = glyphsOf(quads);
        ASSERT_EQ(glyphs.size(), 3u) << c.language;
        EXPECT_FLOAT_EQ(glyphs[0].y, c.centreY) << c.language;
        // Font 1 at scale 0.8 advances 0.018, so "MID" is centred at 0.5 − 0.054 / 2 = 0.473.
        EXPECT_NEAR(glyphs[0].x, 0.5f - 3 * 0.03f * 0.8f * 0.75f / 2, 1e-6f) << "font 1 advances 0.03";
        EXPECT_EQ(glyphs[0].colour, 0xffc8c8c8u);
    }

    // Left at the left edge, back and accept right-aligned to 0.926.
    frontend.options = nullptr;
    std::vector<Renderer::UiQuad> quads;
    // The arguments are centre, back, accept and left. Left shares the 0.86 row with back, and
    // accept sits on the 0.91 row.
    frontend.drawPromptBar(quads, "", "BB", "AAA", "L");
    const std::vector<Glyph> glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.86f), "LBB");
    EXPECT_EQ(textAt(glyphs, 0.91f), "AAA");
    const float step = 0.03f * 0.8f * 0.75f;
    EXPECT_FLOAT_EQ(glyphs[0].x, 0.074f);
    // "BB" ends at 0.926, so its first glyph starts 2 × 0.018 earlier, at 0.89. "AAA" likewise
    // starts at 0.872.
    EXPECT_NEAR(glyphs[1].x, 0.926f - 2 * step, 1e-6f);
    EXPECT_NEAR(glyphs[3].x, 0.926f - 3 * step, 1e-6f);
}

TEST_F(SampleFrontend, ScrolledListShowsItsWindowAndTheMark) {
    const Game::BitmapFont style = frontend.pageArt(0);
    const std::vector<std::string> rows = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    Game::MenuCursor list;
    list.reset(10, 4);
    list.select(6); // rows 3 to 6 shown
    std::vector<Renderer::UiQuad> quads;
    // The list is drawn at x 0.2 with its first visible row at y 0.6.
    frontend.drawList(quads, style, rows, list, 0.2f, 0.6f, 0.7f);
    const std::vector<Glyph> glyphs = glyphsOf(quads);
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_EQ(std::string({glyphs[0].c, glyphs[1].c, glyphs[2].c, glyphs[3].c}), "DEFG");
    // G is the fourth visible row: 0.6 + 3 × 0.06 = 0.78.
    EXPECT_NEAR(glyphs[3].y, 0.6f + 3 * 0.06f, 1e-5f);
    EXPECT_EQ(glyphs[4].c, '^');
    EXPECT_FLOAT_EQ(glyphs[4].x, 0.16f);
    EXPECT_FLOAT_EQ(glyphs[4].y, 0.4f) << "the mark stays at 0.4 whatever the list's y";
    EXPECT_EQ(glyphs[4].colour, 0xff505050u);
    // The bar for the selected row G runs from 0.01 left of the list to 0.01 past one glyph's
    // advance, and from 0.004 above the row to a line plus 0.002 below it.
    EXPECT_EQ(pictureLines(quads, stores()),
              (std::vector<std::string>{plainLine(0.19f, 0.6f + 0.18f - 0.004f, 0.21f + kAdvance,
                                                  0.6f + 0.18f + 0.028f + 0.002f, "ff969696")}));

    quads.clear();
    list.reset(0, 4);
    frontend.drawList(quads, style, {}, list, 0.2f, 0.6f, 0.7f);
    EXPECT_TRUE(quads.empty()) << "a list without rows draws nothing";
}

// Without fonts or pictures the frame keeps its plain quads and leaves out the rest.
TEST(PageFrameWithoutArt, PlainQuadsOnly) {
    // A default Frontend with no fonts, pictures or jitter.
    Game::Frontend frontend;
    std::vector<Renderer::UiQuad> quads;
    frontend.draw(quads);
    // With no font the line height is 0, so both title boxes collapse onto 0.0355 to 0.041. The
    // selection bar keeps only its 0.004 + 0.002 padding and its 0.02 width, and the logo,
    // background and texts are left out.
    EXPECT_EQ(TestSupport::dumpQuads(quads, {}),
              plainLine(0, 0, 1, 1, "ff000000") + "\n" +
                  plainLine(0.36f, 0.0355f, 0.64f, 0.041f, "ff000000") + "\n" +
                  plainLine(0.36f, 0.0355f, 0.64f, 0.041f, "ff000000") + "\n" +
                  plainLine(0.57f, 0.396f, 0.59f, 0.402f, "ff969696") + "\n" +
                  plainLine(0, 0.848f, 1, 1, "96414141") + "\n");
}

} // namespace
