/*
 * Produces script container bytes holding a DATA chunk, and writes one fixed sample container
 * under a root folder for tests to load.
 */
#include "tests/support/scc_writer.h"

#include "tests/support/byte_writer.h"

#include <fstream>

namespace TestSupport {

std::vector<uint8_t> sccWithDataChunk(const std::vector<uint8_t>& before, uint32_t declaredLength,
                                      const std::vector<uint8_t>& payload) {
    ByteWriter out;
    // declaredLength is written as given and never compared with payload.size().
    out.bytes(before).text("DATA").u32(declaredLength).bytes(payload);
    return out.take();
}

void writeSampleScriptContainer(const std::filesystem::path& root) {
    const std::vector<uint8_t> bytes =
        sccWithDataChunk({'j', 'u', 'n', 'k'}, 10, {1, 2, 3, 0xDA, 5, 6, 7, 8, 9, 10});
    std::filesystem::create_directories(root / "levels" / "GLOBAL");
    // The stream is a temporary, so it is flushed and closed at the end of this statement; binary
    // mode keeps every byte unchanged.
    std::ofstream(root / "levels" / "GLOBAL" / "game.scc", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace TestSupport
