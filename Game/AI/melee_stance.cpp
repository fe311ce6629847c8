/*
 * Holds the stance tables a hunter consults after backing off from a blow, a normal set for
 * profiles 0..32 and a hard set derived from it. meleeStance selects the table and entry, and pick
 * turns that entry's four weights into one choice with a single random draw.
 */
#include "Game/AI/melee_stance.h"

#include "Game/AI/hunter_world.h"

namespace Game {

namespace {

using StanceTable = std::array<MeleeStance, kMeleeProfileCount>;

constexpr MeleeStance kKeen{{80, 0, 0, 20}, 100};
constexpr MeleeStance kKeenHolding{{80, 0, 5, 15}, 100};
constexpr MeleeStance kMixed{{40, 10, 30, 20}, 100};
constexpr MeleeStance kWary{{70, 40, 0, 50}, 100};

constexpr StanceTable kNormal{{
    kKeen,                   // 0
    kKeen,                   // 1
    kKeen,                   // 2
    kKeen,                   // 3
    kKeenHolding,            // 4
    kKeenHolding,            // 5
    kKeenHolding,            // 6
    kMixed,                  // 7
    kMixed,                  // 8
    kMixed,                  // 9
    {{10, 10, 10, 70}, 100}, // 10
    {{0, 10, 90, 0}, 100},   // 11
    {{0, 0, 30, 20}, 100},   // 12
    {{70, 10, 30, 5}, 10},   // 13
    {{70, 10, 30, 5}, 10},   // 14
    {{70, 10, 30, 5}, 0},    // 15
    kWary,                   // 16
    kWary,                   // 17
    kWary,                   // 18
    kKeen,                   // 19
    {{50, 10, 0, 50}, 100},  // 20
    kMixed,                  // 21
    kMixed,                  // 22
    kWary,                   // 23
    kWary,                   // 24
    {{0, 0, 20, 40}, 30},    // 25
    {{45, 45, 0, 40}, 60},   // 26
    {{0, 0, 5, 5}, 0},       // 27
    {{0, 0, 0, 10}, 0},      // 28
    {{100, 0, 0, 0}, 100},   // 29
    {{0, 0, 0, 10}, 0},      // 30
    {{0, 0, 0, 10}, 0},      // 31
    {{0, 0, 0, 10}, 0},      // 32
}};

// Evaluated at compile time from the normal table: only entries 1 to 10 change, with 10 taking the
// mixed weights, and every other entry is copied as it stands.
constexpr StanceTable hardSet() {
    StanceTable table = kNormal;
    for (int i = 1; i <= 3; ++i)
        table[i] = {{60, 0, 20, 20}, 100};
    for (int i = 4; i <= 6; ++i)
        table[i] = {{60, 0, 25, 15}, 100};
    for (int i = 7; i <= 9; ++i)
        table[i] = {{10, 10, 30, 50}, 100};
    table[10] = kMixed;
    return table;
}

constexpr StanceTable kHard = hardSet();

} // namespace

MeleeStance::Choice MeleeStance::pick(std::mt19937& rng) const {
    float total = 0.0f;
    for (float weight : weights)
        total += weight;
    // The negated test also sends a NaN total to NoChange, not only a row of zeros.
    if (!(total > 0.0f))
        return NoChange;
    const float draw = uniformDraw(rng) * total;
    float sum = 0.0f;
    for (int32_t i = 0; i < 4; ++i) {
        sum += weights[size_t(i)];
        // Running sums against the scaled draw; a zero weight never lifts the sum past the draw,
        // so it is never chosen. For kKeen (80, 0, 0, 20) a draw of 85 passes StandOff at 80 and
        // returns NoChange once the sum reaches 100.
        if (sum > draw)
            return Choice(i);
    }
    // Reached only when no running sum exceeds the draw, which needs a draw at or above the total.
    return NoChange;
}

const MeleeStance& meleeStance(int32_t profile, bool hard) {
    // Negative numbers fall back to entry 26 as well.
    const size_t index = profile >= 0 && profile < kMeleeProfileCount ? size_t(profile) : 26;
    return hard ? kHard[index] : kNormal[index];
}

} // namespace Game
