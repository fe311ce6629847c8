#pragma once

#include <cstdint>
#include <random>

namespace Game {

// The session's ways of drawing from its generators.

// A float in [0, 1): one output times 2^-32, drawn again while the result is not below 1.
inline float unitDraw(std::mt19937& random) {
    for (;;)
        if (const float u = static_cast<float>(random()) * 0x1p-32f; u < 1.0f)
            return u;
}

// The top 8 bits of one output: a random byte.
inline uint32_t randomByte(std::mt19937& random) {
    return random() >> 24;
}

// The top 11 bits of one output as a fraction of 2047, in [0, 1].
inline float elevenBitFraction(std::mt19937& random) {
    return static_cast<float>(random() >> 21) / 2047.0f;
}

// A uniform integer in [0, n), n > 0: the high half of output x n, drawn again while the low half
// falls below 2^32 mod n.
inline uint32_t uniformBelow(std::mt19937& random, uint32_t n) {
    const auto threshold = static_cast<uint32_t>((uint64_t{1} << 32) % n);
    for (;;) {
        const uint64_t product = uint64_t{random()} * n;
        if (static_cast<uint32_t>(product) >= threshold)
            return static_cast<uint32_t>(product >> 32);
    }
}

} // namespace Game
