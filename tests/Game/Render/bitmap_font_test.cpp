/*
 * Tests Game::BitmapFont against a hand-built eight-glyph font and a 256x128 image. glyph() looks
 * a byte up in the font's charMap. When an ASCII lower-case letter finds no usable entry, it tries
 * the capital instead; other unmapped, too-large or off-the-map entries give null. layout()
 * appends one UiQuad per drawn glyph behind the quads already in the vector, moving a pen by each
 * glyph's advance, and measure() sums the same advances. The last test checks that measure() and
 * the layout pen agree. A font without an image lays nothing out, and a null font finds no glyph
 * and measures zero.
 */
#include "Game/Render/bitmap_font.h"
#include "Renderer/rgba_image.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Entry for bytes with no glyph; the cases expect it to give null, or the capital's glyph when the
// byte is a lower-case letter.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Glyph indices of the test font.
enum Glyph { GA, GB, GC, GSmallA, GSpace, GX, GAccented, GNewline, GlyphCount };

// A font whose map covers bytes 0 to 0xEF. Advances and rectangles are exact in binary so that the
// expected rectangles below can be compared exactly.
Assets::FontData testFont() {
    Assets::FontData font;
    font.id = 1;
    font.lineHeight = 0.5f;
    // Glyph indices double as positions in this vector, so a charMap value must be below
    // GlyphCount to find a glyph.
    font.glyphs.resize(GlyphCount);
    auto set = [&](Glyph g, float advance, float left, float top, float right, float bottom) {
        // The uv fields are fractions of the image, so with the 256x128 test image GA's 0.125 x
        // 0.25 cell is 32 x 32 pixels.
        font.glyphs[g] = {0, advance, left, top, right, bottom};
    };
    set(GA, 0.0625f, 0.0f, 0.0f, 0.125f, 0.25f);
    set(GB, 0.09375f, 0.125f, 0.0f, 0.25f, 0.25f);
    set(GC, 0.03125f, 0.25f, 0.5f, 0.5f, 1.0f);
    set(GSmallA, 0.015625f, 0.5f, 0.0f, 0.5625f, 0.125f);
    set(GSpace, 0.125f, 0.875f, 0.875f, 1.0f, 1.0f);
    set(GX, 0.046875f, 0.0f, 0.5f, 0.125f, 0.75f);
    set(GAccented, 0.25f, 0.5f, 0.5f, 1.0f, 1.0f);
    set(GNewline, 0.5f, 0.75f, 0.0f, 1.0f, 0.5f);

    // 240 entries: bytes 0xF0 and above (0xF5 and 0xFF in the cases) lie past the end of the map
    // and must give null.
    font.charMap.assign(0xF0, kNone);
    font.charMap['A'] = GA;
    font.charMap['B'] = GB;
    font.charMap['C'] = GC;
    font.charMap['a'] = GSmallA;
    font.charMap[' '] = GSpace;
    font.charMap['X'] = GX;
    font.charMap['x'] = 0x80000000; // negative: falls back to 'X'
    font.charMap[0xC1] = GAccented; // 0xE1 (its lower case in Latin-1) stays unmapped
    font.charMap['\n'] = GNewline;
    font.charMap['#'] = GlyphCount; // one past the last glyph
    // A large positive index past the glyphs; '$' has no capital to fall back to, so it gives
    // null.
    font.charMap['$'] = 0x7FFFFFFF;
    return font;
}

// Only width and height matter here. Quad sizes follow the glyph's pixel size in this image: GA's
// 32 x 32 pixels give a 0.0625 square at scale 1, and GC's 64 x 64 give 0.125.
Renderer::RgbaImage testImage() {
    Renderer::RgbaImage image;
    image.id = 5;
    image.width = 256;
    image.height = 128;
    return image;
}

} // namespace

TEST(BitmapFont, GlyphLookup) {
    const Assets::FontData font = testFont();
    // Lookups need no image.
    const Game::BitmapFont bitmapFont{&font, nullptr, 1.0f};
    struct Case {
        uint8_t c;
        int expected; // glyph index, -1 = none
    } cases[] = {
        {'A', GA},         {'a', GSmallA},   {'b', GB},  {'c', GC},  {'x', GX}, {'X', GX},
        {' ', GSpace},     {'\n', GNewline}, {'#', -1},  {'$', -1},  {'~', -1}, {'Z', -1},
        {0xC1, GAccented}, {0xE1, -1},       {0xF5, -1}, {0xFF, -1},
    };
    for (const Case& c : cases) {
        // Compared by address: glyph() must point into font.glyphs itself.
        const Assets::FontGlyph* g = bitmapFont.glyph(c.c);
        if (c.expected < 0)
            EXPECT_EQ(g, nullptr) << int(c.c);
        else
            EXPECT_EQ(g, &font.glyphs[c.expected]) << int(c.c);
    }
    // Without font data there is no map to read, so every lookup is null.
    EXPECT_EQ((Game::BitmapFont{nullptr, nullptr, 1.0f}.glyph('A')), nullptr);

    // A map that ends before the lower-case letters still serves them through their capitals.
    Assets::FontData shortMap = font;
    // Keeps only bytes 0 to 0x60, so every lower-case letter lies past the map's end.
    shortMap.charMap.resize('a');
    const Game::BitmapFont shortFont{&shortMap, nullptr, 1.0f};
    // 'a' is off the map and falls back to 'A'.
    EXPECT_EQ(shortFont.glyph('a'), &shortMap.glyphs[GA]);
    // 'z' falls back to 'Z', which is inside the map but unmapped.
    EXPECT_EQ(shortFont.glyph('z'), nullptr);
    // '{' is past the map and is not a letter, so no fallback applies.
    EXPECT_EQ(shortFont.glyph('{'), nullptr);
}

TEST(BitmapFont, LayoutPlacesOneQuadPerVisibleGlyph) {
    const Assets::FontData font = testFont();
    const Renderer::RgbaImage image = testImage();
    const Game::BitmapFont bitmapFont{&font, &image, 3.0f}; // measureScale does not touch layout
    struct Expected {
        std::array<float, 4> rect;
        Glyph glyph;
    };
    // x, y is the top-left of the first quad; scaleX stretches widths and advances, scaleY only
    // heights, as the newline case at scaleY 0.5 shows.
    struct Case {
        const char* name;
        std::string text;
        float x, y, scaleX, scaleY;
        std::vector<Expected> quads;
    } cases[] = {
        {"two glyphs",
         "AB",
         0.25f,
         0.5f,
         1,
         1,
         {{{0.25f, 0.5f, 0.3125f, 0.5625f}, GA}, {{0.3125f, 0.5f, 0.375f, 0.5625f}, GB}}},
        {"space advances only",
         "A B",
         0,
         0,
         2,
         1,
         {{{0, 0, 0.125f, 0.0625f}, GA}, {{0.375f, 0, 0.5f, 0.0625f}, GB}}},
        {"lower case falls back",
         "abc",
         0,
         0,
         1,
         1,
         {{{0, 0, 0.03125f, 0.03125f}, GSmallA},
          {{0.015625f, 0, 0.078125f, 0.0625f}, GB},
          {{0.109375f, 0, 0.234375f, 0.125f}, GC}}},
        {"unmapped bytes neither draw nor advance",
         "A~#$\xE1\xF5 B",
         0,
         0,
         1,
         1,
         {{{0, 0, 0.0625f, 0.0625f}, GA}, {{0.1875f, 0, 0.25f, 0.0625f}, GB}}},
        {"negative entry falls back",
         "xX",
         0,
         0,
         1,
         1,
         {{{0, 0, 0.0625f, 0.0625f}, GX}, {{0.046875f, 0, 0.109375f, 0.0625f}, GX}}},
        {"newline stays on the line",
         "\xC1\n",
         0,
         0.25f,
         1,
         0.5f,
         {{{0, 0.25f, 0.25f, 0.3125f}, GAccented}, {{0.25f, 0.25f, 0.375f, 0.3125f}, GNewline}}},
        {"spaces alone", "  ", 0, 0, 1, 1, {}},
        {"empty", "", 0, 0, 1, 1, {}},
    };
    // Any colour works; every appended quad must carry it unchanged.
    const uint32_t colour = 0x80FF10FF;
    for (const Case& c : cases) {
        std::vector<Renderer::UiQuad> quads(1); // layout appends behind what is there
        // A marker showing that the quad already present is left untouched.
        quads[0].colour = 42;
        // In "A B" at scaleX 2 the pen goes 0, then 0.125 after A (0.0625 x 2), then 0.375 after
        // the space (0.125 x 2), where B starts; the space adds no quad.
        bitmapFont.layout(quads, c.text, c.x, c.y, c.scaleX, c.scaleY, colour);
        // Asserted first so the indexing below stays inside the vector.
        ASSERT_EQ(quads.size(), c.quads.size() + 1) << c.name;
        EXPECT_EQ(quads[0].colour, 42u) << c.name;
        for (size_t i = 0; i < c.quads.size(); ++i) {
            const Renderer::UiQuad& q = quads[i + 1];
            const Assets::FontGlyph& g = font.glyphs[c.quads[i].glyph];
            // Exact equality is meaningful because every coordinate here is a sum of powers of
            // two.
            EXPECT_EQ(q.rect, c.quads[i].rect) << c.name << " quad " << i;
            // uvRect is the glyph's uv rectangle unchanged.
            EXPECT_EQ(q.uvRect, (std::array<float, 4>{g.uvLeft, g.uvTop, g.uvRight, g.uvBottom}))
                << c.name << " quad " << i;
            EXPECT_EQ(q.colour, colour) << c.name;
            EXPECT_EQ(q.texture, &image) << c.name;
            // Text quads use blend 0 and no corner data, so all corner arrays must stay zero.
            EXPECT_EQ(q.blend, 0) << c.name;
            EXPECT_EQ(q.hasCorners, 0) << c.name;
            const std::array<float, 4> zero{};
            EXPECT_TRUE(q.cornerX == zero && q.cornerY == zero && q.cornerU == zero && q.cornerV == zero)
                << c.name;
        }
    }
}

TEST(BitmapFont, MeasureSumsTheAdvancesOfGlyphs) {
    const Assets::FontData font = testFont();
    struct Case {
        std::string text;
        float scale, measureScale, expected;
    } cases[] = {
        {"", 1, 1, 0},
        {"A B", 1, 1, 0.28125f},
        {"abc", 2, 1, 0.28125f},
        {"A~\xE1 ", 1, 0.5f, 0.09375f},
        {"x\n", 0.5f, 2, 0.546875f},
    };
    for (const Case& c : cases) {
        // Without an image nothing is laid out, but the width is still measured.
        const Game::BitmapFont bitmapFont{&font, nullptr, c.measureScale};
        // The width is the sum of advances x scale x measureScale. For "abc" at scale 2 that is
        // (0.015625 + 0.09375 + 0.03125) x 2 = 0.28125; in "x\n" the newline counts too, giving
        // (0.046875 + 0.5) x 0.5 x 2 = 0.546875.
        EXPECT_EQ(bitmapFont.measure(c.text, c.scale), c.expected) << c.text;
        std::vector<Renderer::UiQuad> quads;
        bitmapFont.layout(quads, c.text, 0, 0, c.scale, c.scale, 0xFFFFFFFF);
        EXPECT_TRUE(quads.empty()) << c.text;
    }
    // A null font measures zero whatever the text.
    EXPECT_EQ((Game::BitmapFont{nullptr, nullptr, 1.0f}.measure("AB", 1)), 0.0f);
}

TEST(BitmapFont, MeasureMatchesThePenOfLayout) {
    const Assets::FontData font = testFont();
    const Renderer::RgbaImage image = testImage();
    const Game::BitmapFont bitmapFont{&font, &image, 1.0f};
    // The texts mix a space, fallback letters, an unmapped '~' and a newline, so measure() must
    // skip and count glyphs exactly as layout() does.
    for (const std::string text : {"A B", "abc X\n", "  C~a"}) {
        // A final 'A' shows where the pen stood after the text.
        std::vector<Renderer::UiQuad> quads;
        bitmapFont.layout(quads, text + "A", 0, 0, 0.45f, 0.45f, 0xFFFFFFFF);
        ASSERT_FALSE(quads.empty());
        // 0.45 is not exact in binary, so the pen and the width are compared within a few ulps
        // rather than exactly.
        EXPECT_FLOAT_EQ(quads.back().rect[0], bitmapFont.measure(text, 0.45f)) << text;
    }
}
