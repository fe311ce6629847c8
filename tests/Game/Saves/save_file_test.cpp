/*
 * Exercises SaveFile's load and save against byte images built by the test support writer. A
 * 69,620-byte file holds a 4,476-byte header, fixed blocks of 168, 1,024, 8,192, 160 and 304
 * bytes, and a 55,296-byte record area, since 69,620 − (4,476 + 168 + 1,024 + 8,192 + 160 + 304) =
 * 55,296. The area opens with a record count, then one size word per record, then the records. The
 * tests check that load splits a file into these members and decodes its records, that save
 * reproduces the bytes, and that damaged input and failed writes leave objects and files as they
 * were. They also cover the header word, title, carried-item and record lookup helpers.
 */
#include "Game/Saves/save_file.h"

#include "tests/support/save_file_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

using Game::SaveFile;
using TestSupport::encodeNameOnlyRecord;
using TestSupport::encodeSaveRecord;
using TestSupport::readBytes;
using TestSupport::SaveFileImage;
using TestSupport::TempDir;

namespace fs = std::filesystem;

namespace {

// Byte offset of the record area in a built file; the count word sits here and the size words
// follow it.
constexpr size_t AreaOffset = SaveFileImage::RecordAreaOffset;

// Fills n bytes with seed + 7·i cut to a byte, so each block gets content that a shifted or
// swapped copy would not match; seed 1 gives 1, 8, 15, and so on.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// Writes v little-endian at offset; at() throws rather than writing past the vector, so a
// miscounted offset fails the test loudly.
void putU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
}

// Reads back a little-endian word in the same byte order putU32 writes.
uint32_t getU32(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8 |
           uint32_t(bytes.at(offset + 2)) << 16 | uint32_t(bytes.at(offset + 3)) << 24;
}

// A save with every block and header byte patterned, records of several shapes (some of odd
// length, so the ones after them start off a word boundary) and a tail holding two markers.
SaveFileImage richImage() {
    SaveFileImage image;
    // The header is patterned before setTitle, so the title field overwrites part of the pattern
    // and load must still read back exactly the title set here.
    image.header = pattern(4476, 1);
    image.setTitle("Scene Two");
    image.carriedItems = pattern(168, 2);
    image.globalScriptData = pattern(1024, 3);
    image.scriptState = pattern(8192, 4);
    image.sessionBlock = pattern(160, 5);
    image.controlBindings = pattern(304, 6);
    image.records = {
        encodeSaveRecord("player", "player", {1.5f, -2.0f, 3.25f}, {0.0f, 0.5f, 0.0f, 0.75f}, {35, 0, 0, 0}),
        encodeNameOnlyRecord("NUL"),
        encodeSaveRecord("Crate_Small", "crate01", {}, {}, {1, 2, 3}),
        encodeSaveRecord("Lamp(L)", "", {}, {9.0f}, {}),
        encodeSaveRecord("", "abcd", {}, {1.0f, 2.0f}, {7}),
        encodeSaveRecord("CameraData", "cam", {}, {}, pattern(21, 9)),
        encodeSaveRecord("Trigger", "trig_a", {}, {}, {'w', 'i', 'b', 'b', 'l', 'e', 0, 0, 5}),
    };
    // The bytes after the last record become the area's tail; they hold the marker twice, and
    // countTailMarkers must report 2.
    image.tail = {'w', 'i', 'b', 'b', 'l', 'e', 0, 0, 0x11, 0x22, 'w', 'i', 'b', 'b', 'l', 'e', 0, 0x33};
    return image;
}

// Owns a fresh temporary folder for the test's lifetime; write returns the created file's path so
// it can go straight to load.
struct Files {
    TempDir dir;
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        return dir.write(name, bytes);
    }
};

// Files in the folder whose names show a temporary file left behind.
std::vector<std::string> leftoverTemporaries(const fs::path& folder) {
    // Lists every entry whose name contains ".tmp", so a file left beside a failed save shows up
    // by name in the failure output.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".tmp") != std::string::npos)
            names.push_back(e.path().filename().string());
    return names;
}

} // namespace

// With all-zero bytes the count word is 0, so no records load and the 55,296 − 4 = 55,292 bytes
// after the count become recordAreaTail. The director stats set before load are reset to their
// defaults.
TEST(SaveFile, AllZeroFileLoadsWithoutRecords) {
    Files f;
    SaveFile save;
    save.directorStats = {1, 2, 3, 4};
    save.hasDirectorStats = true;
    // 69,620 bytes is the size that loads; the damaged-file cases show that one byte fewer or one
    // more fails.
    ASSERT_TRUE(save.load(f.write("zero.sav", std::vector<uint8_t>(69620, 0))));
    EXPECT_TRUE(save.records.empty());
    EXPECT_EQ(save.recordAreaTail, std::vector<uint8_t>(55292, 0));
    EXPECT_EQ(save.title(), "");
    EXPECT_EQ(save.header, std::vector<uint8_t>(4476, 0));
    EXPECT_EQ(save.carriedItems, std::vector<uint8_t>(168, 0));
    EXPECT_EQ(save.globalScriptData, std::vector<uint8_t>(1024, 0));
    EXPECT_EQ(save.scriptState, std::vector<uint8_t>(8192, 0));
    EXPECT_EQ(save.sessionBlock, std::vector<uint8_t>(160, 0));
    EXPECT_EQ(save.controlBindings, std::vector<uint8_t>(304, 0));
    EXPECT_EQ(save.directorStats, (std::array<uint32_t, 4>{}));
    EXPECT_FALSE(save.hasDirectorStats);
}

TEST(SaveFile, RecordsDecodeAtAlignedAndUnalignedOffsets) {
    Files f;
    SaveFile save;
    ASSERT_TRUE(save.load(f.write("rich.sav", richImage().build())));
    ASSERT_EQ(save.records.size(), 7u);
    const auto& player = save.records[0];
    EXPECT_EQ(player.name, "player");
    EXPECT_EQ(player.subName, "player");
    EXPECT_EQ(player.position, Math::Vector3(1.5f, -2.0f, 3.25f));
    EXPECT_EQ(player.values, (std::vector<float>{0.0f, 0.5f, 0.0f, 0.75f}));
    EXPECT_EQ(player.bytes, (std::vector<uint8_t>{35, 0, 0, 0}));
    // The name-only "NUL" record reads back with every field after the name empty and the position
    // as the zero vector.
    const auto& nul = save.records[1];
    EXPECT_EQ(nul.name, "NUL");
    EXPECT_TRUE(nul.subName.empty() && nul.values.empty() && nul.bytes.empty());
    EXPECT_EQ(nul.position, Math::Vector3());
    EXPECT_EQ(save.records[2].bytes, (std::vector<uint8_t>{1, 2, 3}));
    // The next records start one byte past a word boundary of the file.
    EXPECT_EQ(save.records[3].name, "Lamp(L)");
    EXPECT_EQ(save.records[3].values, std::vector<float>{9.0f});
    EXPECT_EQ(save.records[4].name, "");
    EXPECT_EQ(save.records[4].subName, "abcd");
    EXPECT_EQ(save.records[4].bytes, std::vector<uint8_t>{7});
    EXPECT_EQ(save.records[5].bytes, pattern(21, 9));
    // A marker inside the raw bytes is data: only the first one after the position counts.
    EXPECT_EQ(save.records[6].bytes, (std::vector<uint8_t>{'w', 'i', 'b', 'b', 'l', 'e', 0, 0, 5}));
    EXPECT_EQ(save.title(), "Scene Two");
    // Two markers in the tail; the marker bytes inside record 6's raw data are not counted among
    // them.
    EXPECT_EQ(save.countTailMarkers(), 2u);
    EXPECT_EQ(save.carriedItems, pattern(168, 2));
    EXPECT_EQ(save.controlBindings, pattern(304, 6));
}

// Load followed by save must give back the input byte for byte, for four images: all zero, rich,
// five name-only "NUL" records with a patterned tail, and one record sized to fill the whole area
// with no tail.
TEST(SaveFile, LoadThenSaveIsByteIdentical) {
    struct Case {
        const char* what;
        std::function<SaveFileImage()> make;
    };
    const Case cases[] = {
        {"all zero", [] { return SaveFileImage(); }},
        {"rich", richImage},
        {"only NUL records",
         [] {
             SaveFileImage image;
             for (int i = 0; i < 5; ++i)
                 image.records.push_back(encodeNameOnlyRecord("NUL"));
             image.tail = pattern(40, 8);
             return image;
         }},
        {"records fill the area exactly",
         [] {
             SaveFileImage image;
             // fixed is the encoded size of the record with no raw bytes. The raw length 55,296 −
             // 8 − fixed makes the count word, the one size word and the record fill the area
             // exactly.
             size_t fixed = encodeSaveRecord("Big", "big", {}, {}, {}).size();
             image.records.push_back(encodeSaveRecord("Big", "big", {}, {}, pattern(55296 - 8 - fixed, 3)));
             return image;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files f;
        const auto original = c.make().build();
        SaveFile save;
        ASSERT_TRUE(save.load(f.write("in.sav", original)));
        ASSERT_TRUE(save.save(f.dir.file("out.sav")));
        EXPECT_EQ(readBytes(f.dir.file("out.sav")), original);
    }
}

// Records whose decoded form does not re-encode to the same bytes are written in the canonical
// layout on save. What loads back from that output must equal what the first load decoded.
TEST(SaveFile, RecordsThatDoNotReproduceAreRewrittenInTheirCanonicalForm) {
    Files f;
    SaveFileImage image;
    image.records = {encodeNameOnlyRecord("abc"),
                     encodeSaveRecord("Shifted", "s", {}, {2.0f}, {4, 4}, {0xAA, 0xBB})};
    SaveFile save;
    ASSERT_TRUE(save.load(f.write("in.sav", image.build())));
    ASSERT_EQ(save.records.size(), 2u);
    // A marker off a word boundary: the last value's word overlaps the marker's first bytes.
    ASSERT_EQ(save.records[1].values.size(), 2u);
    EXPECT_EQ(save.records[1].values[0], 2.0f);
    EXPECT_EQ(save.records[1].bytes, (std::vector<uint8_t>{4, 4}));

    ASSERT_TRUE(save.save(f.dir.file("out.sav")));
    const auto out = readBytes(f.dir.file("out.sav"));
    // A name-only record not named "NUL" comes back in the full form, 24 bytes longer.
    EXPECT_EQ(getU32(out, AreaOffset + 4), 4u + 24u);
    SaveFile again;
    ASSERT_TRUE(again.load(f.dir.file("out.sav")));
    ASSERT_EQ(again.records.size(), 2u);
    EXPECT_EQ(again.records[0].name, "abc");
    EXPECT_EQ(again.records[0].subName, "");
    EXPECT_EQ(again.records[0].position, Math::Vector3());
    EXPECT_TRUE(again.records[0].values.empty() && again.records[0].bytes.empty());
    // Compared with the first load, not with the encoded input, because the rewrite may change the
    // bytes but must keep the decoded values.
    EXPECT_EQ(again.records[1].values, save.records[1].values);
    EXPECT_EQ(again.records[1].bytes, save.records[1].bytes);
}

// Each damaged file must make load return false, print nothing on stdout or stderr, and leave an
// earlier good load untouched, so a failed load never overwrites good state in part.
TEST(SaveFile, DamagedFilesFailQuietlyAndChangeNothing) {
    // Each case damages a valid file; a count or size from the file must not wrap any check.
    auto withArea = [](std::vector<uint8_t> records) {
        auto bytes = SaveFileImage().build();
        std::copy(records.begin(), records.end(), bytes.begin() + AreaOffset);
        return bytes;
    };
    // Count 1, one size word equal to the record's length, then the record.
    auto oneRecord = [&](std::vector<uint8_t> record) {
        std::vector<uint8_t> area(8, 0);
        putU32(area, 0, 1);
        putU32(area, 4, static_cast<uint32_t>(record.size()));
        area.insert(area.end(), record.begin(), record.end());
        return withArea(area);
    };
    // The count and size words are written as given, so they can disagree with the bytes that
    // follow or overflow 32-bit sums.
    auto counted = [&](uint32_t count, std::vector<uint32_t> sizes, std::vector<uint8_t> records = {}) {
        std::vector<uint8_t> area(4 + 4 * sizes.size(), 0);
        putU32(area, 0, count);
        for (size_t i = 0; i < sizes.size(); ++i)
            putU32(area, 4 + 4 * i, sizes[i]);
        area.insert(area.end(), records.begin(), records.end());
        return withArea(area);
    };
    // A one-character name with an empty sub-name, no values and no raw bytes encodes to 28 bytes.
    // The cases below cut it at 20 where its position ends, change byte 20 where the marker
    // starts, or drop its last byte.
    std::vector<uint8_t> fullRecord = encodeSaveRecord("a", "", {}, {}, {});
    ASSERT_EQ(fullRecord.size(), 28u);
    std::vector<uint8_t> afterPosition(fullRecord.begin(), fullRecord.begin() + 20);
    std::vector<uint8_t> wrongMarker = fullRecord;
    wrongMarker[20] = 'W';
    // Marker as the record's last 7 bytes, its padding cut off.
    std::vector<uint8_t> cutMarker(fullRecord.begin(), fullRecord.begin() + 27);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Worked numbers: 13,824 size words alone take 55,296 bytes, more than fits after the count
    // word. 13,823 fit exactly (4 + 55,292) but leave every record size 0, which fails. 0xFFFFFFFF
    // gives 4 + 4N = 2^34, which is 0 in 32 bits, and 0x40000000 × 4 = 2^32 is 0 as well. Size
    // 0xFFFFFFF8 plus the 8 bytes of count and size wraps the running offset to 0. Size 55,292
    // ends 4 bytes past the area but still inside the file.
    const Case cases[] = {
        {"69,619 bytes", std::vector<uint8_t>(69619, 0)},
        {"69,621 bytes", std::vector<uint8_t>(69621, 0)},
        {"empty file", {}},
        {"count 13,824", counted(13824, {})},
        {"count 13,823 of empty records", counted(13823, {})},
        {"count wrapping 4 + 4N to 0", counted(0xFFFFFFFFu, {})},
        {"count wrapping 4N to 0", counted(0x40000000u, {})},
        {"size wrapping the running offset", counted(1, {0xFFFFFFF8u})},
        {"second size wrapping", counted(2, {28, 0xFFFFFFF0u}, fullRecord)},
        {"record ending past the area inside the file", counted(1, {55296 - 8 + 4})},
        {"record of size 0", counted(1, {0})},
        {"name without terminator", oneRecord({'a', 'b', 'c', 'd'})},
        {"name-only record cut short", oneRecord({'a', 'b', 'c', 'd', 0})},
        {"sub-name without terminator", oneRecord({'a', 0, 0, 0, 'b', 'c', 'd', 'e'})},
        {"record ending after its position", oneRecord(afterPosition)},
        {"no marker", oneRecord(wrongMarker)},
        {"marker padding past the record end", oneRecord(cutMarker)},
    };
    Files f;
    SaveFile save;
    // Starts from a real load so each failure is compared against loaded state rather than
    // defaults.
    ASSERT_TRUE(save.load(f.write("good.sav", richImage().build())));
    const SaveFile before = save;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest's internal capture helpers; both streams must come back empty after each load.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(save.load(f.write("bad.sav", c.bytes)));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(save.records.size(), before.records.size());
        EXPECT_EQ(save.header, before.header);
        EXPECT_EQ(save.recordAreaTail, before.recordAreaTail);
    }
    // A path with no file fails the same way.
    EXPECT_FALSE(save.load(f.dir.file("missing.sav")));
}

// A record may only grow into tail bytes that are zero. Save must refuse when a non-zero tail byte
// would be pushed past the end of the area.
TEST(SaveFile, RecordsMayGrowOnlyIntoZeroTailBytes) {
    Files f;
    SaveFileImage image;
    const size_t fixed = encodeSaveRecord("Fill", "f", {}, {}, {}).size();
    // Sized so that the count word, one size word and the record leave exactly 48 tail bytes.
    image.records.push_back(encodeSaveRecord("Fill", "f", {}, {}, pattern(55296 - 8 - 48 - fixed, 1)));
    SaveFile save;
    ASSERT_TRUE(save.load(f.write("in.sav", image.build())));
    ASSERT_EQ(save.recordAreaTail.size(), 48u);

    Game::SaveRecord grown;
    grown.name = "Extra";
    grown.bytes = {1, 2, 3, 4}; // 36 bytes and a 4-byte size push the tail's last 40 bytes out
    save.records.push_back(grown);

    struct Case {
        const char* what;
        size_t nonZeroAt; // index into the tail, or none
        bool ok;
    };
    // The new record takes 40 bytes, so tail bytes 8..47 fall outside the area while 0..7 stay
    // inside. A non-zero byte at 8 makes save fail; one at 7 is carried along.
    const Case cases[] = {{"zero tail", SIZE_MAX, true},
                          {"non-zero byte beyond the area", 8, false},
                          {"non-zero byte kept inside the area", 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFile attempt = save;
        if (c.nonZeroAt != SIZE_MAX)
            attempt.recordAreaTail[c.nonZeroAt] = 0x5A;
        // The target is pre-filled with three bytes so a refused save can be shown to leave it as
        // it was.
        const std::string target = f.write("target.sav", std::vector<uint8_t>{1, 2, 3});
        EXPECT_EQ(attempt.save(target), c.ok);
        if (!c.ok) {
            EXPECT_EQ(readBytes(target), (std::vector<uint8_t>{1, 2, 3}));
            continue;
        }
        SaveFile back;
        ASSERT_TRUE(back.load(target));
        ASSERT_EQ(back.records.size(), 2u);
        EXPECT_EQ(back.records[1].bytes, grown.bytes);
        // 48 − 40 = 8 tail bytes remain after the grown save.
        EXPECT_EQ(back.recordAreaTail.size(), 8u);
    }
}

// Each case makes save fail, either through a block or header of the wrong length or through the
// file system. The old target content, a folder at the target path and its content, and the
// absence of ".tmp" entries are all checked.
TEST(SaveFile, FailedSavesLeaveTheTargetAndNoTemporaryFile) {
    struct Case {
        const char* what;
        // Prepares the folder and returns the target path, or "" to skip the case.
        std::function<std::string(TempDir&)> prepare;
        std::function<void(SaveFile&)> damage;
    };
    auto noDamage = [](SaveFile&) {};
    const Case cases[] = {
        {"block of the wrong size", [](TempDir& d) { return d.write("slot.sav", std::string("old")); },
         [](SaveFile& s) { s.controlBindings.pop_back(); }},
        {"header of the wrong size", [](TempDir& d) { return d.write("slot.sav", std::string("old")); },
         [](SaveFile& s) { s.header.push_back(0); }},
        {"parent is a regular file",
         [](TempDir& d) {
             d.write("notafolder", std::string("x"));
             return d.file("notafolder/slot.sav");
         },
         noDamage},
        {"rename onto a folder fails",
         [](TempDir& d) {
             // A folder sits at the target path and holds a file, so the finished file cannot
             // replace it.
             d.write("slot.sav/keep", std::string("old"));
             return d.file("slot.sav");
         },
         noDamage},
        {"read-only folder",
         [](TempDir& d) -> std::string {
             std::string target = d.write("ro/slot.sav", std::string("old"));
             // Leaves the owner read and search rights but no write right on the folder.
             fs::permissions(d.file("ro"), fs::perms::owner_read | fs::perms::owner_exec);
             // Where permission bits do not stop writes (the superuser), the case says nothing.
             std::error_code ec;
             std::string probe = d.file("ro/probe");
             if (FILE* p = std::fopen(probe.c_str(), "wb")) {
                 std::fclose(p);
                 fs::remove(probe, ec);
                 return "";
             }
             return target;
         },
         noDamage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string target = c.prepare(dir);
        if (target.empty())
            continue;
        SaveFile save;
        ASSERT_TRUE(save.load(dir.write("source.sav", richImage().build())));
        c.damage(save);
        // Taken before save so that a target that was never a regular file is not compared.
        const bool wasFile = fs::is_regular_file(target);
        EXPECT_FALSE(save.save(target));
        if (wasFile) {
            EXPECT_EQ(TestSupport::readText(target), "old");
        }
        std::error_code ec;
        // The error_code overload reports a failed status query in ec instead of throwing.
        if (fs::is_directory(fs::path(target).parent_path(), ec)) {
            EXPECT_EQ(leftoverTemporaries(fs::path(target).parent_path()), std::vector<std::string>{});
        }
        if (fs::is_directory(target)) {
            EXPECT_EQ(TestSupport::readText(target + "/keep"), "old");
        }
    }
}

#ifndef _WIN32
// The name target + ".tmp" is planted as a symbolic link to another file, with a stale target +
// ".tmp.stale" file beside it. Save must succeed twice, leave the linked file and the link as they
// were, and give the target owner read and write permissions only. Built only where _WIN32 is not
// defined.
TEST(SaveFile, SaveIgnoresPlantedTemporaryNamesAndWritesAPrivateFile) {
    TempDir dir;
    const std::string target = dir.file("TAVOMIRE.SAV");
    const std::string victim = dir.write("victim", std::string("victim"));
    fs::create_symlink(victim, target + ".tmp");
    dir.write("TAVOMIRE.SAV.tmp.stale", std::string("stale"));
    SaveFile save;
    ASSERT_TRUE(save.load(dir.write("source.sav", richImage().build())));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(save.save(target));
        EXPECT_EQ(readBytes(target), richImage().build());
    }
    EXPECT_EQ(TestSupport::readText(victim), "victim");
    EXPECT_TRUE(fs::is_symlink(target + ".tmp"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
#endif

// getInt32 and setInt32 use little-endian words in the header and skip any word that would not fit
// whole. setTitle and title use a field at header offset 16 made of 24 two-byte units.
TEST(SaveFile, HeaderWordsAndTitle) {
    SaveFile save;
    save.header.assign(4476, 0);
    save.setInt32(144, 7);
    save.setInt32(4472, -5);
    // 4,473 + 4 = 4,477, one byte past the 4,476-byte header.
    save.setInt32(4473, 99); // would pass the end: ignored
    EXPECT_EQ(save.getInt32(144), 7);
    EXPECT_EQ(save.getInt32(4472), -5);
    EXPECT_EQ(save.getInt32(4473), 0);
    // SIZE_MAX − 1 + 4 wraps around, yet the bounds check must still reject it and return 0.
    EXPECT_EQ(save.getInt32(SIZE_MAX - 1), 0);
    // −5 is 0xFFFFFFFB; stored little-endian at 4,472..4,475, its top byte 0xFF lands in the
    // header's last byte.
    EXPECT_EQ(save.header[4475], 0xFF);

    struct Case {
        std::string text;
        std::string expected;
    };
    // Titles longer than 23 characters are cut to 23. Setting a long title first shows that a
    // shorter one clears the old characters.
    const Case cases[] = {{"Scene 3", "Scene 3"},
                          {std::string(30, 'x'), std::string(23, 'x')},
                          {std::string(23, 'y'), std::string(23, 'y')},
                          {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        save.setTitle("previous title that is long");
        save.setTitle(c.text);
        EXPECT_EQ(save.title(), c.expected);
        EXPECT_EQ(save.header[16 + 46], 0); // the 24th unit stays zero
        // Byte 64 is the first byte after the 48-byte field (16 + 48), which setTitle must leave
        // alone.
        EXPECT_EQ(save.header[64], 0);
    }

    // A title field whose 24 units are all set reads as 24 characters.
    for (int i = 0; i < 24; ++i)
        save.header[16 + 2 * i] = static_cast<uint8_t>('A' + i);
    // title reads all 24 units when none is zero, although setTitle writes at most 23.
    EXPECT_EQ(save.title(), "ABCDEFGHIJKLMNOPQRSTUVWX");

    // A 40-byte header cannot hold the field, which ends at 64, so setTitle writes nothing; title
    // still reads the units that are present.
    SaveFile shortHeader;
    shortHeader.header.assign(40, 0);
    shortHeader.header[16] = 'Q';
    shortHeader.setTitle("ignored");
    EXPECT_EQ(shortHeader.header[16], 'Q');
    EXPECT_EQ(shortHeader.title(), "Q");
}

// carriedItems is six 28-byte entries. storeNamedSlots writes four items into entries 1..4 (bytes
// 28..139), and decodeNamedSlotsOf returns them in the same order.
TEST(SaveFile, CarriedItemsRoundTripThroughAFile) {
    struct Case {
        std::string name;
        int32_t count;
        std::string nameBack;
        int32_t countBack;
    };
    const Case cases[] = {
        {"Knife", 1, "Knife", 1},
        {std::string(23, 'n'), 250, std::string(23, 'n'), 250},
        {std::string(24, 'm'), 3, std::string(23, 'm'), 3},
        {"", 5, "", -1},
    };
    std::array<Game::CarriedItem, 4> items;
    for (size_t k = 0; k < 4; ++k)
        items[k] = {cases[k].name, cases[k].count};

    Files f;
    SaveFile save;
    ASSERT_TRUE(save.load(f.write("in.sav", SaveFileImage().build())));
    // Cleared, so storeNamedSlots must size the block to 168 bytes itself.
    save.carriedItems.clear();
    save.storeNamedSlots(items);
    ASSERT_EQ(save.carriedItems.size(), 168u);
    EXPECT_EQ(std::vector<uint8_t>(save.carriedItems.begin(), save.carriedItems.begin() + 28),
              std::vector<uint8_t>(28, 0));
    EXPECT_EQ(std::vector<uint8_t>(save.carriedItems.begin() + 140, save.carriedItems.end()),
              std::vector<uint8_t>(28, 0));
    ASSERT_TRUE(save.save(f.dir.file("out.sav")));
    SaveFile back;
    ASSERT_TRUE(back.load(f.dir.file("out.sav")));
    const auto decoded = back.decodeNamedSlotsOf();
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(decoded[k].name, cases[k].nameBack);
        EXPECT_EQ(decoded[k].count, cases[k].countBack);
    }

    // The game's own block: reserved entries and name bytes after the terminator are kept.
    SaveFileImage image;
    image.carriedItems = pattern(168, 40);
    SaveFileImage::setItem(image.carriedItems, 0, 2, std::string(24, 'z'), 12);
    SaveFile game;
    ASSERT_TRUE(game.load(f.write("game.sav", image.build())));
    // A 24-character name written by setItem with no terminator decodes whole.
    EXPECT_EQ(game.decodeNamedSlotsOf()[1].name, std::string(24, 'z'));
    EXPECT_EQ(game.decodeNamedSlotsOf()[1].count, 12);
    const auto reserved = std::vector<uint8_t>(image.carriedItems.begin(), image.carriedItems.begin() + 28);
    game.storeNamedSlots({Game::CarriedItem{"ab", 1}, {}, {}, {}});
    EXPECT_EQ(std::vector<uint8_t>(game.carriedItems.begin(), game.carriedItems.begin() + 28), reserved);
    // Byte 3 of entry 1's name lies past "ab" and its terminator, and keeps the pattern byte
    // already there.
    EXPECT_EQ(game.carriedItems[28 + 3], image.carriedItems[28 + 3]);

    // A short block decodes the entries it holds; the rest stay empty.
    std::vector<uint8_t> shortBlock(84, 0);
    SaveFileImage::setItem(shortBlock, 0, 1, "Gun", 6);
    const auto partial = SaveFile::decodeNamedSlots(shortBlock.data(), shortBlock.size());
    EXPECT_EQ(partial[0].name, "Gun");
    EXPECT_EQ(partial[1].name, "");
    EXPECT_EQ(partial[1].count, 0);
    EXPECT_EQ(partial[2].count, -1);
    EXPECT_EQ(partial[3].count, -1);
}

// findRecord matches names whole and by case. An empty sub-name in the query accepts any sub-name,
// and a miss gives nullptr. Results are compared with addresses, so a hit points into
// save.records.
TEST(SaveFile, FindRecordByNameAndSubName) {
    Files f;
    SaveFile save;
    ASSERT_TRUE(save.load(f.write("rich.sav", richImage().build())));
    struct Case {
        std::string name, subName;
        int index; // -1 = none
    };
    const Case cases[] = {{"player", "", 0},  {"player", "player", 0}, {"player", "other", -1},
                          {"Player", "", -1}, {"", "abcd", 4},         {"Trigger", "trig_a", 6},
                          {"Trig", "", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + "/" + c.subName);
        const Game::SaveRecord* r = save.findRecord(c.name, c.subName);
        EXPECT_EQ(r, c.index < 0 ? nullptr : &save.records[c.index]);
    }
}

// backupFileOnce copies a file to path + ".bak" only when no backup exists yet; a missing source
// creates nothing.
TEST(SaveFile, BackupIsTakenOnceAndNeverRefreshed) {
    TempDir dir;
    Game::backupFileOnce(dir.file("missing.sav"));
    EXPECT_FALSE(fs::exists(dir.file("missing.sav.bak")));

    const std::string path = dir.write("slot.sav", std::string("first"));
    Game::backupFileOnce(path);
    EXPECT_EQ(TestSupport::readText(path + ".bak"), "first");
    dir.write("slot.sav", std::string("second"));
    Game::backupFileOnce(path);
    EXPECT_EQ(TestSupport::readText(path + ".bak"), "first");
}

// 300 rounds cycle through four kinds of damage: eight single-bit flips in the area's first 400
// bytes, a random value in one of its first eight words, a value below 400 there, or truncation to
// a random shorter length. The fixed seed makes each run the same.
TEST(SaveFile, MutatedFilesNeverCrash) {
    // Bit flips, truncations and huge counts and sizes over a valid file: loading either succeeds or
    // fails, and whatever loads saves again.
    TempDir dir;
    const auto good = richImage().build();
    std::mt19937 random(1234);
    const std::string in = dir.file("m.sav");
    for (int round = 0; round < 300; ++round) {
        auto bytes = good;
        switch (round % 4) {
        case 0:
            for (int i = 0; i < 8; ++i) {
                size_t at = AreaOffset + random() % 400;
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            }
            break;
        case 1:
            putU32(bytes, AreaOffset + 4 * (random() % 8), random());
            break;
        case 2:
            putU32(bytes, AreaOffset + 4 * (random() % 8), static_cast<uint32_t>(random() % 400));
            break;
        case 3:
            bytes.resize(random() % bytes.size());
            break;
        }
        dir.write("m.sav", bytes);
        SaveFile save;
        if (save.load(in)) {
            // A file that loads may fail to save only if its re-encoded records no longer fit the
            // 55,296-byte area.
            EXPECT_TRUE(save.save(dir.file("out.sav")) || save.serializeRecords().size() > 55296);
        }
    }
}
