#pragma once

#include "Math/vector3.h"

#include <bit>
#include <cstdint>

namespace Game {

// Values compared bit for bit: what was built from one is exactly what the other would build, signed
// zeros and NaNs included.
inline bool sameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

inline bool sameBits(const Math::Vector3& a, const Math::Vector3& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

} // namespace Game
