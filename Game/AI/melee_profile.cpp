/*
 * Chooses a hunter's melee answers from a profile's weight tables, adapted by counters of what the
 * player has done. adaptedWeights first updates the counters for the situation, then scales that
 * situation's base weights by how far each counter is over its threshold, and zeroes blocked
 * answers. adaptiveResponseForDraw picks from these weights with an inclusive running sum, while
 * pickResponse uses the raw weights with a strict one. Counters come from world.meleeHabits, one
 * set per clamped profile number, or from a caller's fresh set when the world has none.
 */
#include "Game/AI/melee_profile.h"

#include <algorithm>

namespace Game {

namespace {

enum Counter { kAttacks = 0, kRecoveries = 1, kGrabs = 2, kBlocks = 3 };

// Saturates at 255 instead of wrapping to 0.
void bump(uint8_t& counter) {
    if (counter < 255)
        ++counter;
}

// Situations that teach the profile something about the player.
void learn(MeleeCounters& c, int32_t situation) {
    // Situation 3 only adds a block and keeps the other counters. Situations 4, 7–9 and 11 each
    // bump their own counter and zero the other three, so only one streak grows at a time.
    switch (situation) {
    case 3:
        bump(c.blocks);
        break;
    case 4:
        bump(c.attacks);
        c.recoveries = c.grabs = c.blocks = 0;
        break;
    case 7:
    case 8:
    case 9:
        bump(c.recoveries);
        c.attacks = c.grabs = c.blocks = 0;
        break;
    case 11:
        bump(c.grabs);
        c.attacks = c.recoveries = c.blocks = 0;
        break;
    default:
        break;
    }
}

// The last entry with weight, for a uniform choice that rounding pushed past the total.
int32_t lastWeighted(const float* weights, size_t count) {
    for (size_t i = count; i-- > 0;)
        if (weights[i] > 0.0f)
            return int32_t(i);
    return 0;
}

// The first entry whose running sum reaches draw x total (or passes it, when not inclusive); -1 when
// rounding leaves none.
int32_t firstRunningSum(const float* weights, size_t count, float draw, bool inclusive) {
    // Example: weights {0, 2} with draw 0 give target 0. The inclusive test picks index 0 despite
    // its zero weight, while the strict test picks index 1.
    float total = 0.0f;
    for (size_t i = 0; i < count; ++i)
        total += weights[i];
    const float target = draw * total;
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        sum += weights[i];
        if (inclusive ? sum >= target : sum > target)
            return int32_t(i);
    }
    return -1;
}

} // namespace

int32_t weightedChoiceAtLeast(const float* weights, size_t count, float draw) {
    return firstRunningSum(weights, count, draw, true);
}

int32_t weightedChoiceAbove(const float* weights, size_t count, float draw) {
    return firstRunningSum(weights, count, draw, false);
}

int32_t MeleeProfile::pickAdaptiveResponse(MeleeCounters& counters, int32_t situation, bool quickBlocked,
                                           bool hardBlocked, bool grappleBlocked,
                                           std::mt19937& random) const {
    if (situation < 0 || situation >= kMeleeSituationCount)
        return kAnswerWait;
    // The eleven-bit draw can be exactly 1, making the target equal to the total. The inclusive
    // test still catches it when the final sum reaches the total.
    return adaptiveResponseForDraw(counters, situation, quickBlocked, hardBlocked, grappleBlocked,
                                   elevenBitDraw(random));
}

int32_t MeleeProfile::adaptiveResponseForDraw(MeleeCounters& counters, int32_t situation, bool quickBlocked,
                                              bool hardBlocked, bool grappleBlocked, float draw) const {
    if (situation < 0 || situation >= kMeleeSituationCount)
        return kAnswerWait;
    const Weights w = adaptedWeights(counters, situation, quickBlocked, hardBlocked, grappleBlocked);
    const int32_t answer = weightedChoiceAtLeast(w.data(), w.size(), draw);
    return answer < 0 ? kAnswerWait : answer;
}

MeleeProfile::Weights MeleeProfile::adaptedWeights(MeleeCounters& counters, int32_t s, bool quickBlocked,
                                                   bool hardBlocked, bool grappleBlocked) const {
    if (s < 0 || s >= kMeleeSituationCount)
        return Weights{};
    // The counters change on every call, even when the resulting answer is not used.
    learn(counters, s);
    const std::array<uint8_t, 4> count{counters.attacks, counters.recoveries, counters.grabs,
                                       counters.blocks};
    // Example: a count of 5, a threshold of 2 and a factor of 0.5 scale a weight by 1.5.
    auto over = [&](int k) { return count[size_t(k)] > thresholds[size_t(k)]; };
    // How far counter k is over its threshold, times its factor.
    auto scale = [&](int k) { return float(count[size_t(k)] - thresholds[size_t(k)]) * factors[size_t(k)]; };

    Weights w = responses[size_t(s)];
    // quickBlocked zeroes the quick answer and skips the attack-streak adaptation, which applies
    // only to situations 4–6.
    if (quickBlocked) {
        w[kAnswerQuick] = 0.0f;
    } else if (over(kAttacks)) {
        if (s == 4) {
            w[kAnswerBlock] *= scale(kAttacks);
        } else if (s == 5) {
            w[kAnswerQuick] *= factors[kAttacks];
            w[kAnswerHard] *= scale(kAttacks);
            w[kAnswerGrapple] *= scale(kAttacks);
        } else if (s == 6) {
            w[kAnswerQuick] *= scale(kAttacks);
        }
    }

    // hardBlocked zeroes the hard answer and skips the recovery adaptation. A recovery adaptation
    // in situations 7–10 returns early, skipping the grab and block steps.
    if (hardBlocked) {
        w[kAnswerHard] = 0.0f;
    } else if (over(kRecoveries) && s >= 7 && s <= 10) {
        const float f = scale(kRecoveries);
        if (s == 7) {
            w[kAnswerBlock] *= f;
        } else if (s == 8) {
            w[kAnswerQuick] *= f;
            w[kAnswerBlock] *= factors[kRecoveries];
        } else if (s == 9) {
            w[kAnswerQuick] *= f;
            w[kAnswerGrapple] *= f;
            w[kAnswerBlock] *= factors[kRecoveries];
        } else {
            w[kAnswerQuick] *= f;
            w[kAnswerGrapple] *= f;
        }
        if (grappleBlocked)
            w[kAnswerGrapple] = 0.0f;
        return w; // the recovery answer is final
    }

    // grappleBlocked zeroes the grapple answer and skips the grab adaptation.
    if (grappleBlocked) {
        w[kAnswerGrapple] = 0.0f;
    } else if (s == 11 && over(kGrabs)) {
        w[kAnswerQuick] *= scale(kGrabs);
        return w; // so is the answer to a grab
    }

    // A block streak raises the hard and grapple answers, but only in situations 0–3.
    if (s <= 3 && over(kBlocks)) {
        w[kAnswerHard] *= scale(kBlocks);
        w[kAnswerGrapple] *= scale(kBlocks);
    }
    return w;
}

int32_t MeleeProfile::pickResponse(int32_t situation, std::mt19937& random) const {
    if (situation < 0 || situation >= kMeleeSituationCount)
        return kAnswerWait;
    const Weights& w = responses[size_t(situation)];
    float total = 0.0f;
    for (float weight : w)
        total += weight;
    // The negated test also sends a NaN total to the wait answer. pickResponse does no learning.
    if (!(total > 0.0f))
        return kAnswerWait;
    const int32_t answer = weightedChoiceAbove(w.data(), w.size(), uniformDraw(random));
    // When rounding leaves no index, the last weighted entry is used.
    return answer < 0 ? lastWeighted(w.data(), w.size()) : answer;
}

std::vector<bool> comboForDraw(const MeleeProfile& profile, float draw) {
    // Entries 9–12 give two- or three-flag sequences that differ only in the last flag. Every
    // other result, including -1, gives a single false.
    switch (weightedChoiceAtLeast(profile.combos.data(), profile.combos.size(), draw)) {
    case 9:
        return {false, false};
    case 10:
        return {false, true};
    case 11:
        return {false, false, false};
    case 12:
        return {false, false, true};
    default:
        return {false};
    }
}

std::vector<bool> pickCombo(const MeleeProfile& profile, std::mt19937& random) {
    return comboForDraw(profile, elevenBitDraw(random));
}

int32_t meleeCounterSet(int32_t profileNumber) {
    // Out-of-range profile numbers share the end sets: -3 uses set 0 and 40 uses set 32.
    return std::clamp(profileNumber, 0, kMeleeProfileCount - 1);
}

MeleeCounters& meleeCountersOf(const HunterWorld& world, int32_t profileNumber, MeleeCounters& fresh) {
    // Without a habits table the caller's fresh set is reset on each call, so nothing learnt
    // carries over between calls.
    if (!world.meleeHabits) {
        fresh = MeleeCounters{};
        return fresh;
    }
    return (*world.meleeHabits)[size_t(meleeCounterSet(profileNumber))];
}

} // namespace Game
