/*
 * Tests Assets::parseFont on font files built by the test writer from TestFontBlock values. A good
 * file gives its blocks in file order, with header words, character map and glyph table intact. An
 * empty file and a header-only block are both accepted. Every damaged layout fails with code 2 and
 * a message naming font.dat and the byte offset of the faulty field. Open failures pass through as
 * code 3, and the sample game root must hold three fonts with ids 1 to 3 whose maps reach 'Z'.
 */
#include "Assets/font_file.h"
#include "tests/support/font_writer.h"
#include "tests/support/sample_root.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::fontBlockSize;
using TestSupport::fontFileBytes;
using TestSupport::TempDir;
using TestSupport::TestFontBlock;
using TestSupport::TestGlyph;

namespace {

// Uses edge values throughout. The map holds -1 and a word with only its top bit set, which must
// come back as the unsigned words 0xFFFFFFFF and 0x80000000. The glyph fields are negative, zero
// or exact binary fractions, so exact float comparison holds after a round trip.
TestFontBlock twoGlyphFont() {
    TestFontBlock block;
    block.id = 2;
    block.word4 = 0xCAFEF00D;
    block.unusedWord = 77;
    block.lineHeight = 0.0625f;
    block.charMap = {-1, 1, 0, static_cast<int32_t>(0x80000000)};
    block.glyphs = {{11, 0.5f, 0.0f, 0.25f, 0.125f, 0.5f}, {0xFFFFFFFF, -1.5f, 0.75f, 0.0f, 1.0f, 0.125f}};
    return block;
}

// Sets only the id, with no map entries and no glyphs; the tests use it as a header-only block.
TestFontBlock emptyFont(uint32_t id) {
    TestFontBlock block;
    block.id = id;
    return block;
}

// Takes the first vector by value so the tail is appended to a copy and the caller's bytes stay
// unchanged.
std::vector<uint8_t> withExtra(std::vector<uint8_t> bytes, const std::vector<uint8_t>& extra) {
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return bytes;
}

} // namespace

TEST(FontFile, ReadsEveryBlockInFileOrder) {
    TempDir dir;
    const TestFontBlock second = [] {
        TestFontBlock block = emptyFont(1);
        block.lineHeight = 12.0f;
        block.glyphs = {{3, 0.25f, 0.5f, 0.5f, 0.75f, 1.0f}};
        return block;
    }();
    // The ids are 2 then 1, so the result must follow file order rather than sorting by id.
    auto result = Assets::parseFont(dir.write("font.dat", fontFileBytes({twoGlyphFont(), second})));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    const auto& fonts = result.value();
    ASSERT_EQ(fonts.size(), 2u);

    const Assets::FontData& a = fonts[0];
    EXPECT_EQ(a.id, 2u);
    EXPECT_EQ(a.word4, 0xCAFEF00Du);
    EXPECT_EQ(a.lineHeight, 0.0625f);
    EXPECT_EQ(a.charMap, (std::vector<uint32_t>{0xFFFFFFFF, 1, 0, 0x80000000}));
    ASSERT_EQ(a.glyphs.size(), 2u);
    EXPECT_EQ(a.glyphs[0].word0, 11u);
    EXPECT_EQ(a.glyphs[0].advance, 0.5f);
    EXPECT_EQ(a.glyphs[0].uvLeft, 0.0f);
    EXPECT_EQ(a.glyphs[0].uvTop, 0.25f);
    EXPECT_EQ(a.glyphs[0].uvRight, 0.125f);
    EXPECT_EQ(a.glyphs[0].uvBottom, 0.5f);
    EXPECT_EQ(a.glyphs[1].word0, 0xFFFFFFFFu);
    EXPECT_EQ(a.glyphs[1].advance, -1.5f);
    EXPECT_EQ(a.glyphs[1].uvLeft, 0.75f);
    EXPECT_EQ(a.glyphs[1].uvBottom, 0.125f);

    const Assets::FontData& b = fonts[1];
    EXPECT_EQ(b.id, 1u);
    EXPECT_EQ(b.lineHeight, 12.0f);
    // second never set a map, so a block without map entries reads as an empty map rather than an
    // error.
    EXPECT_TRUE(b.charMap.empty());
    ASSERT_EQ(b.glyphs.size(), 1u);
    EXPECT_EQ(b.glyphs[0].word0, 3u);
    EXPECT_EQ(b.glyphs[0].uvRight, 0.75f);
}

TEST(FontFile, EmptyFileAndHeaderOnlyBlock) {
    TempDir dir;
    // Zero bytes is a valid file with no fonts, not a missing-tag error.
    auto empty = Assets::parseFont(dir.write("empty.dat", std::vector<uint8_t>{}));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty.value().empty());

    auto headerOnly = Assets::parseFont(dir.write("header.dat", fontFileBytes({emptyFont(9)})));
    ASSERT_TRUE(headerOnly.has_value()) << headerOnly.error().message;
    ASSERT_EQ(headerOnly.value().size(), 1u);
    EXPECT_EQ(headerOnly.value()[0].id, 9u);
    EXPECT_TRUE(headerOnly.value()[0].charMap.empty());
    EXPECT_TRUE(headerOnly.value()[0].glyphs.empty());
}

TEST(FontFile, DamagedFilesGiveTheErrorAndNoBlocks) {
    // goodSize is the length of one twoGlyphFont block, which is where a following block's tag
    // would start.
    const std::vector<uint8_t> good = fontFileBytes({twoGlyphFont()});
    const size_t goodSize = fontBlockSize(twoGlyphFont());
    const std::string tag = "<FONT>";
    const std::vector<uint8_t> tagOnly(tag.begin(), tag.end());

    // Keeps the real map and glyph bytes but lets the header claim other counts, so the parser
    // meets a count the remaining bytes cannot hold.
    auto claiming = [](std::optional<uint32_t> maps, std::optional<uint32_t> glyphs) {
        TestFontBlock block = twoGlyphFont();
        block.mapCountInHeader = maps;
        block.glyphCountInHeader = glyphs;
        return block;
    };
    // Cuts one empty block down to its first keep bytes. The reported offset is where the
    // incomplete field starts, not where the file ends: cutting at 9 reports 6, and cutting at 29
    // reports 26.
    auto headerCutAt = [&](size_t keep) {
        std::vector<uint8_t> bytes = fontFileBytes({emptyFont(1)});
        bytes.resize(keep);
        return bytes;
    };
    // 256 map entries claimed with only 1000 bytes behind the header: 1000 / 4 = 250 fit.
    TestFontBlock bigMap = emptyFont(1);
    bigMap.charMap.assign(250, 0);
    bigMap.mapCountInHeader = 256;

    // After offset 30 twoGlyphFont holds 16 map bytes and two glyphs of six 4-byte fields (48
    // bytes), 64 bytes in all. That fits 16 map entries, so 17 is one too many. With the 4-entry
    // map the glyph table starts at 30 + 16 = 46, and 3 glyphs need 72 of the 48 bytes left.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"one byte after the last block", withExtra(fontFileBytes({twoGlyphFont(), emptyFont(3)}), {'<'}),
         "font.dat: missing <FONT> tag at offset " + std::to_string(goodSize + fontBlockSize(emptyFont(3)))},
        {"short tag", {'<', 'F', 'O', 'N'}, "font.dat: missing <FONT> tag at offset 0"},
        {"wrong tag", withExtra({'<', 'F', 'O', 'N', 'X', '>'}, std::vector<uint8_t>(24, 0)),
         "font.dat: missing <FONT> tag at offset 0"},
        {"tag alone", tagOnly, "font.dat: truncated header at offset 6"},
        {"map count cut", headerCutAt(9), "font.dat: truncated header at offset 6"},
        {"id missing", headerCutAt(14), "font.dat: truncated header at offset 14"},
        {"line height cut", headerCutAt(29), "font.dat: truncated header at offset 26"},
        {"second header cut", withExtra(good, tagOnly),
         "font.dat: truncated header at offset " + std::to_string(goodSize + 6)},
        {"map of 256 in 1000 bytes", fontFileBytes({bigMap}), "font.dat: map too large at offset 30"},
        {"map count near 2^32", fontFileBytes({claiming(0xFFFFFFFF, std::nullopt)}),
         "font.dat: map too large at offset 30"},
        {"map one entry more than the bytes left", fontFileBytes({claiming(17, std::nullopt)}),
         "font.dat: map too large at offset 30"},
        {"glyph table one too many", fontFileBytes({claiming(std::nullopt, 3)}),
         "font.dat: glyph table too large at offset 46"},
        {"glyph count near 2^32", fontFileBytes({claiming(std::nullopt, 0xFFFFFFFF)}),
         "font.dat: glyph table too large at offset 46"},
        {"second block's map", withExtra(good, fontFileBytes({claiming(1000, std::nullopt)})),
         "font.dat: map too large at offset " + std::to_string(goodSize + 30)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        auto result = Assets::parseFont(dir.write("font.dat", c.bytes));
        ASSERT_FALSE(result.has_value()) << c.name;
        // Every damaged-file case must give code 2, the code kept apart from the open failures'
        // code 3 tested below.
        EXPECT_EQ(result.error().code, 2) << c.name;
        EXPECT_EQ(result.error().message, c.message) << c.name;
    }
}

TEST(FontFile, ReadFailuresPassThroughUnchanged) {
    TempDir dir;
    const std::string missing = dir.file("FONTS/none.dat");
    auto result = Assets::parseFont(missing);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, 3);
    EXPECT_EQ(result.error().message, "cannot open " + missing);

    // A directory given where a file is expected fails the same way as a missing file, with code
    // 3.
    auto folder = Assets::parseFont(dir.mkdir("font.dat"));
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().code, 3);
}

TEST(FontFile, SampleRootHoldsTheThreeMenuFonts) {
    TempDir dir;
    TestSupport::writeSampleRoot(dir.path());
    auto result = Assets::parseFont(dir.str() + "initscripts\\FONTS\\font.dat");
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_EQ(result.value().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const Assets::FontData& font = result.value()[i];
        EXPECT_EQ(font.id, i + 1);
        // The map must reach index 'Z' (90), and that entry must be a valid glyph index.
        ASSERT_GT(font.charMap.size(), size_t('Z'));
        EXPECT_LT(font.charMap['Z'], font.glyphs.size());
    }
}
