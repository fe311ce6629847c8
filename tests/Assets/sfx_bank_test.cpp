/*
 * Tests for SfxBank, which loads a folder holding a name list (sfx.lst), a table of 20-byte
 * records (sfx.SDT) and one sample file (sfx.RAW), then serves samples by name through readSample.
 * Each test writes the files into a temporary folder and loads through loadCaptured, so the
 * one-line summary on standard output and any error on standard error can be compared exactly. It
 * then checks names, the name index, the record count and what readSample returns. A later load
 * replaces the tables, and after a failed load nothing is readable.
 */
#include "Assets/sfx_bank.h"
#include "tests/support/sfx_bank_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using Assets::SfxBank;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;
using TestSupport::TempDir;

namespace {

// Returns n bytes counting up from first, wrapping past 255, so every sample has distinct,
// recognisable contents; bytesOf(3, 100) is {100, 101, 102}.
std::vector<uint8_t> bytesOf(size_t n, uint8_t first) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

struct LoadOutcome {
    bool ok;
    std::string out, err;
};

// Both captures start before load and end after it, so each string holds only what load itself
// printed; standard output is read back first, then standard error.
LoadOutcome loadCaptured(SfxBank& bank, const std::string& folder) {
    CaptureStdout();
    CaptureStderr();
    const bool ok = bank.load(folder);
    std::string out = GetCapturedStdout();
    return {ok, out, GetCapturedStderr()};
}

} // namespace

TEST(SfxBank, WrittenBankLoadsAndReadsSamples) {
    TempDir dir;
    TestSupport::writeSfxBank(
        dir.path() / "SFX",
        {{"STEP_1", bytesOf(6, 10), 22050}, {"GUN SHOT", bytesOf(3, 100), 44100}, {"SILENT", {}, 11025}});
    SfxBank bank;
    LoadOutcome loaded = loadCaptured(bank, dir.str() + "SFX");
    ASSERT_TRUE(loaded.ok) << loaded.err;
    // Each writeSfxBank entry adds one list line and one table record, the empty "SILENT" sample
    // included, so both counts are 3.
    EXPECT_EQ(loaded.out, "[sfx] loaded 3 names, 3 records\n");
    EXPECT_EQ(bank.names, (std::vector<std::string>{"STEP_1", "GUN SHOT", "SILENT"}));

    struct Case {
        std::string name;
        bool ok;
        std::vector<uint8_t> bytes;
        uint32_t rate;
    } cases[] = {
        {"GUN SHOT", true, bytesOf(3, 100), 44100},
        {"STEP_1", true, bytesOf(6, 10), 22050},
        {"SILENT", true, {}, 11025},
        {"step_1", false, {}, 0}, // names are case-sensitive
        {"GUN", false, {}, 0},
    };
    for (const Case& c : cases) {
        // The sample starts as {9, 9} at rate 7, so a failed read can be seen to leave it
        // untouched, while a successful one replaces both fields, even with zero bytes.
        SfxBank::Sample sample{{9, 9}, 7};
        EXPECT_EQ(bank.readSample(c.name, sample), c.ok) << c.name;
        EXPECT_EQ(sample.bytes, (c.ok ? c.bytes : std::vector<uint8_t>{9, 9})) << c.name;
        EXPECT_EQ(sample.sampleRate, c.ok ? c.rate : 7u) << c.name;
    }
}

TEST(SfxBank, NameListLines) {
    TempDir dir;
    // Only lines starting exactly with "-- " give names. A single trailing carriage return is
    // dropped, so the "\r\r\n" line keeps one "\r" in its name. A last line without a newline
    // still counts.
    const std::string list = "-- \r\n"          // the marker alone takes no number
                             "--Glued\r\n"      // no blank after the hyphens
                             "-- first one\r\n" // blanks stay in the name
                             "comment\n"
                             "-- B\n"
                             "  -- indented\n"
                             "-- first one\n" // repeated: the index keeps the later number
                             "-- \xE9t\xE9\r\r\n"
                             "-- last";
    dir.write("SFX/sfx.lst", list);
    dir.write("SFX/sfx.SDT", std::vector<uint8_t>(20 * 5, 0));
    dir.write("SFX/sfx.RAW", std::vector<uint8_t>(4, 0));
    SfxBank bank;
    LoadOutcome loaded = loadCaptured(bank, dir.str() + "SFX");
    ASSERT_TRUE(loaded.ok);
    // The repeated name appears twice in names, in list order, while the index holds one entry per
    // distinct name.
    EXPECT_EQ(bank.names, (std::vector<std::string>{"first one", "B", "first one", "\xE9t\xE9\r", "last"}));
    EXPECT_EQ(bank.index.size(), 4u);
    EXPECT_EQ(bank.index.at("first one"), 2);
    EXPECT_EQ(bank.index.at("B"), 1);
    // The summary counts distinct names (the index's 4), not list lines (5), and the 100-byte
    // table gives 100 / 20 = 5 records.
    EXPECT_EQ(loaded.out, "[sfx] loaded 4 names, 5 records\n");
}

TEST(SfxBank, LoadFailures) {
    struct Case {
        const char* what;
        bool list, table, raw;
        size_t tableBytes;
        std::string err; // with <dir> for the folder
        size_t records;
    } cases[] = {
        {"no list", false, true, true, 20, "[sfx] cannot open <dir>/sfx.lst\n", 0},
        {"no table", true, false, true, 20, "[sfx] cannot open <dir>/sfx.SDT\n", 0},
        {"table of 41 bytes", true, true, true, 41, "[sfx] SDT size 41 not multiple of 20\n", 0},
        {"no sample file", true, true, false, 40, "[sfx] cannot open <dir>/sfx.RAW\n", 2},
        {"empty table", true, true, true, 0, "", 0},
    };
    // With a 40-byte table and no sample file, both records are already read when opening sfx.RAW
    // fails, so records holds 2 while load returns false. An empty table loads with no error text
    // but has no record for "A".
    for (const Case& c : cases) {
        TempDir dir;
        const std::string folder = dir.str() + "SFX";
        dir.mkdir("SFX");
        if (c.list)
            dir.write("SFX/sfx.lst", std::string("-- A\n"));
        if (c.table)
            dir.write("SFX/sfx.SDT", std::vector<uint8_t>(c.tableBytes, 0));
        if (c.raw)
            dir.write("SFX/sfx.RAW", std::vector<uint8_t>(8, 1));
        SfxBank bank;
        LoadOutcome loaded = loadCaptured(bank, folder);
        std::string expected = c.err;
        // The placeholder is replaced by the real folder, so the expected open error carries the
        // full path of the missing file.
        if (auto at = expected.find("<dir>"); at != std::string::npos)
            expected.replace(at, 5, folder);
        EXPECT_EQ(loaded.ok, c.err.empty()) << c.what;
        EXPECT_EQ(loaded.err, expected) << c.what;
        EXPECT_EQ(bank.records.size(), c.records) << c.what;
        SfxBank::Sample sample;
        EXPECT_FALSE(bank.readSample("A", sample)) << c.what; // a failed load reads nothing
    }
}

TEST(SfxBank, RecordsOutsideTheSampleFileFail) {
    TempDir dir;
    dir.write("SFX/sfx.lst", std::string("-- FITS\n-- PAST\n-- FAR\n-- WRAPS\n-- NO_RECORD\n"));
    // Builds one 20-byte record with offset, size and rate as little-endian 32-bit words at bytes
    // 0, 4 and 8; the rest stays zero.
    auto record = [](uint32_t offset, uint32_t size, uint32_t rate) {
        std::vector<uint8_t> r(20, 0);
        for (int i = 0; i < 4; ++i) {
            r[i] = static_cast<uint8_t>(offset >> (8 * i));
            r[4 + i] = static_cast<uint8_t>(size >> (8 * i));
            r[8 + i] = static_cast<uint8_t>(rate >> (8 * i));
        }
        return r;
    };
    std::vector<uint8_t> table;
    // Against the 10-byte sample file, FITS takes bytes 6..9 and PAST needs 6 + 5 = 11. FAR starts
    // at 11, past the end even with size 0. WRAPS adds 0xFFFFFFFF to offset 4, which wraps to 3 in
    // 32 bits. NO_RECORD is the fifth name, with only four records.
    for (auto r : {record(6, 4, 8000), record(6, 5, 8000), record(11, 0, 8000), record(4, 0xFFFFFFFFu, 8000)})
        table.insert(table.end(), r.begin(), r.end());
    dir.write("SFX/sfx.SDT", table);
    dir.write("SFX/sfx.RAW", bytesOf(10, 0));
    SfxBank bank;
    ASSERT_TRUE(loadCaptured(bank, dir.str() + "SFX").ok);
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {{"FITS", true}, {"PAST", false}, {"FAR", false}, {"WRAPS", false}, {"NO_RECORD", false}};
    for (const Case& c : cases) {
        SfxBank::Sample sample;
        EXPECT_EQ(bank.readSample(c.name, sample), c.ok) << c.name;
    }
    SfxBank::Sample fits;
    ASSERT_TRUE(bank.readSample("FITS", fits));
    EXPECT_EQ(fits.bytes, bytesOf(4, 6));
    EXPECT_EQ(fits.sampleRate, 8000u);
}

TEST(SfxBank, ReloadReplacesTheTables) {
    TempDir dir;
    TestSupport::writeSfxBank(dir.path() / "one", {{"A", bytesOf(2, 1), 1}, {"B", bytesOf(2, 3), 1}});
    TestSupport::writeSfxBank(dir.path() / "two", {{"C", bytesOf(1, 7), 2}});
    SfxBank bank;
    ASSERT_TRUE(loadCaptured(bank, dir.str() + "one").ok);
    ASSERT_TRUE(loadCaptured(bank, dir.str() + "two").ok);
    SfxBank::Sample sample;
    EXPECT_FALSE(bank.readSample("A", sample));
    ASSERT_TRUE(bank.readSample("C", sample));
    EXPECT_EQ(sample.bytes, bytesOf(1, 7));
    EXPECT_EQ(bank.records.size(), 1u);
    // A failed reload leaves the bank closed.
    EXPECT_FALSE(loadCaptured(bank, dir.str() + "three").ok);
    // Folder "three" was never written; "C" from the previous successful load is no longer
    // readable.
    EXPECT_FALSE(bank.readSample("C", sample));
}
