/*
 * Tests the instance-file reader by writing byte images into a temporary directory and parsing
 * them with Assets::parseInst. One table-driven test checks the errors for a short header and for
 * counts or records that do not fit. Each error has code 2 and a fixed message, and each accepted
 * file gives the expected record count with every id at -1. A second test stores six records, some
 * cut short, padded or unterminated, and checks that a field is read only when its bytes are
 * present and otherwise keeps its default.
 */
#include "Assets/instance_file.h"
#include "tests/support/byte_writer.h"
#include "tests/support/inst_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using TestSupport::instFile;
using TestSupport::instRecord;
using TestSupport::InstRecordDesc;
using TestSupport::TempDir;
using Bytes = std::vector<uint8_t>;

namespace {

// The full reference record. Its two 8-character names, position, four-float rotation and two
// params are the values that later checks expect to read back.
InstRecordDesc hunter() {
    InstRecordDesc r;
    r.typeName = "hunter_a";
    r.name = "Hunter01";
    r.position = {1, 2, 3};
    r.rotation = {0, 0.5f, 0, 0.5f};
    r.className = "Hunter_Inst";
    r.params = {7, -1};
    return r;
}

} // namespace

TEST(InstanceFile, Messages) {
    TempDir dir;
    // An empty error means the file must parse, and records is then the expected count. Otherwise
    // the parse must fail with exactly that message.
    struct Case {
        const char* label;
        Bytes file;
        std::string error;
        size_t records;
    } cases[] = {
        {"3 bytes", Bytes(3, 0), "inst too short for header", 0},
        {"no records", TestSupport::ByteWriter().u32(0).take(), "", 0},
        {"count without a size table", TestSupport::ByteWriter().u32(1).take(),
         "inst record count 1 exceeds file size", 0},
        {"huge count", TestSupport::ByteWriter().u32(0xFFFFFFFF).u32(0).take(),
         "inst record count 4294967295 exceeds file size", 0},
        {"one empty record", TestSupport::ByteWriter().u32(1).u32(0).take(), "", 1},
        {"second record past the end", instFile({Bytes(40, 1), Bytes(39, 1)}, {40, 40}),
         "inst record 1 runs past end of file", 0},
        {"bytes after the last record",
         [] {
             // Five stray bytes after a complete record are tolerated: the file still parses to
             // one record.
             Bytes b = instFile({instRecord(hunter())});
             b.insert(b.end(), {1, 2, 3, 4, 5});
             return b;
         }(),
         "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = Assets::parseInst(dir.write("e.inst", c.file));
        if (!c.error.empty()) {
            ASSERT_FALSE(result.has_value());
            // Every malformed image, including the 0xFFFFFFFF count that appears unsigned in its
            // message, fails with code 2.
            EXPECT_EQ(result.error().code, 2);
            EXPECT_EQ(result.error().message, c.error);
        } else {
            ASSERT_TRUE(result.has_value()) << result.error().message;
            EXPECT_EQ(result.value().size(), c.records);
            // Records read from a file carry id -1.
            for (const auto& r : result.value())
                EXPECT_EQ(r.id, -1);
        }
    }
}

TEST(InstanceFile, RecordsReadWhatFits) {
    TempDir dir;
    const Bytes full = instRecord(hunter());
    InstRecordDesc fourChars = hunter();
    fourChars.typeName = "door";
    fourChars.params = {};
    // Keeps 44 bytes: 12 for each 8-character name, 12 for the position and 8 of the 16 rotation
    // bytes. The rotation then falls back to {0, 0, 0, 1}, and the class name and params after it
    // stay empty.
    Bytes cutInRotation(full.begin(), full.begin() + 12 + 12 + 12 + 8);
    // Two bytes beyond a full record are ignored, so r[2] still reads both params.
    Bytes twoExtra = full;
    twoExtra.insert(twoExtra.end(), {0xAA, 0xBB});
    // Eight bytes with no NUL cannot hold a terminated type name, so record 4 keeps every default,
    // including the zero position.
    Bytes noNul = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};

    auto result = Assets::parseInst(
        dir.write("e.inst", instFile({full, cutInRotation, twoExtra, instRecord(fourChars), noNul, {}})));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    const auto& r = result.value();
    ASSERT_EQ(r.size(), 6u);

    EXPECT_EQ(r[0].typeName, "hunter_a");
    EXPECT_EQ(r[0].name, "Hunter01");
    EXPECT_EQ(r[0].className, "Hunter_Inst");
    EXPECT_EQ(r[0].position, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(r[0].rotation, (std::array<float, 4>{0, 0.5f, 0, 0.5f}));
    EXPECT_EQ(r[0].params, (std::vector<int32_t>{7, -1}));

    EXPECT_EQ(r[1].name, "Hunter01");
    EXPECT_EQ(r[1].position, (std::array<float, 3>{1, 2, 3}));
    // A rotation that does not fit reads as {0, 0, 0, 1}, not as four zeros.
    EXPECT_EQ(r[1].rotation, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(r[1].className, "");
    EXPECT_TRUE(r[1].params.empty());

    EXPECT_EQ(r[2].params, (std::vector<int32_t>{7, -1}));
    EXPECT_EQ(r[3].typeName, "door");
    EXPECT_EQ(r[3].name, "Hunter01") << "a 4-character name takes an 8-byte field";
    EXPECT_EQ(r[3].className, "Hunter_Inst");
    EXPECT_EQ(r[4].typeName, "");
    EXPECT_EQ(r[4].name, "");
    EXPECT_EQ(r[4].position, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(r[5].rotation, (std::array<float, 4>{0, 0, 0, 1}));
}
