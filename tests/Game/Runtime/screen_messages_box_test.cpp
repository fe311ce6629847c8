#include "Game/Runtime/screen_messages.h"

#include "Game/Render/bitmap_font.h"
#include "Renderer/rgba_image.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using Renderer::UiQuad;

// The sample font's measures: lines 0.04 high, every printable character 0.03 wide at scale 1.
struct BoxFont {
    Assets::FontData data;
    Renderer::RgbaImage image;
    BoxFont() {
        data.lineHeight = 0.04f;
        data.glyphs = {{0, 0.03f, 0.0f, 0.0f, 1.0f, 1.0f}};
        // Every byte starts with the all-ones index, and only bytes 33..126 are pointed at glyph
        // 0, so each of them advances the same 0.03.
        data.charMap.assign(256, 0xFFFFFFFFu);
        for (int c = 33; c < 127; ++c)
            data.charMap[size_t(c)] = 0;
        // The space is mapped separately, so its width counts when lines are measured; the glyph
        // counts below show that it draws no quad.
        data.charMap[' '] = 0;
        image.width = image.height = 8;
        image.id = 5;
    }
    Game::BitmapFont font() const { return {&data, &image, 1.0f}; }
};

// `words` words of four letters: at 0.015 a character, five words fill one line of the 0.376 box.
std::string words(int count) {
    std::string text;
    // No space goes before the first word, so `count` words make 5 × count − 1 bytes; five words
    // make 24 bytes, 0.36 wide.
    for (int i = 0; i < count; ++i)
        text += i ? " abcd" : "abcd";
    return text;
}

std::vector<UiQuad> drawBox(const Game::ScreenMessages& m, const BoxFont& font) {
    std::vector<UiQuad> quads;
    m.draw(quads, font.font());
    return quads;
}

// The first glyph drawn in the text's colour (after its shadow).
const UiQuad& firstGlyph(const std::vector<UiQuad>& quads) {
    // Skips the untextured panel and any quad in the shadow colour; if no glyph was drawn, it
    // falls back to the first quad.
    for (const UiQuad& q : quads)
        if (q.colour != 0xC8000000u && q.texture != nullptr)
            return q;
    return quads.front();
}

size_t glyphs(const std::vector<UiQuad>& quads) {
    size_t n = 0;
    // Counts the same quads that firstGlyph would accept.
    for (const UiQuad& q : quads)
        n += q.colour != 0xC8000000u && q.texture != nullptr;
    return n;
}

TEST(GameTextBox, PanelGlyphsAndClampedHeight) {
    const BoxFont font;
    Game::ScreenMessages m;
    m.setGameText("K", words(15));
    std::vector<UiQuad> quads = drawBox(m, font);
    ASSERT_GE(quads.size(), 3u);
    const UiQuad& panel = quads[0];
    EXPECT_EQ(panel.texture, nullptr);
    EXPECT_EQ(panel.colour, 0x96000000u);
    EXPECT_FLOAT_EQ(panel.rect[0], 0.05f);
    EXPECT_FLOAT_EQ(panel.rect[1], 0.05f);
    // The bottom edge is 0.05 + 3 lines × 0.02 + 2 × 0.012 inset = 0.134.
    EXPECT_FLOAT_EQ(panel.rect[2], 0.45f);
    EXPECT_NEAR(panel.rect[3], 0.134f, 1e-6f) << "three lines";
    EXPECT_EQ(quads[1].colour, 0xC8000000u);
    // The shadow sits 0.002 right of and below the glyph, which starts at 0.05 + 0.012 = 0.062.
    EXPECT_NEAR(quads[1].rect[0], 0.064f, 1e-6f);
    EXPECT_NEAR(quads[1].rect[1], 0.064f, 1e-6f);
    EXPECT_NEAR(firstGlyph(quads).rect[0], 0.062f, 1e-6f);
    EXPECT_NEAR(firstGlyph(quads).rect[1], 0.062f, 1e-6f);
    EXPECT_EQ(firstGlyph(quads).colour, 0xFFE6E6E6u);
    // Fifteen words wrap five to a line; 60 = 15 × 4 letters, because the spaces draw nothing.
    EXPECT_EQ(glyphs(quads), 60u);

    m.setGameText("K", words(100)); // 20 lines
    quads = drawBox(m, font);
    // Twenty lines would end at 0.05 + 20 × 0.02 + 0.024 = 0.474, so the panel's bottom is held at
    // 0.45.
    EXPECT_NEAR(quads[0].rect[3], 0.45f, 1e-6f) << "the panel stops at the largest height";
    EXPECT_NEAR(quads.back().rect[1], 0.442f, 1e-6f) << "the 20th line is drawn all the same";

    m.boxX = 0.2f;
    m.boxY = 0.3f;
    m.boxWidth = 0.1f;
    m.setGameText("K", "~red~abcdefghijklmnop");
    quads = drawBox(m, font);
    // A 0.1-wide box cannot hold the 16-letter word (0.24 wide), yet the word is not split and the
    // panel grows by one line only.
    EXPECT_NEAR(quads[0].rect[3], 0.3f + 0.02f + 0.024f, 1e-6f) << "a long word keeps its own line";
    EXPECT_EQ(firstGlyph(quads).colour, 0xFF2828EBu);
}

TEST(GameTextBox, TeletypeRevealsSixtyBytesASecond) {
    const BoxFont font;
    Game::ScreenMessages m;
    m.teletype = true;
    m.setGameText("K", words(10)); // two lines of 24 bytes
    EXPECT_EQ(glyphs(drawBox(m, font)), 0u) << "nothing typed yet";
    EXPECT_EQ(drawBox(m, font).size(), 1u) << "the panel alone";
    // Half a second at sixty bytes a second reveals 30 bytes; spaces use up the budget even though
    // they draw nothing.
    m.tick(0.5f);
    // 30 bytes: the whole first line (24, four joining spaces among them) and "abcd a" of the second.
    EXPECT_EQ(glyphs(drawBox(m, font)), 20u + 5u);
    m.teletype = false;
    EXPECT_EQ(glyphs(drawBox(m, font)), 40u) << "switching it off shows the rest at once";
    m.teletype = true;
    // The reveal is computed from messageTimeShown at draw time, so setting the field directly
    // changes what shows.
    m.messageTimeShown = std::numeric_limits<float>::max();
    EXPECT_EQ(glyphs(drawBox(m, font)), 40u) << "a budget beyond the integers saturates";
    // A negative shown time reveals nothing; it does not wrap around to a large count.
    m.messageTimeShown = -1.0f;
    EXPECT_EQ(glyphs(drawBox(m, font)), 0u);
}

TEST(GameTextBox, ShowsWhileItsTimeLasts) {
    const BoxFont font;
    Game::ScreenMessages m;
    m.displayTime = 2.0f;
    m.showGameText("NOKEY");
    EXPECT_EQ(m.gameText, "NOKEY") << "without a table the key shows itself";
    EXPECT_EQ(m.gameTextKey, "NOKEY");
    EXPECT_FALSE(drawBox(m, font).empty());
    // The box draws while the shown time is below displayTime: at 1.5 s it still draws, and at
    // exactly 2.0 s it draws nothing.
    m.tick(1.5f);
    EXPECT_FALSE(drawBox(m, font).empty());
    m.tick(0.5f);
    EXPECT_TRUE(drawBox(m, font).empty());
    m.showGameText("AGAIN");
    // Showing new text restarts the shown time from zero, so the box appears again.
    EXPECT_EQ(m.messageTimeShown, 0.0f);
    EXPECT_FALSE(drawBox(m, font).empty());
    std::vector<UiQuad> none;
    m.draw(none, Game::BitmapFont{});
    EXPECT_TRUE(none.empty()) << "no font, nothing drawn";
}

} // namespace
