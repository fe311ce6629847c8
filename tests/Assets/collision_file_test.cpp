/*
 * Runs parseCol over collision files from the test writer, some cut, padded or altered, and checks
 * either the exact error message with code 2 or the entries read. A file holds a 4-byte entry
 * count before its entries, which is why every entry offset in the messages starts at 4.
 */
#include "Assets/collision_file.h"
#include "tests/support/byte_writer.h"
#include "tests/support/col_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using TestSupport::colEntry;
using TestSupport::ColEntryDesc;
using TestSupport::colFile;
using TestSupport::TempDir;
using Bytes = std::vector<uint8_t>;

namespace {

// Fills every part of an entry: ten header words 100 to 109, one sphere, one line, three vertices
// and two faces, one face with a negative index.
ColEntryDesc fullEntry(std::string name) {
    ColEntryDesc e;
    e.name = std::move(name);
    for (uint32_t i = 0; i < 10; ++i)
        e.header[i] = 100 + i;
    e.spheres = {{{1, 2, 3}, 0.5f, {9, 8, 7, 6}}};
    e.lines = {{0, 1, 0, 0, -1, 0}};
    e.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    e.faces = {{0, 1, 2}, {-1, 3, 7}};
    return e;
}

Bytes plus(Bytes b, size_t extra) {
    b.resize(b.size() + extra, 0);
    return b;
}

Bytes minus(Bytes b, size_t fewer) {
    b.erase(b.end() - static_cast<std::ptrdiff_t>(fewer), b.end());
    return b;
}

// One entry whose name has no zero byte before the file ends.
Bytes unterminatedName() {
    // An entry count of 1, then a name running to the end of the file with no terminating zero.
    return {1, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f'};
}

} // namespace

TEST(CollisionFile, MessagesAndResults) {
    TempDir dir;
    ColEntryDesc lineWordOne = fullEntry("bad");
    lineWordOne.wordAfterLines = 1;
    ColEntryDesc oneSphere = fullEntry("s");
    oneSphere.lines.clear();
    oneSphere.vertices.clear();
    oneSphere.faces.clear();
    const Bytes first = colEntry(fullEntry("crate"));
    Bytes sphereCut = colFile({oneSphere});
    // The sizes add the file's count, the 4-byte name, the ten header words, the sphere count and
    // all but the last sphere byte.
    sphereCut.resize(4 + 4 + 40 + 4 + 19); // name, header, count, 19 of the sphere's 20 bytes

    // A file ending on an entry boundary succeeds. Bytes left after the counted entries are an
    // error giving their number. A failing entry is reported by index and starting offset. A count
    // above the stored entries fails at the first index with nothing behind it.
    struct Case {
        const char* label;
        Bytes file;
        std::string error; // empty: success
        size_t entries;
    } cases[] = {
        {"3 bytes", Bytes(3, 0), "col too short for header", 0},
        {"no entries", colFile({}), "", 0},
        {"no entries and a byte", plus(colFile({}), 1), "col has 1 trailing byte(s)", 0},
        {"two entries", colFile({fullEntry("crate"), fullEntry("")}), "", 2},
        {"3 trailing bytes", plus(colFile({fullEntry("crate")}), 3), "col has 3 trailing byte(s)", 0},
        {"second entry a byte short", minus(colFile({fullEntry("crate"), fullEntry("box")}), 1),
         "col entry parse failed at index 1 (offset " + std::to_string(4 + first.size()) + ")", 0},
        {"name without a zero byte", unterminatedName(), "col entry parse failed at index 0 (offset 4)", 0},
        {"word after the lines is 1", colFile({lineWordOne}), "col entry parse failed at index 0 (offset 4)",
         0},
        {"sphere missing its last byte", sphereCut, "col entry parse failed at index 0 (offset 4)", 0},
        {"huge sphere count",
         [] {
             Bytes b = colFile({fullEntry("abc")});
             // Sets two bytes of the sphere count to 0xFF, a count far larger than the file holds,
             // which must fail as a parse error.
             b[4 + 4 + 40] = 0xFF;
             b[4 + 4 + 40 + 3] = 0xFF;
             return b;
         }(),
         "col entry parse failed at index 0 (offset 4)", 0},
        {"count above the entries", colFile({fullEntry("a")}, 0xFFFFFFFF),
         "col entry parse failed at index 1 (offset " + std::to_string(4 + colEntry(fullEntry("a")).size()) +
             ")",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = Assets::parseCol(dir.write("c.col", c.file));
        if (!c.error.empty()) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().code, 2);
            EXPECT_EQ(result.error().message, c.error);
        } else {
            ASSERT_TRUE(result.has_value()) << result.error().message;
            EXPECT_EQ(result.value().entries.size(), c.entries);
        }
    }
    std::string missing = dir.file("none.col");
    auto result = Assets::parseCol(missing);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "cannot open " + missing);
}

TEST(CollisionFile, EntriesAsStored) {
    TempDir dir;
    // Names of differing lengths in a row check that each entry is found right after the one
    // before.
    auto result = Assets::parseCol(
        dir.write("c.col", colFile({fullEntry("crate"), fullEntry("abc"), fullEntry("abcd")})));
    ASSERT_TRUE(result.has_value());
    const auto& entries = result.value().entries;
    EXPECT_EQ(entries[0].name, "crate");
    EXPECT_EQ(entries[1].name, "abc");
    EXPECT_EQ(entries[2].name, "abcd");
    const Assets::CollisionEntry& e = entries[0];
    EXPECT_EQ(e.header[9], 109u);
    ASSERT_EQ(e.spheres.size(), 1u);
    EXPECT_EQ(e.spheres[0].centre, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(e.spheres[0].radius, 0.5f);
    EXPECT_EQ(e.spheres[0].extra, (std::array<uint8_t, 4>{9, 8, 7, 6}));
    EXPECT_EQ(e.lines[0].end, (std::array<float, 3>{0, -1, 0}));
    EXPECT_EQ(e.vertices.size(), 3u);
    ASSERT_EQ(e.faces.size(), 2u);
    // Face indices are signed and kept as stored, -1 included.
    EXPECT_EQ(e.faces[1].a, -1);
    EXPECT_EQ(e.faces[1].c, 7);
}
