/*
 * Tests three steps of ScreenMessages' text handling: parsing tilde colour markup into coloured
 * runs, wrapping runs into lines against a font's widths, and the object itself. The object loads
 * a text table, holds a timed message and goals, and draws the timed message centred near the
 * bottom. A font whose printable characters are all 0.1 wide at scale 1 turns each wrapped width
 * and quad position into a plain sum. Colours pack red in the low byte and full alpha in the top
 * byte, matching the values the parser hands back.
 */
#include "Game/Runtime/screen_messages.h"

#include "Game/Render/bitmap_font.h"
#include "Renderer/rgba_image.h"
#include "tests/support/gxt_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Game::TextRun;

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    // Red goes in the low byte, blue in the third byte and 0xFF in the top byte, the layout the
    // parsed runs carry.
    return r | g << 8 | b << 16 | 0xFF000000u;
}
constexpr uint32_t kDefault = rgb(230, 230, 230);
constexpr uint32_t kRed = rgb(235, 40, 40);
constexpr uint32_t kBlue = rgb(70, 120, 255);
constexpr uint32_t kGreen = rgb(60, 220, 60);

TEST(TextMarkup, ColourWordsAndStrayTildes) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // An empty tilde pair or an unknown colour word vanishes without changing colour, and a tilde
    // with no closing partner stays as text. Runs that would be empty are dropped, so two colour
    // words in a row leave only the later one. ~colour~ ends the red run and returns to the
    // default, and colour words match regardless of case.
    const Case cases[] = {
        {"~GREEN~go", {{"go", kGreen}}},
        {"a~~b", {{"ab", kDefault}}},
        {"a~purple~b", {{"ab", kDefault}}},
        {"end~", {{"end~", kDefault}}},
        {"a~b", {{"a~b", kDefault}}},
        {"~red~~blue~", {}},
        {"~red~~blue~x", {{"x", kBlue}}},
        {"plain ~red~hot~colour~ cold", {{"plain ", kDefault}, {"hot", kRed}, {" cold", kDefault}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::parseTextMarkup(c.text), c.runs) << c.text;
}

// A font whose every printable character is 0.1 wide at scale 1, over a tiny texture.
struct TestFont {
    Assets::FontData data;
    Renderer::RgbaImage image;
    TestFont() {
        data.lineHeight = 0.08f;
        data.glyphs = {{0, 0.1f, 0.0f, 0.0f, 1.0f, 1.0f}};
        // Every byte starts with the all-ones index; 32..126, the space included, share glyph 0.
        data.charMap.assign(256, 0xFFFFFFFFu);
        for (int c = 32; c < 127; ++c)
            data.charMap[size_t(c)] = 0;
        image.width = image.height = 8;
        image.id = 77;
    }
    Game::BitmapFont font() const { return {&data, &image, 1.0f}; }
};

TEST(TextWrap, WordsSpacesAndColours) {
    const TestFont font;
    // At scale 0.5 a character is 0.05 wide.
    struct Case {
        const char* what;
        std::vector<TextRun> runs;
        float width;
        size_t maxLines;
        std::vector<std::vector<TextRun>> lines;
    };
    // "ab cd" is 5 × 0.05 = 0.25 and fits within 0.26, but adding " ef" would not. A run boundary
    // acts as a word break, and the joining space takes the later run's colour. A word wider than
    // the line gets a line of its own without being split. With maxLines 2, the rest piles onto
    // the last line whatever its width, while 0 sets no limit. No runs at all still give one empty
    // line.
    const Case cases[] = {
        {"spaces collapse", {{"  ab   cd ", kDefault}}, 1.0f, 0, {{{"ab cd", kDefault}}}},
        {"break", {{"ab cd ef", kDefault}}, 0.26f, 0, {{{"ab cd", kDefault}}, {{"ef", kDefault}}}},
        {"colour change keeps the space",
         {{"ab", kRed}, {"cd", kBlue}},
         1.0f,
         0,
         {{{"ab", kRed}, {" cd", kBlue}}}},
        {"long word alone",
         {{"a longlongword b", kDefault}},
         0.2f,
         0,
         {{{"a", kDefault}}, {{"longlongword", kDefault}}, {{"b", kDefault}}}},
        {"line limit", {{"ab cd ef gh", kDefault}}, 0.1f, 2, {{{"ab", kDefault}}, {{"cd ef gh", kDefault}}}},
        {"nothing", {}, 1.0f, 0, {{}}},
    };
    for (const Case& c : cases) {
        const auto lines = Game::wrapTextRuns(c.runs, font.font(), 0.5f, c.width, c.maxLines);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], c.lines[i]) << c.what << " line " << i;
    }
}

TEST(ScreenMessages, TextShowGoalsAndTick) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "pc_text");
    // Writes a one-entry table mapping HELLO to `text` under pc_text in the temp dir, replacing
    // any earlier file of that name.
    const auto write = [&](const char* name, const std::u16string& text) {
        const std::vector<uint8_t> bytes = TestSupport::writeGxt({{"HELLO", text}});
        std::ofstream(dir.path() / "pc_text" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };

    Game::ScreenMessages messages;
    // Before any table is loaded, text() answers with the key itself and show() refuses.
    EXPECT_EQ(messages.text("HELLO"), "HELLO");
    EXPECT_FALSE(messages.show("HELLO", 2.0f)) << "no table yet";
    testing::internal::CaptureStderr();
    // No table file exists yet, so the load fails and prints a line starting "text: " to stderr.
    EXPECT_FALSE(messages.loadText(dir.str(), "Yard", "_g"));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("text: ", 0), 0u);

    write("pc_yard.gxt", u"Hi there");
    EXPECT_TRUE(messages.loadText(dir.str(), "YARD", "_g")) << "falls back to the file without the suffix";
    EXPECT_EQ(messages.text("HELLO"), "Hi there");
    write("pc_yard_g.gxt", u"Hallo");
    // Once the suffixed file exists, it is loaded in place of the plain one.
    EXPECT_TRUE(messages.loadText(dir.str(), "YARD", "_g"));
    EXPECT_EQ(messages.text("HELLO"), "Hallo");
    EXPECT_EQ(messages.text("NOPE"), "NOPE");

    EXPECT_TRUE(messages.show("HELLO", 1.0f));
    // A refused show leaves the current message, its key and its time untouched.
    EXPECT_FALSE(messages.show("NOPE", 5.0f));
    EXPECT_EQ(messages.messageKey, "HELLO");
    EXPECT_EQ(messages.messageText, "Hallo");
    EXPECT_EQ(messages.messageRemaining, 1.0f);
    messages.tick(0.75f);
    EXPECT_EQ(messages.messageRemaining, 0.25f);
    // The remaining time stops at zero instead of going to 0.25 − 0.75 = −0.5.
    messages.tick(0.75f);
    EXPECT_EQ(messages.messageRemaining, 0.0f);

    messages.addGoal("G1");
    // Goals are kept once each, compared with case, in the order they first arrive.
    messages.addGoal("g1");
    messages.addGoal("G1");
    EXPECT_EQ(messages.goals, (std::vector<std::string>{"G1", "g1"}));
}

TEST(ScreenMessages, TimedMessageIsCentredNearTheBottom) {
    const TestFont font;
    Game::ScreenMessages messages;
    std::vector<Renderer::UiQuad> quads;
    messages.messageText = "ab";
    messages.draw(quads, font.font());
    EXPECT_TRUE(quads.empty()) << "not while its time is 0";

    messages.messageRemaining = 1.0f;
    messages.messageText = "~red~ab ~blue~cd";
    messages.draw(quads, font.font());
    // "ab cd" is 0.25 wide: it starts at 0.375; each character a shadow, then the letter.
    ASSERT_EQ(quads.size(), 8u);
    // Index 0 is the shadow of 'a', 0.002 right of and below the letter. Index 2 is the red 'a'
    // itself at 0.375, and index 6 is the blue 'c', three characters on at 0.375 + 3 × 0.05 =
    // 0.525; the space before it adds no quad.
    EXPECT_FLOAT_EQ(quads[0].rect[0], 0.377f);
    EXPECT_FLOAT_EQ(quads[0].rect[1], 0.862f);
    EXPECT_EQ(quads[0].colour, 0xC8000000u);
    EXPECT_FLOAT_EQ(quads[2].rect[0], 0.375f);
    EXPECT_FLOAT_EQ(quads[2].rect[1], 0.86f);
    EXPECT_EQ(quads[2].colour, kRed);
    EXPECT_FLOAT_EQ(quads[6].rect[0], 0.525f) << "the blue run starts with the joining space";
    EXPECT_EQ(quads[6].colour, kBlue);

    // Two lines: the second one line height (half the font's) lower, centred by its own width.
    quads.clear();
    messages.messageText = std::string(30, 'x') + " yy";
    messages.draw(quads, font.font());
    // The 33 bytes wrap into 30 x's and "yy"; 32 letters make 64 quads, and the space makes none.
    ASSERT_EQ(quads.size(), 64u);
    // Quad 62 is the first 'y'. "yy" is 0.1 wide, so centred on 0.5 it starts at 0.45.
    EXPECT_FLOAT_EQ(quads[62].rect[1], 0.86f + 0.04f);
    EXPECT_FLOAT_EQ(quads[62].rect[0], 0.45f);

    quads.clear();
    messages.draw(quads, Game::BitmapFont{});
    EXPECT_TRUE(quads.empty()) << "no font";
}

} // namespace
