/*
 * Writes keys, options and pad back to back in that order, one int32 per entry; the array sizes
 * alone fix the length.
 */
#include "tests/support/settings_file_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport {

std::vector<uint8_t> settingsFile(const std::array<int32_t, 76>& keys, const std::array<int32_t, 24>& options,
                                  const std::array<int32_t, 76>& pad) {
    ByteWriter w;
    for (int32_t v : keys)
        w.i32(v);
    for (int32_t v : options)
        w.i32(v);
    for (int32_t v : pad)
        w.i32(v);
    return w.take();
}

} // namespace TestSupport
