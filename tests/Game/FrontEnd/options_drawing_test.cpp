/*
 * Checks the option pages' drawing on the sample front end: the volume slider, the brightness test
 * pattern, the defaults question and the stored values shown on the audio, video, options-list and
 * difficulty pages. Tests point frontend.options at a local OptionsBlock, enter a page with
 * enterPage and draw it into UI quads. Untextured quads are picked out as shapes and glyphs are
 * compared by line with textAt. Positions are checked to within 1e-5 at aspect 0.75.
 */
#include "tests/Game/FrontEnd/frontend_fixture.h"

#include <gmock/gmock.h>

namespace {

using namespace FrontendTests;
using Game::Frontend;
using testing::Contains;
using testing::Not;
namespace Word = Game::OptionWord;

// Keeps only the quads with no texture: the slider's frame, ticks, track and fill.
std::vector<Renderer::UiQuad> plainQuads(const std::vector<Renderer::UiQuad>& quads) {
    std::vector<Renderer::UiQuad> plain;
    for (const auto& q : quads)
        if (!q.texture)
            plain.push_back(q);
    return plain;
}

// True when every corner coordinate is within 1e-5 of the expected rectangle.
bool sameRect(const Renderer::UiQuad& q, float x0, float y0, float x1, float y1) {
    return std::abs(q.rect[0] - x0) < 1e-5f && std::abs(q.rect[1] - y0) < 1e-5f &&
           std::abs(q.rect[2] - x1) < 1e-5f && std::abs(q.rect[3] - y1) < 1e-5f;
}

// The slider's frame, ticks, track and fill at the audio page's place (aspect 0.75).
TEST_F(SampleFrontend, SliderPartsAtAspectThreeQuarters) {
    struct Case {
        int32_t steps, value;
        bool hasFill;
        float fillEnd;
    };
    // The fill ends at x + value × track width / (steps − 1): with 16 steps that is 0.3 / 15 =
    // 0.02 per step, so 14 gives 0.81 and 30 gives 1.13, past the track's end; with 1 or 0 steps
    // no fill is drawn.
    for (const Case& c : {Case{16, 14, true, 0.81f}, Case{16, 30, true, 1.13f}, Case{1, 14, false, 0},
                          Case{0, 5, false, 0}}) {
        std::vector<Renderer::UiQuad> quads;
        frontend.drawSlider(quads, frontend.pageArt(18), 0.53f, 0.245f, c.steps, c.value);
        const auto plain = plainQuads(quads);
        ASSERT_GE(plain.size(), 2u);
        // The frame reaches 0.0046 past the track on each side and 0.0072 above and below it.
        EXPECT_TRUE(sameRect(plain[0], 0.5246f, 0.2378f, 0.8354f, 0.2722f)) << dump(quads);
        EXPECT_EQ(plain[0].colour, 0xff969696u);
        size_t ticks = 0;
        float lastTick = 0;
        // Ticks are the quads in the 0.004-high band just above the frame.
        for (const auto& q : plain)
            if (std::abs(q.rect[1] - 0.2338f) < 1e-5f && std::abs(q.rect[3] - 0.2378f) < 1e-5f) {
                ++ticks;
                lastTick = (q.rect[0] + q.rect[2]) / 2;
            }
        // There are always 11 ticks, whatever the step count, the last centred just short of the
        // track's end.
        EXPECT_EQ(ticks, 11u) << dump(quads);
        EXPECT_LT(lastTick, 0.83f);
        EXPECT_NEAR(lastTick, 0.83f, 1e-5f);
        // The untextured quads come in order: frame, ticks, track, then the fill last.
        const auto& track = plain[1 + ticks];
        EXPECT_TRUE(sameRect(track, 0.53f, 0.245f, 0.83f, 0.265f)) << dump(quads);
        EXPECT_EQ(track.colour, 0xff000000u);
        ASSERT_EQ(plain.size(), 2 + ticks + (c.hasFill ? 1 : 0)) << dump(quads);
        if (c.hasFill) {
            EXPECT_TRUE(sameRect(plain.back(), 0.53f, 0.245f, c.fillEnd, 0.265f)) << dump(quads);
            EXPECT_EQ(plain.back().colour, 0xff969696u);
        }
        // "-" at the frame's left edge, "+" ending at its right edge, 0.06 above.
        const auto glyphs = glyphsOf(quads);
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0].c, '-');
        EXPECT_NEAR(glyphs[0].x, 0.5246f, 1e-5f);
        EXPECT_NEAR(glyphs[0].y, 0.185f, 1e-5f);
        EXPECT_EQ(glyphs[1].c, '+');
        // "+" starts one glyph advance, 0.03 × scale 0.7 × aspect 0.75, before the frame's right
        // edge.
        EXPECT_NEAR(glyphs[1].x, 0.8354f - 0.03f * 0.7f * 0.75f, 1e-5f);
    }
}

// The brightness pattern's squares follow the stored brightness; a "^" line is left empty.
TEST_F(SampleFrontend, BrightnessPatternAndLines) {
    Game::OptionsBlock words = Game::defaultOptionsBlock();
    frontend.options = &words;
    struct Case {
        int32_t brightness;
        const char* dark;
        const char* light;
    };
    // The light square stays 0x78 above the dark one (0x08 + 0x78 = 0x80, 0x1a + 0x78 = 0x92), and
    // both clamp to 0x00 and 0xff for far out-of-range values.
    for (const Case& c :
         {Case{6, "ff080808", "ff808080"}, Case{20, "ff1a1a1a", "ff929292"}, Case{0, "ff000000", "ff787878"},
          Case{1000000, "ffffffff", "ffffffff"}, Case{-1000000, "ff000000", "ff000000"}}) {
        words[Word::Brightness] = c.brightness;
        // The page is entered again for each case before it is drawn.
        frontend.enterPage(20);
        std::vector<Renderer::UiQuad> quads;
        frontend.draw(quads);
        const auto lines = pictureLines(quads, stores());
        EXPECT_THAT(lines, Contains(plainLine(0.58f, 0.297f, 0.6925f, 0.447f, c.dark))) << dump(quads);
        EXPECT_THAT(lines, Contains(plainLine(0.774f, 0.297f, 0.8865f, 0.447f, c.light))) << dump(quads);
        // A grey frame around the dark square whose colour does not change with the brightness.
        EXPECT_THAT(lines, Contains(plainLine(0.578125f, 0.2945f, 0.694375f, 0.4495f, "ff505050")));
    }
    // This draw uses the last case's brightness; only the texts are checked.
    std::vector<Renderer::UiQuad> quads;
    frontend.draw(quads);
    const auto glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.23f), "SETTHEBRIGHTNESS");
    EXPECT_EQ(textAt(glyphs, 0.35f), "") << "the \"^\" line is not drawn";
    EXPECT_EQ(textAt(glyphs, 0.41f), "ISJUSTVISIBLE");
    EXPECT_EQ(textAt(glyphs, 0.8f), "PICTURE");
    EXPECT_EQ(textAt(glyphs, 0.11f), "BRIGHTNESS");
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.11f) < 1e-5f) {
            EXPECT_EQ(g.colour, 0xff000000u) << "the page's one row is always selected";
        }
}

// The defaults question, wider than 0.9 at its scale, is drawn 0.9 wide and centred; the answers
// stand 0.2 either side of the centre.
TEST_F(SampleFrontend, DefaultsQuestionFitsThePage) {
    frontend.enterPage(21);
    std::vector<Renderer::UiQuad> quads;
    frontend.draw(quads);
    const auto glyphs = glyphsOf(quads);
    std::vector<Glyph> question;
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.45f) < 1e-5f)
            question.push_back(g);
    const std::string text = frontend.text("DEFQUE");
    ASSERT_FALSE(question.empty());
    // The per-character advance comes from the first and last glyph positions over text.size() − 1
    // steps.
    const float advance = (question.back().x - question.front().x) / static_cast<float>(text.size() - 1);
    EXPECT_NEAR(question.front().x, 0.05f, 1e-5f);
    // Starting at 0.05 and ending at 0.95 puts the question 0.9 wide and centred on 0.5.
    EXPECT_NEAR(question.back().x + advance, 0.95f, 1e-5f) << "exactly 0.9 wide";
    // A scale below 0.7 shows the text was shrunk to fit.
    EXPECT_LT(question.front().scaleY, 0.7f);
    EXPECT_EQ(question.front().colour, 0xffb4b4b4u);

    // One answer glyph's advance: 0.03 × scale 1.75 × aspect 0.75.
    const float answerAdvance = 0.03f * 1.75f * 0.75f;
    EXPECT_EQ(textAt(glyphs, 0.63f), "NOYES");
    std::vector<float> answerStarts;
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.63f) < 1e-5f && (g.c == 'N' || g.c == 'Y'))
            answerStarts.push_back(g.x);
    ASSERT_EQ(answerStarts.size(), 2u);
    // "NO", two letters, starts one advance left of 0.5 − 0.2 so it is centred there.
    EXPECT_NEAR(answerStarts[0], 0.5f - answerAdvance - 0.2f, 1e-5f);
    // "YES", three letters, starts 1.5 advances left of 0.5 + 0.2.
    EXPECT_NEAR(answerStarts[1], 0.5f - 1.5f * answerAdvance + 0.2f, 1e-5f);
    EXPECT_EQ(textAt(glyphs, 0.86f), "") << "no prompt bar";
}

// The pages draw the stored values as they stand, the words "OFF", "ON" and "4:3" as written, and
// mark the word of the current value.
TEST_F(SampleFrontend, OptionPagesShowTheStoredValues) {
    Game::OptionsBlock words = Game::defaultOptionsBlock();
    words[Word::MusicVolume] = 30;
    words[Word::Subtitles] = 0;
    words[Word::Widescreen] = 1;
    frontend.options = &words;

    frontend.enterPage(18);
    std::vector<Renderer::UiQuad> quads;
    frontend.draw(quads);
    auto lines = pictureLines(quads, stores());
    // The music slider's fill is drawn to 30 steps, beyond the track, with no clamping.
    EXPECT_THAT(lines, Contains(plainLine(0.53f, 0.245f, 1.13f, 0.265f, "ff969696")))
        << "music 30, past the track";
    // The effects row lies 0.12 below the music row and keeps its default of 14.
    EXPECT_THAT(lines, Contains(plainLine(0.53f, 0.365f, 0.81f, 0.385f, "ff969696"))) << "effects 14";
    auto glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.46f), "SUBTITLESOFFON");
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.46f) < 1e-5f && g.x > 0.5f) {
            // The words right of 0.5 are the choices; with subtitles at 0, the word left of 0.6
            // ("OFF") is marked black.
            EXPECT_EQ(g.colour, g.x < 0.6f ? 0xff000000u : 0xffb4b4b4u) << "OFF is marked";
        }
    EXPECT_EQ(textAt(glyphs, 0.86f), "ESCCANCEL");
    EXPECT_EQ(textAt(glyphs, 0.91f), "ENTEROK");

    frontend.enterPage(19);
    quads.clear();
    frontend.draw(quads);
    glyphs = glyphsOf(quads);
    // "4:3" is drawn as written, with its colon.
    EXPECT_EQ(textAt(glyphs, 0.32f), "RATIO4:3WIDE");
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - 0.32f) < 1e-5f && g.x > 0.53f) {
            EXPECT_EQ(g.colour, 0xff000000u) << "the wide screen word is marked";
        }

    // The options list: the reset row one step below the others; the difficulty page's stored choice
    // above its two rows and the prompt of the row under the cursor.
    frontend.page = 0;
    // Entering page 2 from page 0 puts the cursor on the first row.
    frontend.enterPage(2);
    quads.clear();
    frontend.draw(quads);
    glyphs = glyphsOf(quads);
    EXPECT_EQ(textAt(glyphs, 0.2f), "DIFFICULTY");
    EXPECT_EQ(textAt(glyphs, 0.5f), "BRIGHTNESS");
    EXPECT_EQ(textAt(glyphs, 0.62f), "DEFAULTS");

    words[Word::Difficulty] = 1;
    frontend.enterPage(14);
    quads.clear();
    frontend.draw(quads);
    glyphs = glyphsOf(quads);
    // The stored difficulty's name is drawn at 0.15 plus 0.04 at scale 0.7.
    EXPECT_EQ(textAt(glyphs, 0.15f + 0.7f * 0.04f), "NORMAL");
    EXPECT_EQ(textAt(glyphs, 0.44f), "EASY");
    // The prompt bar shows the cursor row's hint followed by the back key.
    EXPECT_EQ(textAt(glyphs, 0.86f), "MOREHUNTERSESCBACK");
}

} // namespace
