/*
 * Tests QvpkFile, the reader for QVPK packs. A pack is a 12-byte header (magic, a word, entry
 * count), then one 276-byte index entry per file (a 260-byte name, size, offset and 8 more bytes),
 * then the data. The data bytes are XOR-scrambled with a single value for the whole pack. The
 * tests cover normalised lookup with find, bounds errors with code 2, load errors passed on,
 * normalizePackPath itself, and recovery of the scramble value. That value is recovered by
 * counting where stored data decodes to the word RECORD, falling back to kQvpkScrambleByte.
 */
#include "Assets/base_game_constants.h"
#include "Assets/qvpk_pack.h"
#include "tests/support/byte_writer.h"
#include "tests/support/qvpk_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>

using TestSupport::ByteWriter;
using TestSupport::writeQvpk;

// Names are kept as stored, while each entry's path and every find query go through the same
// normalisation: lower case, forward slashes, no leading slash.
TEST(QvpkPack, ReadsAndDescramblesEntries) {
    const std::string binary("\0\x01\xFF\x5A\xA5 text", 10);
    const std::string longName(260, 'N');
    auto pack = Assets::QvpkFile::parse(writeQvpk({
        {"LEVELS\\GLOBAL\\DATA\\aiTypeData.ini", "RECORD vision_data\r\nEND\r\n"},
        {"levels/global/data/bin.dat", binary},
        {"empty.txt", ""},
        {"levels\\global\\data\\AITYPEDATA.INI", "second copy"},
        {longName, "long"},
    }));
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    ASSERT_EQ(pack.value().entries.size(), 5u);
    EXPECT_EQ(pack.value().entries[0].name, "LEVELS\\GLOBAL\\DATA\\aiTypeData.ini");
    EXPECT_EQ(pack.value().entries[0].path, "levels/global/data/aitypedata.ini");
    // Two entries normalise to this path, and find returns the first one, not the "second copy" at
    // index 3.
    EXPECT_EQ(pack.value().find("levels/global/data/aiTypeData.ini"), "RECORD vision_data\r\nEND\r\n");
    EXPECT_EQ(pack.value().find("Levels\\Global\\Data\\BIN.DAT"), binary);
    // An empty entry is found as an empty string, which differs from the nullopt returned for a
    // missing path.
    EXPECT_EQ(pack.value().find("/empty.txt"), "");
    EXPECT_EQ(pack.value().find("missing.txt"), std::nullopt);
    EXPECT_EQ(pack.value().entries[4].name, longName); // a 260-byte name has no terminator
    EXPECT_EQ(pack.value().find(longName), "long");
    EXPECT_EQ(pack.value().storedNames()[1], "levels/global/data/bin.dat");
}

TEST(QvpkPack, StoredBytesAreScrambled) {
    // A hand-made pack: one entry holding "AB" stored as its scrambled bytes.
    ByteWriter raw;
    // Header, one entry for "a.txt" padded to 260 bytes with size 2 at offset 288 (12 + 276), so
    // the data follows the index directly.
    raw.text("QVPK").u32(0).u32(1).text("a.txt").zeros(255).u32(2).u32(288).zeros(8);
    // "AB" does not spell RECORD under any value, so the reader uses the fixed value and recovers
    // the plain text.
    raw.u8('A' ^ Assets::BaseGame::kQvpkScrambleByte).u8('B' ^ Assets::BaseGame::kQvpkScrambleByte);
    auto pack = Assets::QvpkFile::parse(raw.take());
    ASSERT_TRUE(pack.has_value());
    EXPECT_EQ(pack.value().find("A.TXT"), "AB");
}

TEST(QvpkPack, RefusesBrokenPacks) {
    // Builds a header claiming count entries and pads it with zeros to totalSize. One entry needs
    // 12 + 276 = 288 bytes, so 287 fails and 288 passes.
    auto header = [](uint32_t count, size_t totalSize) {
        ByteWriter w;
        w.text("QVPK").u32(0).u32(count);
        w.zeros(totalSize - w.size());
        return w.take();
    };
    // One entry named Data\Big.ini with the given size and offset, padded to fileSize. Data of 12
    // bytes at offset 288 ends exactly at 300 and is accepted.
    auto oneEntry = [](uint32_t size, uint32_t offset, size_t fileSize) {
        ByteWriter w;
        w.text("QVPK").u32(0).u32(1).text("Data\\Big.ini").zeros(248).u32(size).u32(offset).zeros(8);
        w.zeros(fileSize - w.size());
        return w.take();
    };
    ByteWriter otherMagic;
    // The right length with the wrong magic gets the same message as a file too short for a
    // header.
    otherMagic.text("QVPX").u32(0).u32(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error; // empty: parses
    } cases[] = {
        {"11 bytes", {'Q', 'V', 'P', 'K', 0, 0, 0, 0, 0, 0, 0}, "not an QVPK file"},
        {"other magic", otherMagic.take(), "not an QVPK file"},
        {"no entries", header(0, 12), ""},
        {"index one byte short", header(1, 287), "QVPK index runs past the file"},
        {"index fits", header(1, 288), ""},
        {"huge count", header(0xFFFFFFFFu, 300), "QVPK index runs past the file"},
        {"data to the end", oneEntry(12, 288, 300), ""},
        {"data one byte past", oneEntry(13, 288, 300), "QVPK entry 'Data\\Big.ini' runs past the file"},
        {"offset at the end", oneEntry(0, 300, 300), ""},
        {"offset past the end", oneEntry(0, 301, 300), "QVPK entry 'Data\\Big.ini' runs past the file"},
        {"size wraps in 32 bits", oneEntry(0xFFFFFFF0u, 288, 300),
         "QVPK entry 'Data\\Big.ini' runs past the file"},
    };
    // An entry of size 0 at offset 300 ends at the file's end and is accepted. The wrapping case
    // must still be refused: 288 + 0xFFFFFFF0 is 272 modulo 2^32, which would look in range if the
    // sum were taken in 32 bits.
    for (const Case& c : cases) {
        auto pack = Assets::QvpkFile::parse(c.bytes);
        if (c.error.empty()) {
            EXPECT_TRUE(pack.has_value()) << c.what;
            continue;
        }
        ASSERT_FALSE(pack.has_value()) << c.what;
        EXPECT_EQ(pack.error().code, 2) << c.what;
        EXPECT_EQ(pack.error().message, c.error) << c.what;
    }
}

TEST(QvpkPack, PathNormalisation) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {".\\Levels\\\\Global\\Data.INI", "levels/global/data.ini"},
        {"/levels/a.txt", "levels/a.txt"},
        {"./", ""},
        {".//name", "name"},
        {"/./name", "./name"},
        {"././a", "a"},
        {"folder/", "folder/"},
        {"a/../b", "a/../b"},
        {"//x\\/y", "x/y"},
        {"", ""},
        {"\xC9T\xE9", "\xC9t\xE9"},
    };
    // Leading "./" prefixes are removed repeatedly, and after them leading slashes. That order is
    // why "/./name" keeps "./". Backslashes become slashes and runs of separators collapse, while
    // a trailing slash and ".." stay. Only ASCII letters are lowered, and bytes above 0x7F are
    // kept.
    for (const Case& c : cases)
        EXPECT_EQ(Assets::normalizePackPath(c.in), c.out) << c.in;
}

TEST(QvpkPack, LoadsFilesAndPassesReadErrorsOn) {
    TestSupport::TempDir dir;
    auto pack = Assets::QvpkFile::load(dir.write("Data/Tune.Pak", writeQvpk({{"a.ini", "x"}})));
    ASSERT_TRUE(pack.has_value());
    // The loaded pack is looked up with the same case-insensitive find as a parsed one.
    EXPECT_EQ(pack.value().find("A.INI"), "x");
    auto missing = Assets::QvpkFile::load(dir.str() + "none.pak");
    ASSERT_FALSE(missing.has_value());
    // A missing pack passes on readFile's message with the path as given.
    EXPECT_EQ(missing.error().message, "cannot open " + dir.str() + "none.pak");
}

namespace {

// A scramble value for one test, never the fixed one (which the reader falls back to).
uint8_t drawScramble() {
    std::random_device device;
    uint8_t value;
    do
        value = static_cast<uint8_t>(device());
    while (value == Assets::BaseGame::kQvpkScrambleByte);
    return value;
}

// XORs every byte with value. Applying it twice restores the text, so it serves both to build
// stored bytes and to state the expected decoding.
std::string scrambled(std::string text, uint8_t value) {
    for (char& c : text)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ value);
    return text;
}

} // namespace

// Packs hold RECORD text: the scramble value is the one under which the data spells RECORD.
TEST(QvpkPack, RecoversTheScrambleValueFromRecordText) {
    // A fresh random value each run; the trace prints it so a failure can be repeated with the
    // same value.
    const uint8_t value = drawScramble();
    SCOPED_TRACE("scramble value " + std::to_string(value));
    const std::string ai = TestSupport::writeRecordText({{"vision_data", {{"FRUSTUM_m", "25"}}}});
    // Lower-case "record" is not what this test relies on. The entry must still decode with the
    // value that ai.ini reveals, because the value is shared across the pack.
    const std::string lower = "record lower\nend\n";
    const std::string binary("\x00\x01\xFE\x7F", 4);
    auto pack = Assets::QvpkFile::parse(
        writeQvpk({{"ai.ini", ai}, {"lower.ini", lower}, {"bin.dat", binary}, {"empty", ""}}, value));
    ASSERT_TRUE(pack.has_value());
    EXPECT_EQ(pack.value().find("ai.ini"), ai);
    EXPECT_EQ(pack.value().find("lower.ini"), lower);
    EXPECT_EQ(pack.value().find("bin.dat"), binary);
}

TEST(QvpkPack, ScrambleValueChoice) {
    const uint8_t v = drawScramble();
    uint8_t w = drawScramble();
    // w must also differ from v ^ 0x20. XOR with 0x20 flips the case of ASCII letters, so that
    // value would decode RECORD as "record".
    while (w == v || w == (v ^ 0x20))
        w = drawScramble();
    SCOPED_TRACE("scramble values " + std::to_string(v) + ", " + std::to_string(w));
    const uint8_t fixed = Assets::BaseGame::kQvpkScrambleByte;
    // Two RECORD words under v beat one under w, even though the w text is longer. The deciding
    // count is of words found, not of bytes.
    const std::string twoRecords = "RECORD a\nEND\nRECORD b\nEND\n";
    const std::string oneRecord = "RECORD " + std::string(300, 'x');
    struct Case {
        const char* what;
        std::vector<TestSupport::PackFileSpec> files; // written unscrambled: data already as stored
        uint8_t expected;
    } cases[] = {
        {"the value found most often wins",
         {{"a", scrambled(twoRecords, v)}, {"b", scrambled(oneRecord, w)}},
         v},
        // Only letters: the value and its case twin decode equally printable; the lower one wins.
        {"letters only", {{"a", scrambled("RECORD", v)}}, std::min<uint8_t>(v, v ^ 0x20)},
        {"no word: the fixed value", {{"a", scrambled("RECOR", v)}, {"b", scrambled("D", v)}}, fixed},
        {"binary entries", {{"a", std::string("\x01\x02\x03\x04\x05\x06\x07", 7)}}, fixed},
        {"empty pack", {}, fixed},
    };
    for (const Case& c : cases) {
        // A scramble of 0 stores the bytes unchanged, so each case supplies data already as
        // stored.
        auto pack = Assets::QvpkFile::parse(writeQvpk(c.files, 0));
        ASSERT_TRUE(pack.has_value()) << c.what;
        // Every entry must decode with the one expected value.
        for (size_t i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(pack.value().entries[i].data, scrambled(c.files[i].data, c.expected)) << c.what;
    }
}

TEST(QvpkPack, OverlappingEntriesCountTheirBytesOnce) {
    // Three entries share one text with one RECORD under w; another holds two under v. Shared bytes
    // count once, so v wins (and the recovery stays linear in the file's size however many entries
    // point at the same bytes).
    const uint8_t v = drawScramble();
    uint8_t w = drawScramble();
    while (w == v || w == (v ^ 0x20))
        w = drawScramble();
    SCOPED_TRACE("scramble values " + std::to_string(v) + ", " + std::to_string(w));
    const std::string own = scrambled("RECORD a\nEND\nRECORD b\nEND\n", v);
    const std::string shared = scrambled("RECORD shared\nEND\n", w);
    // Data starts after the header and four index entries: 12 + 276 * 4 = 1116.
    constexpr uint32_t kDataStart = 12 + 276 * 4;
    ByteWriter raw;
    raw.text("QVPK").u32(0).u32(4);
    // "own" plus 257 zeros fills the 260-byte name field. The two-character names below take 258
    // zeros.
    raw.text("own").zeros(257).u32(uint32_t(own.size())).u32(kDataStart).zeros(8);
    // All three entries point at the same bytes, directly after own's data.
    for (const char* name : {"s1", "s2", "s3"})
        raw.text(name)
            .zeros(258)
            .u32(uint32_t(shared.size()))
            .u32(kDataStart + uint32_t(own.size()))
            .zeros(8);
    raw.text(own).text(shared);
    auto pack = Assets::QvpkFile::parse(raw.take());
    ASSERT_TRUE(pack.has_value());
    EXPECT_EQ(pack.value().find("own"), scrambled(own, v));
    // s3 decodes with v even though its own bytes spell RECORD under w, because the one shared
    // range counts as one word.
    EXPECT_EQ(pack.value().find("s3"), scrambled(shared, v));
}
