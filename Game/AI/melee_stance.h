#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace Game {

// What a hunter of one melee profile does after backing off from a blow: the weights of standing
// off, circling, holding and changing nothing, and the chance in percent that it picks one at all.
struct MeleeStance {
    enum Choice : int32_t { StandOff = 0, Circle = 1, Hold = 2, NoChange = 3 };

    std::array<float, 4> weights{};
    float percentage = 0.0f;

    // A weighted choice with a uniform draw; NoChange when no weight is set.
    Choice pick(std::mt19937& rng) const;
};

// The stance entry of a profile number; numbers outside 0..32 give entry 26, the hard flag selects
// the hard set for every number.
const MeleeStance& meleeStance(int32_t profile, bool hard);

} // namespace Game
