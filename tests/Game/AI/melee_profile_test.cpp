/*
 * Tests the melee profile tables and the decisions built on them. It covers profile lookup by
 * number and hard flag, the shape every table must keep, body model names mapped to numbers, the
 * counters that adapt weights, and the weighted draws that turn weights into answers and combos.
 * Decisions are checked in two ways that must agree: by passing a draw in [0, 1] directly, and by
 * seeding a Mersenne Twister whose next output has chosen low 11 bits. Counters are plain values
 * copied into each case, or shared per profile through a HunterWorld's habit array.
 */
#include "Game/AI/melee_profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Game::MeleeCounters;
using Game::MeleeProfile;
using Game::meleeProfile;
using Weights = MeleeProfile::Weights;

// Multiplying an 11-bit value 0..2047 by this gives 0..1, so 2047 maps to exactly 1 and 0 to
// exactly 0.
constexpr float kDraw = 1.0f / 2047.0f;

// A generator whose next output has the given low 11 bits.
std::mt19937 generatorWithLowBits(uint32_t bits) {
    // The search over seeds starts at 1 and has no upper bound. It returns a new generator built
    // from the matching seed, so the caller's first call repeats the probe's first output.
    for (uint32_t seed = 1;; ++seed) {
        std::mt19937 probe(seed);
        if ((probe() & 2047u) == bits)
            return std::mt19937(seed);
    }
}

// The fields are filled in the order attacks, recoveries, grabs, blocks, so each table row reads
// as four counts.
MeleeCounters counters(uint8_t attacks, uint8_t recoveries, uint8_t grabs, uint8_t blocks) {
    return {attacks, recoveries, grabs, blocks};
}

// Equal only when all four counts match.
bool same(const MeleeCounters& a, const MeleeCounters& b) {
    return a.attacks == b.attacks && a.recoveries == b.recoveries && a.grabs == b.grabs &&
           a.blocks == b.blocks;
}

// Numbers outside the table fall back to the balanced profile 26. meleeCounterSet instead clamps
// them to the edge sets: -1 and INT_MIN go to 0, while 33 and 40 go to 32.
TEST(MeleeProfile, LookupByNumberAndHardFlag) {
    const MeleeProfile& fallback = meleeProfile(26, false);
    EXPECT_EQ(fallback.name, "default (balanced)");
    struct Case {
        int32_t number;
        bool hard;
        const MeleeProfile* expected;
        int32_t counterSet;
    };
    // Profiles are compared by address, so lookup must return references into fixed storage rather
    // than copies.
    const Case cases[] = {
        {40, false, &fallback, 32},
        {40, true, &fallback, 32},
        {-1, false, &fallback, 0},
        {INT_MIN, true, &fallback, 0},
        {33, false, &fallback, 32},
        {32, true, &meleeProfile(32, false), 32},
        {0, true, &meleeProfile(0, false), 0},
        {13, true, &meleeProfile(13, false), 13},
        {26, true, &fallback, 26},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(&meleeProfile(c.number, c.hard), c.expected) << c.number;
        EXPECT_EQ(Game::meleeCounterSet(c.number), c.counterSet) << c.number;
    }
    // The hard flag switches exactly the gang profiles 1..12.
    for (int32_t n = 0; n < Game::kMeleeProfileCount; ++n) {
        // A switching number yields a distinct profile named as the normal one plus " (hard)".
        // Every other number returns the same object for both flags.
        const bool switches = &meleeProfile(n, true) != &meleeProfile(n, false);
        EXPECT_EQ(switches, n >= 1 && n <= 12) << n;
        if (switches) {
            EXPECT_EQ(meleeProfile(n, true).name, meleeProfile(n, false).name + " (hard)");
        }
    }
    // Spot checks on hard variants; for example, hard profile 12 drops combo entry 9 from 30 to 0.
    EXPECT_FLOAT_EQ(meleeProfile(10, true).quickCooldown, 1.0f);
    EXPECT_FLOAT_EQ(meleeProfile(10, true).factors[2], 5.0f);
    EXPECT_FLOAT_EQ(meleeProfile(12, true).combos[9], 0.0f);
    EXPECT_FLOAT_EQ(meleeProfile(12, false).combos[9], 30.0f);
}

// Both variants of every number are checked: a non-empty name, and only finite, non-negative
// weights.
TEST(MeleeProfile, EveryProfileKeepsTheTableShape) {
    std::vector<const MeleeProfile*> all;
    for (int32_t n = 0; n < Game::kMeleeProfileCount; ++n) {
        all.push_back(&meleeProfile(n, false));
        all.push_back(&meleeProfile(n, true));
    }
    for (const MeleeProfile* profile : all) {
        SCOPED_TRACE(profile->name);
        EXPECT_FALSE(profile->name.empty());
        for (size_t i = 0; i < profile->combos.size(); ++i) {
            EXPECT_TRUE(std::isfinite(profile->combos[i]) && profile->combos[i] >= 0.0f);
            // Combo weight may sit only in entries 8..12; every other entry must be exactly zero.
            if (i < 8 || i > 12) {
                EXPECT_EQ(profile->combos[i], 0.0f) << i;
            }
        }
        for (const Weights& row : profile->responses)
            for (float weight : row)
                EXPECT_TRUE(std::isfinite(weight) && weight >= 0.0f);
    }
    // Profiles that share a line share everything.
    for (int32_t n : {17, 23, 24}) {
        // Whole arrays are compared with ==, so profiles 17, 23 and 24 must match profile 16 in
        // every weight of both tables.
        EXPECT_EQ(meleeProfile(n, false).responses, meleeProfile(16, false).responses);
        EXPECT_EQ(meleeProfile(n, false).combos, meleeProfile(16, false).combos);
    }
    // The counter profiles answer his moves as "counter only" does.
    for (int32_t n : {19, 20, 21})
        for (size_t s = 3; s < 12; ++s)
            EXPECT_EQ(meleeProfile(n, false).responses[s], meleeProfile(27, false).responses[s])
                << n << " " << s;
    // Profile 21 still keeps its own first row, with 30, 60 and 10 on the first three answers.
    EXPECT_EQ(meleeProfile(21, false).responses[0], (Weights{30, 60, 10, 0, 0, 0}));
}

// Matching ignores case but covers the whole name. A trailing space, a missing digit, an empty
// string or a bare fragment all give 26. Several prefixes share a number; for example, Ino, Cop
// and Cer all give 9.
TEST(MeleeProfile, BodyModelNumbers) {
    const std::pair<const char*, int32_t> cases[] = {
        {"Hod_BodS1", 1},  {"HOD_BODS1", 1},   {"hod_bodb1", 3}, {"Ski_BodM1", 5}, {"Ino_BodB1", 9},
        {"Zoo_BodB1", 10}, {"Smi_BodS1", 11},  {"Cop_BodM1", 9}, {"Cer_BodB1", 9}, {"Pig_BodF1", 12},
        {"Pig_BodF", 26},  {"Hod_BodS1 ", 26}, {"", 26},         {"Bod", 26},
    };
    for (const auto& [model, number] : cases)
        EXPECT_EQ(Game::hunterModelNumber(model), number) << model;
}

// All twelve situations are tried with 50 draws each. Both the adaptive and the plain picker must
// wait every time.
TEST(MeleeProfile, TauntOnlyAlwaysWaitsAndUnknownSituationsWait) {
    const MeleeProfile& tauntOnly = meleeProfile(29, false);
    std::mt19937 random(7);
    MeleeCounters c{};
    for (int32_t s = 0; s < 12; ++s)
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(tauntOnly.pickAdaptiveResponse(c, s, false, false, false, random), Game::kAnswerWait);
            EXPECT_EQ(tauntOnly.pickResponse(s, random), Game::kAnswerWait);
        }
    // Situations past the table decide nothing and teach nothing.
    const MeleeProfile& balanced = meleeProfile(26, false);
    // These numbers lie outside the twelve rows. Both pickers wait, and the counters passed in
    // come back unchanged.
    for (int32_t s : {12, 13, 14, -1}) {
        MeleeCounters before = counters(3, 0, 0, 0);
        EXPECT_EQ(balanced.pickAdaptiveResponse(before, s, false, false, false, random), Game::kAnswerWait);
        EXPECT_TRUE(same(before, counters(3, 0, 0, 0)));
        EXPECT_EQ(balanced.pickResponse(s, random), Game::kAnswerWait);
    }
}

TEST(MeleeProfile, CountersLearnFromTheSituation) {
    struct Case {
        MeleeCounters before;
        int32_t situation;
        MeleeCounters after;
    };
    // Situation 3 adds a block. Situation 4 adds an attack and clears the rest. Situations 7, 8
    // and 9 add a recovery and clear the rest, and 11 adds a grab and clears the rest. Situations
    // 0, 5 and 10 leave all four alone. A count at 255 stays at 255 instead of wrapping, and the
    // clearing still happens.
    const Case cases[] = {
        {counters(1, 2, 3, 4), 3, counters(1, 2, 3, 5)},
        {counters(1, 2, 3, 4), 4, counters(2, 0, 0, 0)},
        {counters(1, 2, 3, 4), 7, counters(0, 3, 0, 0)},
        {counters(1, 2, 3, 4), 8, counters(0, 3, 0, 0)},
        {counters(1, 2, 3, 4), 9, counters(0, 3, 0, 0)},
        {counters(1, 2, 3, 4), 11, counters(0, 0, 4, 0)},
        {counters(1, 2, 3, 4), 0, counters(1, 2, 3, 4)},
        {counters(1, 2, 3, 4), 5, counters(1, 2, 3, 4)},
        {counters(1, 2, 3, 4), 10, counters(1, 2, 3, 4)},
        {counters(255, 0, 0, 255), 4, counters(255, 0, 0, 0)},
        {counters(0, 255, 0, 255), 3, counters(0, 255, 0, 255)},
        {counters(0, 255, 9, 0), 8, counters(0, 255, 0, 0)},
        {counters(0, 0, 255, 0), 11, counters(0, 0, 255, 0)},
    };
    // adaptedWeights updates the set in place; here its returned weights are ignored.
    const MeleeProfile& profile = meleeProfile(1, false);
    for (const Case& c : cases) {
        MeleeCounters set = c.before;
        profile.adaptedWeights(set, c.situation, false, false, false);
        EXPECT_TRUE(same(set, c.after))
            << "situation " << c.situation << " -> " << int(set.attacks) << "," << int(set.recoveries) << ","
            << int(set.grabs) << "," << int(set.blocks);
    }
}

TEST(MeleeProfile, AdaptedWeights) {
    // Profile 1: thresholds 7, 4, 1, 4; factors 2, 3, 3, 1.5. Profile 26: thresholds and factors 0.
    struct Case {
        const char* what;
        int32_t profile;
        MeleeCounters before;
        int32_t situation;
        bool quickBlocked, hardBlocked, grappleBlocked;
        Weights expected;
    };
    // The attack count is raised before it is compared. In the first row, 6 becomes 7, which
    // equals the threshold, so entry 4 stays at 10. In the second, 7 becomes 8, which is over the
    // threshold, so entry 4 doubles to 20. In the third, 9 is over as well, but a blocked quick
    // move keeps entry 4 at 10.
    const Case cases[] = {
        {"wind-up at threshold", 1, counters(6, 0, 0, 0), 4, false, false, false, {90, 0, 0, 0, 10, 0}},
        {"wind-up over threshold", 1, counters(7, 0, 0, 0), 4, false, false, false, {90, 0, 0, 0, 20, 0}},
        {"wind-up, quick blocked", 1, counters(8, 0, 0, 0), 4, true, false, false, {90, 0, 0, 0, 10, 0}},
        {"hard on the long block", 1, counters(8, 0, 0, 0), 5, false, false, false, {80, 40, 0, 0, 0, 0}},
        {"hard on the short block", 1, counters(9, 0, 0, 0), 6, false, false, false, {80, 80, 0, 0, 0, 0}},
        {"late recovery", 1, counters(0, 5, 0, 0), 7, false, false, false, {70, 0, 0, 0, 240, 0}},
        {"late recovery, hard blocked", 1, counters(0, 5, 0, 0), 7, false, true, false, {70, 0, 0, 0, 40, 0}},
        {"middle recovery", 1, counters(0, 5, 0, 0), 8, false, false, false, {70, 30, 0, 0, 105, 0}},
        {"early recovery", 1, counters(0, 4, 0, 0), 9, false, false, false, {70, 60, 0, 0, 60, 0}},
        {"blow over", 1, counters(0, 5, 0, 0), 10, false, false, false, {80, 60, 0, 0, 0, 0}},
        {"grab", 1, counters(0, 0, 1, 0), 11, false, false, false, {20, 120, 0, 0, 0, 0}},
        {"grab, grapple blocked", 1, counters(0, 0, 1, 0), 11, false, false, true, {20, 40, 0, 0, 0, 0}},
        {"his block", 1, counters(0, 0, 0, 4), 3, false, false, false, {60, 40, 15, 0, 0, 0}},
        {"facing after blocks", 1, counters(0, 0, 0, 5), 0, false, false, false, {60, 30, 15, 0, 0, 0}},
        {"facing, hard blocked", 1, counters(0, 0, 0, 5), 0, false, true, false, {60, 30, 0, 0, 0, 0}},
        {"balanced wind-up", 26, counters(0, 0, 0, 0), 4, false, false, false, {70, 0, 0, 0, 0, 0}},
        {"26 wind-up, quick cooling", 26, counters(0, 0, 0, 0), 4, true, false, false, {70, 0, 0, 0, 30, 0}},
        {"balanced block", 26, counters(0, 0, 0, 0), 3, false, false, false, {20, 10, 0, 0, 0, 0}},
        {"balanced grab", 26, counters(0, 0, 0, 0), 11, false, false, false, {20, 0, 0, 0, 5, 0}},
        {"26 recovery, grapple blocked",
         26,
         counters(0, 0, 0, 0),
         9,
         false,
         false,
         true,
         {20, 0, 0, 0, 0, 0}},
    };
    // Each row starts from its own copy of the counters, so no count carries into the next row.
    for (const Case& c : cases) {
        MeleeCounters set = c.before;
        const Weights w =
            meleeProfile(c.profile, false)
                .adaptedWeights(set, c.situation, c.quickBlocked, c.hardBlocked, c.grappleBlocked);
        EXPECT_EQ(w, c.expected) << c.what;
    }
}

TEST(MeleeProfile, AdaptiveDrawBoundaries) {
    // Profile 1 at a wind-up: (90, 0, 0, 0, 10 x adaptation, 0); the count is after this decision's
    // increment.
    struct Case {
        uint8_t attacksBefore;
        uint32_t draw;
        int32_t answer;
    };
    // At 6 the count becomes 7, giving weights 90 and 10 with a total of 100, so waiting turns to
    // blocking at draw 0.9. Since 1842/2047 ≈ 0.8999 and 1843/2047 ≈ 0.9004, the first waits and
    // the second blocks. At 7 the count becomes 8 and the block weight is 20. The cut then moves
    // to 90/110 ≈ 0.818, which lies between 1674/2047 and 1675/2047.
    const Case cases[] = {
        {6, 1842, Game::kAnswerWait},  {6, 1843, Game::kAnswerBlock}, {7, 1674, Game::kAnswerWait},
        {7, 1675, Game::kAnswerBlock}, {6, 0, Game::kAnswerWait},     {6, 2047, Game::kAnswerBlock},
    };
    const MeleeProfile& profile = meleeProfile(1, false);
    for (const Case& c : cases) {
        MeleeCounters byDraw = counters(c.attacksBefore, 0, 0, 0);
        EXPECT_EQ(profile.adaptiveResponseForDraw(byDraw, 4, false, false, false, float(c.draw) * kDraw),
                  c.answer)
            << int(c.attacksBefore) << " " << c.draw;
        MeleeCounters bySeed = counters(c.attacksBefore, 0, 0, 0);
        // These rows agree only if pickAdaptiveResponse draws from the low 11 bits of the
        // generator's next output, scaled as kDraw does.
        std::mt19937 random = generatorWithLowBits(c.draw);
        EXPECT_EQ(profile.pickAdaptiveResponse(bySeed, 4, false, false, false, random), c.answer)
            << int(c.attacksBefore) << " " << c.draw;
        // The picker also counts its own decision in the caller's set.
        EXPECT_EQ(bySeed.attacks, c.attacksBefore + 1);
    }
}

TEST(MeleeProfile, HuntersOfOneProfileShareTheirCounters) {
    // Habits are indexed by profile number. The world only points at them, so the test reads the
    // array itself to see what each decision wrote.
    std::array<MeleeCounters, Game::kMeleeProfileCount> habits{};
    Game::HunterWorld world;
    world.meleeHabits = &habits;
    const MeleeProfile& profile = meleeProfile(1, false);
    MeleeCounters fresh;
    // Seven wind-ups seen by two hunters of profile 1, then the eighth is over the threshold.
    for (int i = 0; i < 7; ++i)
        profile.adaptedWeights(Game::meleeCountersOf(world, 1, fresh), 4, false, false, false);
    EXPECT_EQ(habits[1].attacks, 7);
    // The eighth wind-up lifts the shared count to 8, over profile 1's threshold of 7, so the
    // block weight doubles to 20.
    EXPECT_EQ(profile.adaptedWeights(Game::meleeCountersOf(world, 1, fresh), 4, false, false, false)[4],
              20.0f);
    // A recovery decision clears the attack count for the whole profile.
    profile.adaptedWeights(Game::meleeCountersOf(world, 1, fresh), 8, false, false, false);
    EXPECT_EQ(habits[1].attacks, 0);
    EXPECT_EQ(habits[1].recoveries, 1);
    // Out-of-range numbers use the edge sets.
    Game::meleeCountersOf(world, 40, fresh).blocks = 9;
    Game::meleeCountersOf(world, -1, fresh).grabs = 4;
    EXPECT_EQ(habits[32].blocks, 9);
    EXPECT_EQ(habits[0].grabs, 4);

    // Without sets each decision starts from zero.
    Game::HunterWorld bare;
    // Even past the eighth call, the count never crosses the threshold, so the weight stays 10.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(profile.adaptedWeights(Game::meleeCountersOf(bare, 1, fresh), 4, false, false, false)[4],
                  10.0f);
}

TEST(MeleeProfile, Combos) {
    using Blows = std::vector<bool>;
    const MeleeProfile& gang12 = meleeProfile(12, false); // 30 on each of entries 8..12
    // With 30 on each of five entries, each fifth of the draw picks one. Up to 0.2 the result is a
    // single quick blow, then two quick blows, then false followed by true. From 0.6 come three
    // quick blows, and from 0.8 two quick blows followed by true.
    const std::pair<float, Blows> cases[] = {
        {0.0f, {false}},
        {0.19f, {false}},
        {0.21f, {false, false}},
        {0.5f, {false, true}},
        {0.7f, {false, false, false}},
        {0.81f, {false, false, true}},
        {1.0f, {false, false, true}},
    };
    for (const auto& [draw, blows] : cases)
        EXPECT_EQ(Game::comboForDraw(gang12, draw), blows) << draw;
    // No combo weight at all: one quick blow whatever the draw.
    for (float draw : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(Game::comboForDraw(meleeProfile(29, false), draw), Blows{false});
    // A draw of 0 picks entry 0, one quick blow, even for a profile without weight on 8.
    EXPECT_EQ(Game::comboForDraw(meleeProfile(25, false), 0.0f), Blows{false});
    // A generator whose low 11 bits are 0 must pick through pickCombo just as draw 0 does.
    std::mt19937 random = generatorWithLowBits(0);
    EXPECT_EQ(Game::pickCombo(meleeProfile(25, false), random), Blows{false});
    // "quick only" throws three quick blows for every draw above 0.
    for (float draw : {kDraw, 0.5f, 1.0f})
        EXPECT_EQ(Game::comboForDraw(meleeProfile(30, false), draw), (Blows{false, false, false}));
}

TEST(MeleeProfile, ResponsesWithoutAdaptation) {
    std::mt19937 random(11);
    int blocks = 0;
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        // The fixed seed makes the count repeatable. The 0.03 band around 0.3 allows for sampling
        // spread over 4000 draws.
        const int32_t answer = meleeProfile(26, false).pickResponse(4, random);
        ASSERT_TRUE(answer == Game::kAnswerWait || answer == Game::kAnswerBlock) << answer;
        blocks += answer == Game::kAnswerBlock;
    }
    EXPECT_NEAR(double(blocks) / kDraws, 0.3, 0.03);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(meleeProfile(30, false).pickResponse(1, random), Game::kAnswerQuick);
    // The uniform choice takes the first entry whose sum is strictly above the draw.
    const float weights[] = {0, 10, 0, 10};
    // The weights sum to 20. With Above, draw 0 scales to 0, and the first running sum strictly
    // over 0 is 10 at index 1. Draw 0.5 scales to 10, and the first sum over 10 is 20 at index 3.
    // With AtLeast, a sum of 0 already satisfies draw 0, so a zero-weight entry at index 0 can
    // win, and draw 0.5 stops at index 1.
    EXPECT_EQ(Game::weightedChoiceAbove(weights, 4, 0.0f), 1);
    EXPECT_EQ(Game::weightedChoiceAbove(weights, 4, 0.5f), 3);
    EXPECT_EQ(Game::weightedChoiceAtLeast(weights, 4, 0.0f), 0);
    EXPECT_EQ(Game::weightedChoiceAtLeast(weights, 4, 0.5f), 1);
}

} // namespace
