#pragma once

#include <cstdint>

namespace Assets {

// The 32-bit little-endian value at `p`; the caller has checked that four bytes are there.
inline uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace Assets
