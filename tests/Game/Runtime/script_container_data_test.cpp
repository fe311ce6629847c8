/*
 * Tests how a script container's bytes become a fixed 1024-byte block. The first place the bytes
 * "DATA" appear, followed by a 32-bit length with its low byte first, starts the chunk. The
 * chunk's bytes are copied up to its length, the file's end or 1024 bytes, whichever comes first,
 * with each 0xDA byte stored as 0 and the rest of the block left zero. scanScriptContainer reads a
 * file by path, matching its name regardless of case, and gives an all-zero block when it cannot
 * read one.
 */
#include "Game/Runtime/script_container_data.h"

#include "tests/support/scc_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes count up from `first` and wrap past 255, so 2000 bytes repeat the 0..255 cycle.
Bytes counting(size_t n, uint8_t first = 1) {
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// The expected block: `prefix` and then zeros up to 1024 bytes.
Bytes blockOf(Bytes prefix) {
    // Pads the prefix with zeros to ScriptContainerDataSize, or cuts a longer one down to it.
    prefix.resize(Game::ScriptContainerDataSize, 0);
    return prefix;
}

struct ContainerCase {
    const char* what;
    Bytes file;
    Bytes expected;
};

TEST(ScriptContainerData, BlockFromTheFirstDataChunk) {
    // Only the 0xDA bytes differ between payload and stored; the 0xD9 and 0xDB beside them pass
    // through.
    Bytes payload10 = {0xDA, 0x00, 0x01, 0xDA, 0xFF, 0xD9, 0xDB, 0x44, 0x41, 0xDA};
    Bytes stored10 = {0x00, 0x00, 0x01, 0x00, 0xFF, 0xD9, 0xDB, 0x44, 0x41, 0x00};
    Bytes big = counting(2000, 0);
    Bytes bigStored = big;
    // Every 0xDA in the cycle becomes 0 before the block is cut to 1024 bytes.
    for (uint8_t& b : bigStored)
        b = b == 0xDA ? 0 : b;
    bigStored.resize(1024);
    // A match needs the four tag bytes and the four length bytes, so a 7-byte file yields nothing,
    // while an 8-byte header alone gives an empty chunk. A length beyond the file, even
    // 0xFFFFFFFF, takes only the bytes present. A "DATA" inside the prefix is taken before the
    // real chunk.
    const std::vector<ContainerCase> cases = {
        {"length 10 after other bytes", TestSupport::sccWithDataChunk({1, 2, 3}, 10, payload10),
         blockOf(stored10)},
        {"length 0", TestSupport::sccWithDataChunk({}, 0, counting(20)), blockOf({})},
        {"8-byte file: header only", TestSupport::sccWithDataChunk({}, 5, {}), blockOf({})},
        {"7-byte file is not searched", Bytes{'D', 'A', 'T', 'A', 1, 0, 0}, blockOf({})},
        {"no chunk", counting(300), blockOf({})},
        {"empty file", Bytes{}, blockOf({})},
        {"length 2000 is cut to 1024", TestSupport::sccWithDataChunk({}, 2000, big), bigStored},
        {"length past the end: the bytes present, padded",
         TestSupport::sccWithDataChunk({9}, 100, counting(5)), blockOf(counting(5))},
        {"huge length", TestSupport::sccWithDataChunk({}, 0xFFFFFFFFu, counting(4)), blockOf(counting(4))},
        {"only the first match counts",
         TestSupport::sccWithDataChunk({'D', 'A', 'T', 'A', 2, 0, 0, 0, 7, 8}, 3, {4, 5, 6}),
         blockOf({7, 8})},
    };
    for (const ContainerCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Game::scriptContainerData(c.file.data(), c.file.size()), c.expected);
    }
}

TEST(ScriptContainerData, DataInsideAnEarlierChunkIsTakenAsTheChunk) {
    // An outer chunk whose contents happen to hold "DATA", a length of 2 and two bytes, followed
    // by the real chunk: the first byte match wins.
    TestSupport::TempDir dir;
    Bytes outer = {'S', 'C', 'R', 'P', 10, 0, 0, 0, 'D', 'A', 'T', 'A', 2, 0, 0, 0, 0x33, 0xDA};
    const std::string path =
        dir.write("levels/GLOBAL/game.scc", TestSupport::sccWithDataChunk(outer, 3, {1, 2, 3}));
    // The two bytes taken are 0x33 and the outer chunk's 0xDA, which is stored as 0.
    EXPECT_EQ(Game::scanScriptContainer(path), blockOf({0x33, 0x00}));
}

TEST(ScriptContainerData, FilesThatCannotBeReadGiveZeros) {
    TestSupport::TempDir dir;
    // A missing file and a directory in its place both give the zero block.
    EXPECT_EQ(Game::scanScriptContainer(dir.file("levels/GLOBAL/game.scc")), blockOf({}));
    dir.mkdir("levels/GLOBAL/game.scc");
    EXPECT_EQ(Game::scanScriptContainer(dir.file("levels/GLOBAL/game.scc")), blockOf({}));
}

TEST(ScriptContainerData, FileNameResolvesIgnoringCase) {
    TestSupport::TempDir dir;
    dir.write("Levels/Global/GAME.SCC", TestSupport::sccWithDataChunk({}, 2, {5, 0xDA}));
    // The path is written with a different case on disk than the one asked for.
    EXPECT_EQ(Game::scanScriptContainer(dir.str() + "levels/GLOBAL/game.scc"), blockOf({5, 0}));
}

} // namespace
