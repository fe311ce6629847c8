/*
 * Tests Assets::GameText, which reads a TKEY section of 12-byte entries followed by a TDAT section
 * of little-endian 16-bit text units. Each TKEY entry is a 32-bit byte offset into the text plus
 * an 8-byte NUL-padded key. Files are built either with TestSupport::writeGxt or with hand-placed
 * offsets. lookup matches keys case-sensitively, lets the last duplicate win, returns the key
 * itself when it is missing, and shows units above 0xFF as '?'. Header faults give code 2 with
 * 'gxt: <fault> in <name>', and load passes read errors on unchanged.
 */
#include "Assets/game_text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/gxt_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using TestSupport::ByteWriter;

namespace {

// A file with hand-placed key offsets: TKEY, keys, TDAT, then `text` as the text data.
std::vector<uint8_t> gxtWithOffsets(const std::vector<std::pair<std::string, uint32_t>>& keys,
                                    const std::vector<uint8_t>& text, size_t extraKeyBytes = 0) {
    ByteWriter w;
    // The TKEY size covers 12 bytes per key plus extraKeyBytes of trailing zeros. Keys must be at
    // most 8 characters, because each one is padded with 8 - key.size() zeros.
    w.text("TKEY").u32(static_cast<uint32_t>(keys.size() * 12 + extraKeyBytes));
    for (const auto& [key, offset] : keys)
        w.u32(offset).text(key).zeros(8 - key.size());
    w.zeros(extraKeyBytes);
    w.text("TDAT").u32(static_cast<uint32_t>(text.size())).bytes(text);
    return w.take();
}

} // namespace

TEST(GameText, WrittenTableReadsBack) {
    // The two LVL_1 writes collapse into one entry holding the later text, which is why five
    // writes give four entries.
    auto table = Assets::GameText::parse(TestSupport::writeGxt({
                                             {"LVL_1", u"Scene One"},
                                             {"EIGHTCHR", u"Full key"},
                                             {"caf", u"Caf\u00e9 \u20ac\u0100x"},
                                             {"EMPTY", u""},
                                             {"LVL_1", u"Later wins"},
                                         }),
                                         "text.gxt");
    ASSERT_TRUE(table.has_value()) << table.error().message;
    struct Case {
        std::string key, text;
    } cases[] = {
        {"LVL_1", "Later wins"},
        {"EIGHTCHR", "Full key"},
        {"caf", "Caf\xE9 ??x"},
        {"EMPTY", ""},
        {"lvl_1", "lvl_1"},
        {"MISSING", "MISSING"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.value().lookup(c.key), c.text) << c.key;
    // Units up to 0xFF pass through as one byte each, so the é stays as 0xE9 while the two higher
    // units become '?'.
    EXPECT_EQ(table.value().entries.size(), 4u);
}

TEST(GameText, TextOffsetsAndTerminators) {
    // Text data: "Hi\0" at 0, "ab" without terminator at 6, then one odd byte.
    ByteWriter text;
    // Offset 7 falls mid-unit and reads the little-endian pairs 0x00,'b' and 0x00,'z'. LASTBYTE at
    // 10 leaves one byte, less than a whole unit, so it gives empty text.
    text.u16('H').u16('i').u16(0).u16('a').u16('b').u8('z');
    const uint32_t size = static_cast<uint32_t>(text.size()); // 11
    auto table = Assets::GameText::parse(gxtWithOffsets({{"A", 0},
                                                         {"B", 6},
                                                         {"C", 2},
                                                         {"ODD", 7},
                                                         {"LASTBYTE", size - 1},
                                                         {"END", size},
                                                         {"FAR", 0xFFFFFFFFu}},
                                                        text.take()),
                                         "t.gxt");
    ASSERT_TRUE(table.has_value());
    struct Case {
        std::string key, text;
    } cases[] = {
        {"A", "Hi"},      {"B", "ab"},   // runs to the last whole unit; the odd byte is never read
        {"C", "i"},       {"ODD", "??"}, // units 0x6200 and 0x7A00
        {"LASTBYTE", ""}, {"END", ""},   {"FAR", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.value().lookup(c.key), c.text) << c.key;

    // Taken up to a length: no further than the text's end, however long the data after it.
    struct Cut {
        std::string key;
        size_t length;
        std::string text;
    } cuts[] = {
        {"A", 0, ""},    {"A", 1, "H"},  {"A", 2, "Hi"}, {"A", 50, "Hi"},           {"B", 1, "a"},
        {"ODD", 1, "?"}, {"FAR", 5, ""}, {"END", 1, ""}, {"MISSING", 3, "MISSING"},
    };
    // A missing key still comes back as the key itself, untouched by the length: MISSING with
    // length 3 stays MISSING.
    for (const Cut& c : cuts)
        EXPECT_EQ(table.value().lookup(c.key, c.length), c.text) << c.key << " " << c.length;
}

// 25,000 keys into one long unterminated text, at one offset and at offsets along it: the text is
// decoded once (decoded per key it would need gigabytes).
TEST(GameText, KeysShareTheDecodedText) {
    constexpr uint32_t kUnits = 150000;
    ByteWriter text;
    for (uint32_t i = 0; i < kUnits; ++i)
        text.u16(i == 7 ? 0x263A : 'a' + i % 26);
    std::vector<std::pair<std::string, uint32_t>> keys;
    for (uint32_t i = 0; i < 25000; ++i) {
        std::string key = "K";
        key += std::to_string(i); // appended: GCC 12 warns falsely about "K" + std::string
        // Odd keys all point at offset 0; even key i points at byte i × 2, which is unit i. So
        // K24998 must equal the whole text from character 24998 on.
        keys.emplace_back(key, i % 2 ? 0 : i * 2);
    }
    auto table = Assets::GameText::parse(gxtWithOffsets(keys, text.take()), "t.gxt");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table.value().entries.size(), 25000u);
    const std::string whole = table.value().lookup("K1");
    // One output character per unit, so the unterminated text runs all 150000 units to the end of
    // the data.
    ASSERT_EQ(whole.size(), kUnits);
    EXPECT_EQ(whole.substr(0, 9), "abcdefg?i");
    EXPECT_EQ(table.value().lookup("K24998"), whole.substr(24998));
    EXPECT_EQ(table.value().lookup("K2"), whole.substr(2));
}

TEST(GameText, HeaderChecks) {
    // Lays out TKEY with keyBytes of zero key data, then a tag, a stated text size and actualText
    // real bytes, so the stated and actual sizes can differ.
    auto tdat = [](uint32_t keyBytes, const char* tag, uint32_t textBytes, size_t actualText) {
        ByteWriter w;
        w.text("TKEY").u32(keyBytes).zeros(keyBytes).text(tag).u32(textBytes).zeros(actualText);
        return w.take();
    };
    ByteWriter otherTag;
    otherTag.text("TKEX").u32(0).text("TDAT").u32(0);
    ByteWriter hugeKeys;
    // 0xFFFFFFF8 key bytes plus the 8 header bytes before them is exactly 2^32, a sum that would
    // wrap to 0 in 32-bit arithmetic.
    hugeKeys.text("TKEY").u32(0xFFFFFFF8u).text("TDAT").u32(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error; // empty: loads
        size_t entries = 0;
    } cases[] = {
        {"seven bytes", {'T', 'K', 'E', 'Y', 0, 0, 0}, "missing TKEY"},
        {"other tag", otherTag.take(), "missing TKEY"},
        {"no TDAT header", {'T', 'K', 'E', 'Y', 0, 0, 0, 0, 'T', 'D', 'A', 'T'}, "missing TDAT"},
        {"wrong TDAT tag", tdat(0, "TDAX", 0, 0), "missing TDAT"},
        {"text one byte too long", tdat(0, "TDAT", 5, 4), "missing TDAT"},
        {"text exactly fits", tdat(0, "TDAT", 4, 4), ""},
        {"bytes after the text", tdat(0, "TDAT", 2, 40), ""},
        {"key table past the file", {'T', 'K', 'E', 'Y', 24, 0, 0, 0}, "missing TDAT"},
        {"key size wraps in 32 bits", hugeKeys.take(), "missing TDAT"},
        {"text size wraps in 32 bits", tdat(0, "TDAT", 0xFFFFFFFFu, 8), "missing TDAT"},
        {"11 key bytes: no entry", tdat(11, "TDAT", 2, 2), "", 0},
    };
    for (const Case& c : cases) {
        // The name given to parse appears verbatim at the end of each error message.
        auto table = Assets::GameText::parse(c.bytes, "levels\\x.gxt");
        if (c.error.empty()) {
            ASSERT_TRUE(table.has_value()) << c.what << ": " << table.error().message;
            EXPECT_EQ(table.value().entries.size(), c.entries) << c.what;
            continue;
        }
        ASSERT_FALSE(table.has_value()) << c.what;
        EXPECT_EQ(table.error().code, 2) << c.what;
        EXPECT_EQ(table.error().message, "gxt: " + c.error + " in levels\\x.gxt") << c.what;
    }
}

// The extra byte makes TKEY 25 bytes: two whole 12-byte entries and one stray byte. The stray byte
// must be skipped rather than read as a third entry or rejected.
TEST(GameText, PartialKeyEntryIsIgnored) {
    ByteWriter text;
    text.u16('x').u16(0);
    auto table =
        Assets::GameText::parse(gxtWithOffsets({{"A", 0}, {"B", 2}}, text.take(), 1), "t.gxt"); // K = 25
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table.value().entries.size(), 2u);
    EXPECT_EQ(table.value().lookup("A"), "x");
    // B points at byte 2, which is the terminator unit, so its text is empty.
    EXPECT_EQ(table.value().lookup("B"), "");
}

TEST(GameText, LoadsFilesAndPassesReadErrorsOn) {
    TestSupport::TempDir dir;
    const std::string path = dir.write("PC_TEXT/pc_game.gxt", TestSupport::writeGxt({{"K", u"v"}}));
    auto table = Assets::GameText::load(path);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table.value().lookup("K"), "v");
    auto missing = Assets::GameText::load(dir.str() + "none.gxt");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "cannot open " + dir.str() + "none.gxt");
    // A 4-byte file has the tag but not its 32-bit size, so it fails as missing TKEY, just like
    // the seven-byte case.
    auto bad = Assets::GameText::load(dir.write("bad.gxt", std::string("TKEY")));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message, "gxt: missing TKEY in " + dir.str() + "bad.gxt");
}
