#pragma once

#include <cstdint>

namespace Game {

// One component of a background ghost's offset, in [-0.008, 0.008): the generator's next 32-bit output
// as a float over 2^32. The float conversion can round up to exactly 1, which is drawn again.
template <class Generator> float jitterComponent(Generator& random) {
    float u = 1.0f;
    while (u >= 1.0f)
        u = static_cast<float>(static_cast<uint32_t>(random())) * 0x1p-32f;
    return u * 0.016f - 0.008f;
}

} // namespace Game
