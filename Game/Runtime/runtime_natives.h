#pragma once

#include <cstdint>
#include <random>

namespace Game {

// A uniform integer in [0, m - 1] (m at least 1) from the generator, so that one generator state
// always gives the same number: Lemire's method below 2^32, one output at 2^32, and above it a high
// part drawn by the same rules joined with one output, drawn again until it is below m.
uint64_t drawBelow(std::mt19937& random, uint64_t m);

} // namespace Game
