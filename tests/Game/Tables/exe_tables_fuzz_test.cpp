// Damaged executables: the reader must end every read with its result, never read out of bounds.
#include "Game/Tables/exe_tables.h"

#include "tests/support/pe_writer.h"
#include "tests/support/sfx_list_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>

using Game::ExeTables;
using TestSupport::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes v little-endian into at and at + 1, and writes nothing when either byte would fall past
// the end, so callers can aim at fields that a shortened file no longer holds.
void putU16(Bytes& b, size_t at, uint16_t v) {
    if (at + 2 <= b.size())
        b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}

// The low half goes first and each half is checked on its own. At size() - 3 the low two bytes
// land, while the high half, which would need size() - 1 and size(), is dropped.
void putU32(Bytes& b, size_t at, uint32_t v) {
    putU16(b, at, uint16_t(v));
    putU16(b, at + 2, uint16_t(v >> 16));
}

class DamagedExecutables : public ::testing::Test {
protected:
    // The sound list is written once so that a failed read can only come from the executable.
    // peOffset is the little-endian 16-bit value at bytes 60 and 61, the start of the PE header
    // offset field.
    void SetUp() override {
        const TestSupport::ExeSample sample = TestSupport::sampleExe();
        good = TestSupport::writeSampleExe(sample);
        TestSupport::writeSfxList(dir.path(), sample.sfxNames);
        peOffset = good[60] | good[61] << 8;
    }

    // Reads the damaged file; the result is the tables or one of the reader's own messages.
    void expectCleanResult(const Bytes& exe, const std::string& what) {
        // Every call writes game.exe again before reading it, so a case never sees the bytes of
        // the one before.
        const std::string path = dir.write("game.exe", exe);
        ExeTables::ReadResult r = ExeTables::read(path, dir.str() + "audio/PC/SFX/sfx.lst");
        // A damaged file may still read. In that case the tables must be filled, which non-empty
        // ped text shows.
        if (r.ok) {
            EXPECT_FALSE(r.tables.pedAnims.empty()) << what;
            return;
        }
        // Only the two messages that name the executable are accepted, so any other message, such
        // as a sound-list error, fails the case.
        const bool known =
            r.error == path + " is not a Windows executable" ||
            r.error == path + " is not the PC 1.0 build of the game this engine reads its tables from";
        EXPECT_TRUE(known) << what << ": " << r.error;
    }

    TempDir dir;
    Bytes good;
    size_t peOffset = 0;
};

TEST_F(DamagedExecutables, FlippedHeaderBytes) {
    // The fixed seed makes every run damage the same bytes, so a failure repeats under the same
    // flip number.
    std::mt19937 generator(1234);
    // Positions stay in the first 0x400 bytes, the header area. flips cycles through 1, 2, 3, 4,
    // 1, ... bytes per trial, and two draws can hit the same byte.
    std::uniform_int_distribution<size_t> position(0, 0x3FF);
    std::uniform_int_distribution<int> value(0, 255);
    for (int i = 0; i < 150; ++i) {
        Bytes exe = good;
        const int flips = 1 + i % 4;
        for (int f = 0; f < flips; ++f)
            exe[position(generator)] = static_cast<uint8_t>(value(generator));
        expectCleanResult(exe, "flip " + std::to_string(i));
    }
}

TEST_F(DamagedExecutables, HugeCountsAndOffsets) {
    // The section table follows the 4-byte PE signature, the 20-byte file header and a 224-byte
    // optional header. Each entry is 40 bytes, with the address at +12, the raw size at +16 and
    // the raw offset at +20, so sections + 160 is the fifth entry.
    const size_t sections = peOffset + 24 + 224;
    struct Field {
        size_t offset;
        int width; // 2 or 4
    };
    const Field fields[] = {
        {60, 4},            // PE header offset
        {peOffset + 6, 2},  // number of sections
        {peOffset + 20, 2}, // optional header size
        {peOffset + 52, 4}, // image base
        {sections + 12, 4},
        {sections + 16, 4},
        {sections + 20, 4}, // .text
        {sections + 40 + 12, 4},
        {sections + 40 + 16, 4},
        {sections + 40 + 20, 4}, // .rdata
        {sections + 160 + 16, 4},
        {sections + 160 + 20, 4}, // last section
    };
    // These are the edges of the 16- and 32-bit ranges plus the file's own size and size - 3,
    // where a 4-byte read sticks out by one byte. For 2-byte fields putU16 keeps only the low
    // half, so 0x10000 becomes 0.
    const uint32_t values[] = {0,
                               1,
                               0x7FFF,
                               0xFFFF,
                               0x10000,
                               0x7FFFFFFF,
                               0x80000000,
                               0xFFFFFFF0,
                               0xFFFFFFFF,
                               uint32_t(good.size()),
                               uint32_t(good.size() - 3)};
    for (const Field& field : fields) {
        for (uint32_t v : values) {
            Bytes exe = good;
            if (field.width == 2)
                putU16(exe, field.offset, uint16_t(v));
            else
                putU32(exe, field.offset, v);
            expectCleanResult(exe, "field " + std::to_string(field.offset) + " = " + std::to_string(v));
        }
    }
    // Every section mapped onto the end of the file with the largest sizes.
    Bytes exe = good;
    // A raw offset of size - 1 plus a size of 0xFFFFFFFF passes 2^32, so a sum taken in 32 bits
    // would wrap back to an offset inside the file.
    for (size_t s = 0; s < 5; ++s) {
        putU32(exe, sections + 40 * s + 16, 0xFFFFFFFF);
        putU32(exe, sections + 40 * s + 20, uint32_t(good.size() - 1));
    }
    expectCleanResult(exe, "sections at the end");
}

TEST_F(DamagedExecutables, Truncations) {
    // The lengths sit on both sides of each header boundary: the 64-byte DOS header, the 4-byte
    // signature at peOffset, the section count at peOffset + 6, the end of the file header at
    // peOffset + 24, the image base ending at peOffset + 56, and the 0x400 header area.
    std::vector<size_t> lengths = {0,
                                   1,
                                   2,
                                   63,
                                   64,
                                   65,
                                   peOffset + 3,
                                   peOffset + 4,
                                   peOffset + 7,
                                   peOffset + 8,
                                   peOffset + 24,
                                   peOffset + 55,
                                   peOffset + 56,
                                   0x400,
                                   0x1400,
                                   0x44400,
                                   0x45400,
                                   0x46400,
                                   good.size() - 1};
    std::mt19937 generator(99);
    // The upper bound is good.size() - 1, so a drawn length never keeps the whole file. The seed
    // makes the 40 drawn lengths repeat on every run.
    std::uniform_int_distribution<size_t> length(0, good.size() - 1);
    for (int i = 0; i < 40; ++i)
        lengths.push_back(length(generator));
    for (size_t n : lengths)
        expectCleanResult(Bytes(good.begin(), good.begin() + std::ptrdiff_t(n)),
                          "length " + std::to_string(n));
}

TEST_F(DamagedExecutables, ScrambledTables) {
    std::mt19937 generator(77);
    // Only bytes from 0x400 on change, so the headers stay intact and the reader gets past them
    // into the section data. Each trial makes 200 writes, and a position can be drawn twice.
    std::uniform_int_distribution<size_t> position(0x400, good.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int i = 0; i < 60; ++i) {
        Bytes exe = good;
        for (int f = 0; f < 200; ++f)
            exe[position(generator)] = static_cast<uint8_t>(value(generator));
        expectCleanResult(exe, "scramble " + std::to_string(i));
    }
}

} // namespace
