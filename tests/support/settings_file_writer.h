#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace TestSupport {

// Settings.dat: 704 bytes of little-endian int32: 76 keyboard binding words, the 24 option words,
// then 76 pad binding words.
std::vector<uint8_t> settingsFile(const std::array<int32_t, 76>& keys, const std::array<int32_t, 24>& options,
                                  const std::array<int32_t, 76>& pad);

} // namespace TestSupport
