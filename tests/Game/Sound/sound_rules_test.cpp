/*
 * Tests the fixed sound tables and rules: per-sample default volume and range, the layered samples
 * a weapon hit plays, the dry-fire and shell samples, and the bucketing and choice of impact
 * sounds. ImpactSounds records events per door into buckets that keep at most four events ordered
 * by class. collect empties the buckets one by one, choose picks a sample, volume and range from
 * the event code, material and strength, and special handles the sliding-door codes. Every case
 * compares a rule's output to an exact expected value.
 */
#include "Game/Sound/sound_rules.h"

#include <gtest/gtest.h>

namespace {

using Game::ImpactSounds;
using Game::WeaponSounds;
using Layer = WeaponSounds::Layer;

TEST(SfxDefaults, TableEdgesAndRunBoundaries) {
    struct Case {
        uint32_t sample;
        int32_t volume;
        float range;
    };
    // Neighbours such as 37/38, 117/118 and 303/304 fall in different runs. Samples 0, 251, 252,
    // 314, 14098 and 0xFFFFFFFF all give 127 and 40. 304, the heartbeat sample, has 100 and 4, and
    // 14054 and 14062 match the stream defaults.
    const Case cases[] = {
        {0, 127, 40},     {1, 100, 60},           {37, 100, 60},    {38, 30, 30},    {117, 25, 20},
        {118, 90, 10},    {136, 60, 40},          {251, 127, 40},   {252, 127, 40},  {303, 30, 10},
        {304, 100, 4},    {314, 127, 40},         {315, 80, 40},    {14053, 80, 40}, {14054, 90, 30},
        {14062, 63, 12},  {14073, 127, 30},       {14075, 100, 60}, {14096, 80, 40}, {14097, 80, 40},
        {14098, 127, 40}, {0xFFFFFFFFu, 127, 40},
    };
    for (const Case& c : cases) {
        const Game::SampleDefaults d = Game::sfxDefaults(c.sample);
        EXPECT_EQ(d.volume, c.volume) << c.sample;
        EXPECT_EQ(d.range, c.range) << c.sample;
    }
}

TEST(WeaponSounds, LayersByKindVariantAndDistance) {
    struct Case {
        uint32_t kind;
        int32_t variant;
        bool near;
        std::vector<Layer> layers;
    };
    // Kind 43 shows the distance rule. Far with variant 0 plays the single layer 195 with −1 in
    // its third field; near plays the pair 195 and 196 with 270 and 90 there. Some kind and
    // variant pairs play nothing and expect an empty list.
    const std::vector<Case> cases = {
        {43, 1, false, {{203, 1.1f, 270, -1}, {204, 1.1f, 90, 1}, {197, 1.0f, 270, 0}, {198, 1.0f, 90, 0}}},
        {43, 0, false, {{195, 1.0f, -1, 0}}},
        {43, 0, true, {{195, 1.0f, 270, 0}, {196, 1.0f, 90, 0}}},
        {39, 1, true, {}},
        {88, 1, false, {{138, 1.0f, -1, 0}}},
        {16, 0, true, {{137, 0.9f, -1, 0}}},
        {101, 3, false, {{138, 1.0f, -1, 0}}},
        {96, 0, false, {{139, 0.9f, -1, 0}}},
        {39, 0, false, {{187, 1.15f, 270, -1}, {188, 1.15f, 90, 1}, {185, 1.15f, -1, 0}}},
        {44, 0, true, {{203, 0.8f, 270, -1}, {204, 0.8f, 90, 1}, {189, 1.0f, 270, 0}, {190, 1.0f, 90, 0}}},
        {47, 2, false, {{199, 1.0f, -1, 0}}},
        {89, 0, false, {{183, 1.0f, -1, 0}}},
        {89, 1, false, {}},
        {42, 0, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeaponSounds::forHit(c.kind, c.variant, c.near), c.layers) << c.kind << "/" << c.variant;
}

TEST(WeaponSounds, DryFireAndShellSamples) {
    // −1 means the kind has no such sample; kind 16 has neither.
    const std::pair<uint32_t, std::pair<int32_t, int32_t>> cases[] = {
        {39, {206, 143}}, {89, {206, 182}}, {40, {207, 143}}, {43, {212, 143}},
        {45, {209, 142}}, {46, {208, 143}}, {47, {213, 143}}, {48, {211, 143}},
        {49, {210, 142}}, {42, {-1, 143}},  {16, {-1, -1}},
    };
    for (const auto& [kind, samples] : cases) {
        EXPECT_EQ(WeaponSounds::eventSample(kind), samples.first) << kind;
        EXPECT_EQ(WeaponSounds::extraSample(kind), samples.second) << kind;
    }
}

// Keeps only the codes, so the bucket cases compare membership and order alone.
std::vector<uint16_t> codesOf(const std::vector<ImpactSounds::Event>& events) {
    std::vector<uint16_t> codes;
    for (const auto& e : events)
        codes.push_back(e.code);
    return codes;
}

TEST(ImpactSounds, BucketsKeepFourByClass) {
    struct Case {
        const char* name;
        std::vector<uint16_t> recorded; // all for door 0
        std::vector<uint16_t> kept;
    };
    const Case cases[] = {
        // Class 1: the first four stay; a class-0 event goes first and pushes the fourth out.
        {"five of one class", {11, 12, 13, 36, 37}, {11, 12, 13, 36}},
        {"lower class first", {11, 12, 13, 36, 5}, {5, 11, 12, 13}},
        // Code 35 is class 100: kept while there is room, pushed out by any lower class.
        {"class 100 while room", {35, 28}, {28, 35}},
        {"class 100 pushed out", {35, 11, 12, 13, 27}, {11, 12, 13, 27}},
        {"codes above 96 ignored", {97, 200, 28}, {28}},
        {"within a class in arrival order", {32, 28, 27}, {32, 28, 27}},
    };
    for (const Case& c : cases) {
        ImpactSounds sounds;
        for (uint16_t code : c.recorded)
            sounds.record(0, code, 1.0f);
        // A second collect returns nothing, so collect empties the buckets.
        EXPECT_EQ(codesOf(sounds.collect()), c.kept) << c.name;
        EXPECT_TRUE(sounds.collect().empty()) << c.name;
    }
}

TEST(ImpactSounds, CollectsBucketByBucketInFirstArrivalOrder) {
    ImpactSounds sounds;
    sounds.record(7, 27, 10.0f);
    sounds.record(2, 33, 0.0f);
    sounds.record(7, 32, 500.0f);
    // Door 7's events stay together ahead of door 2's, because door 7 arrived first, even though
    // its second event came after door 2's.
    const std::vector<ImpactSounds::Event> expected = {{7, 27, 10.0f}, {7, 32, 500.0f}, {2, 33, 0.0f}};
    EXPECT_EQ(sounds.collect(), expected);
}

TEST(ImpactSounds, ChoiceByEventMaterialAndStrength) {
    // The expected volume is factor times the sample's default volume, divided by 127.
    auto volumeOf = [](int32_t sample, float factor) {
        return factor * static_cast<float>(Game::sfxDefaults(static_cast<uint32_t>(sample)).volume) / 127.0f;
    };
    struct Case {
        uint16_t code;
        int32_t material;
        float strength;
        uint32_t random;
        int32_t sample;
        float factor; // of the sample's default volume
    };
    // The random value picks within a group: 5 % 3 = 2 gives sample 28 for code 32 on material 8.
    // Strength sets the level, so code 28 on material 3 plays sample 53 at half volume at strength
    // 150 and sample 54 at full volume at 301.
    const Case cases[] = {
        {32, 8, 1000.0f, 5, 26 + 5 % 3, 1.0f}, // group 3, loud
        {28, 3, 150.0f, 0, 53, 0.5f},          // group 1, quiet
        {28, 3, 301.0f, 0, 54, 1.0f},
        {28, 0, 300.0f, 0, 240, 1.0f}, // outside 3..62, 300 is not loud
        {28, 63, 301.0f, 0, 243, 1.0f},
        {32, 2, 30.0f, 0, 246, 0.1f},
        {27, -1, 60.0f, 0, 237, 0.2f},
        {28, 41, 100.0f, 7, 36 + 7 % 2, 1.0f / 3.0f},
        {32, 40, 600.0f, 3, 53 + 3 % 2, 1.0f},
        {32, 21, 600.0f, 3, 32, 1.0f},
        {28, 62, 600.0f, 3, 40, 1.0f},
        {27, 44, 300.0f, 0, 238, 1.0f},
        {27, 10, 300.0f, 0, 237, 1.0f},
    };
    for (const Case& c : cases) {
        const ImpactSounds::Choice choice = ImpactSounds::choose(c.code, c.material, c.strength, c.random);
        EXPECT_EQ(choice.sample, c.sample) << c.code << "/" << c.material;
        EXPECT_FLOAT_EQ(choice.volume, volumeOf(c.sample, c.factor)) << c.code << "/" << c.material;
        EXPECT_EQ(choice.range, Game::sfxDefaults(static_cast<uint32_t>(c.sample)).range);
    }
    // A choice with no sample carries −1, volume 1 and range 40.
    const ImpactSounds::Choice none{-1, 1.0f, 40.0f};
    EXPECT_EQ(ImpactSounds::choose(27, 8, 500.0f, 0), none);  // group 3 has no push sample
    EXPECT_EQ(ImpactSounds::choose(27, 62, 500.0f, 0), none); // nor group 4
    EXPECT_EQ(ImpactSounds::choose(33, 8, 500.0f, 0), none);
    EXPECT_EQ(ImpactSounds::choose(34, 0, 500.0f, 0), none);
}

TEST(ImpactSounds, SlidingDoorSamples) {
    // Codes 33 and 34 get samples 251 and 252 at volume 1 and range 40, which matches their
    // defaults of 127 and 40. Code 28 gets no sample.
    EXPECT_EQ(ImpactSounds::special(33), (ImpactSounds::Choice{251, 1.0f, 40.0f}));
    EXPECT_EQ(ImpactSounds::special(34), (ImpactSounds::Choice{252, 1.0f, 40.0f}));
    EXPECT_EQ(ImpactSounds::special(28), (ImpactSounds::Choice{-1, 1.0f, 40.0f}));
}

} // namespace
