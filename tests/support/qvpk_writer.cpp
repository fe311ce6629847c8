/*
 * Lays out a QVPK pack in one pass: a 12-byte header, a directory whose data offsets are computed
 * in advance, then every file's bytes in the same order, each XORed with the scramble byte. The
 * overload with one argument uses the base game's fixed scramble byte.
 */
#include "tests/support/qvpk_writer.h"

#include "Assets/base_game_constants.h"
#include "tests/support/byte_writer.h"

namespace TestSupport {

std::vector<uint8_t> writeQvpk(const std::vector<PackFileSpec>& files, uint8_t scramble) {
    constexpr uint32_t kDirectoryStart = 12;
    constexpr uint32_t kEntrySize = 276;
    ByteWriter out;
    out.text("QVPK").u32(1).u32(static_cast<uint32_t>(files.size()));
    // File data starts right after the directory. With two files, the first offset is 12 + 2 × 276
    // = 564, and each later offset adds the previous file's size.
    uint32_t dataOffset = kDirectoryStart + kEntrySize * static_cast<uint32_t>(files.size());
    for (const PackFileSpec& file : files) {
        // A name longer than 260 bytes is cut to exactly 260, leaving no zero terminator. Shorter
        // names are zero-padded to 260.
        std::string name = file.storedName.substr(0, 260);
        out.text(name).zeros(260 - name.size());
        out.u32(static_cast<uint32_t>(file.data.size())).u32(dataOffset).zeros(8);
        dataOffset += static_cast<uint32_t>(file.data.size());
    }
    for (const PackFileSpec& file : files)
        for (char c : file.data)
            out.u8(static_cast<uint8_t>(c) ^ scramble);
    return out.take();
}

std::vector<uint8_t> writeQvpk(const std::vector<PackFileSpec>& files) {
    return writeQvpk(files, Assets::BaseGame::kQvpkScrambleByte);
}

} // namespace TestSupport
