#pragma once

#include "Game/AI/hunter_world.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Game {

// The answers a hunter can give in a hand-to-hand fight, in weight order.
enum MeleeAnswer : int32_t {
    kAnswerWait = 0,
    kAnswerQuick = 1,
    kAnswerHard = 2,
    kAnswerGrapple = 3,
    kAnswerBlock = 4,
    kAnswerTaunt = 5,
};

constexpr int32_t kMeleeSituationCount = 12;
constexpr int32_t kDefaultMeleeProfile = 26;

// How hunters of one kind fight hand to hand: answer weights per fight situation, combo weights,
// cooldowns, and how they adapt to a player who keeps doing the same thing. Read-only table.
struct MeleeProfile {
    using Weights = std::array<float, 6>; // wait, quick, hard, grapple, block, taunt

    std::string name;
    std::array<Weights, kMeleeSituationCount> responses{};
    std::array<float, 15> combos{}; // only entries 8..12 are ever non-zero
    float quickCooldown = 0.0f;
    float hardCooldown = 0.0f;
    float blockDuration = 0.0f;
    float grappleCooldown = 0.0f;
    std::array<uint8_t, 4> thresholds{}; // attacks, recoveries, grabs, blocks
    std::array<float, 4> factors{};      // 0 drops an adapted weight to 0 once over the threshold

    // The answer for situation s after adapting to the counters, which it updates first; 0 (wait) for
    // situations outside 0..11. Draws one 11-bit value from the generator.
    int32_t pickAdaptiveResponse(MeleeCounters& counters, int32_t situation, bool quickBlocked,
                                 bool hardBlocked, bool grappleBlocked, std::mt19937& random) const;
    // The same with the 11-bit draw (0..1) given.
    int32_t adaptiveResponseForDraw(MeleeCounters& counters, int32_t situation, bool quickBlocked,
                                    bool hardBlocked, bool grappleBlocked, float draw) const;
    // The weights of situation s after the counters (updated first) have adapted them; all zero for
    // situations outside 0..11, which change no counter.
    Weights adaptedWeights(MeleeCounters& counters, int32_t situation, bool quickBlocked, bool hardBlocked,
                           bool grappleBlocked) const;
    // An answer for situation s without adaptation (uniform draw); 0 for situations outside 0..11 or a
    // row without weight.
    int32_t pickResponse(int32_t situation, std::mt19937& random) const;
};

// The profile of a number: outside 0..32 the default (26); with the hard flag, 1..12 their hard
// variants.
const MeleeProfile& meleeProfile(int32_t number, bool hard);

// The profile number of a body model (whole name, any case); 26 for a model not in the table.
int32_t hunterModelNumber(std::string_view modelName);

// The blows of a combo, front first: true = hard, false = quick. Draws one 11-bit value.
std::vector<bool> pickCombo(const MeleeProfile& profile, std::mt19937& random);
std::vector<bool> comboForDraw(const MeleeProfile& profile, float draw);

// The counter set that hunters of a profile number share: numbers below 0 use set 0, above 32 set 32.
int32_t meleeCounterSet(int32_t profileNumber);
// The world's counter set for the profile number, or `fresh` (zeroed) when the world keeps none.
MeleeCounters& meleeCountersOf(const HunterWorld& world, int32_t profileNumber, MeleeCounters& fresh);

// The first entry whose running sum is at least draw x total (a zero total gives entry 0); -1 when
// rounding leaves none.
int32_t weightedChoiceAtLeast(const float* weights, size_t count, float draw);
// The first entry whose running sum is greater than draw x total (draw in [0, 1)); -1 when none.
int32_t weightedChoiceAbove(const float* weights, size_t count, float draw);

} // namespace Game
