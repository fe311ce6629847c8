#pragma once

#include <cstdint>
#include <random>

namespace Game {

// A generator in the state std::mt19937(Seed) starts in. Seeding walks all 624 words of the state and
// a session starts a dozen generators on each level load, so each seed's state is made once a process
// and copied from there.
template <uint32_t Seed> std::mt19937 seededGenerator() {
    static const std::mt19937 seeded(Seed);
    return seeded;
}

} // namespace Game
