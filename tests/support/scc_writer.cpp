#include "tests/support/scc_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport {

std::vector<uint8_t> sccWithDataChunk(const std::vector<uint8_t>& before, uint32_t declaredLength,
                                      const std::vector<uint8_t>& payload) {
    ByteWriter out;
    out.bytes(before).text("DATA").u32(declaredLength).bytes(payload);
    return out.take();
}

} // namespace TestSupport
