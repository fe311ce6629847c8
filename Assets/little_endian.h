#pragma once

#include <cstdint>
#include <cstring>

namespace Assets {

// The 32-bit little-endian value at `p`; the caller has checked that four bytes are there.
inline uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline int32_t readI32(const uint8_t* p) {
    return static_cast<int32_t>(readU32(p));
}

// The 32-bit little-endian IEEE float at `p`.
inline float readF32(const uint8_t* p) {
    const uint32_t bits = readU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace Assets
