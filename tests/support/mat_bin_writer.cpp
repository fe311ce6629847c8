/*
 * Counts come first, then every slot, so class c's names follow all earlier classes' slots.
 */
#include "tests/support/mat_bin_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport {

std::vector<uint8_t> writeMatBin(const std::vector<std::vector<std::string>>& classes) {
    ByteWriter out;
    out.u32(static_cast<uint32_t>(classes.size()));
    for (const auto& names : classes)
        out.i32(static_cast<int32_t>(names.size()));
    for (const auto& names : classes)
        for (const std::string& name : names) {
            // Longer names are cut; a name of exactly 200 bytes gets no NUL.
            std::string slot = name.substr(0, 200);
            out.text(slot).zeros(200 - slot.size());
        }
    return out.take();
}

} // namespace TestSupport
