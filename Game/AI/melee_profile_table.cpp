/*
 * Builds the read-only table of melee profiles and looks profiles up by number or by body model. A
 * private Table holds the normal profiles, indexed by number, next to hard variants of profiles 1
 * to 12. Its constructor builds each entry with makeProfile from constant weight rows, and small
 * helpers build the sparse rows of the counter and single-purpose profiles. table() builds that
 * Table once, on its first call. meleeProfile and hunterModelNumber then read from it or from the
 * model list, and fall back to profile 26 for numbers out of range or unknown models.
 */
#include "Assets/record_text.h"
#include "Game/AI/melee_profile.h"

#include <array>

namespace Game {

namespace {

using Rows = std::array<MeleeProfile::Weights, kMeleeSituationCount>;

// Packs one profile. The five combo weights land in combos[8..12], and the other ten combo entries
// keep the zero the member initializer gives them. For example, {50, 35, 5, 10, 0} puts 50 at
// index 8, 35 at 9 and 0 at 12. The four timing values fill the quick cooldown, hard cooldown,
// block duration and grapple cooldown, in that order.
MeleeProfile makeProfile(std::string name, const Rows& rows, std::array<float, 5> combos, float quick,
                         float hard, float block, float grapple, std::array<uint8_t, 4> thresholds,
                         std::array<float, 4> factors) {
    MeleeProfile profile;
    profile.name = std::move(name);
    profile.responses = rows;
    for (size_t i = 0; i < combos.size(); ++i)
        profile.combos[8 + i] = combos[i];
    profile.quickCooldown = quick;
    profile.hardCooldown = hard;
    profile.blockDuration = block;
    profile.grappleCooldown = grapple;
    profile.thresholds = thresholds;
    profile.factors = factors;
    return profile;
}

// Response rows by situation: 0 facing him out of reach, 1 not facing or just out of reach, 2 facing
// him close by, 3 he blocks, 4 he winds up, 5/6 his hard blow on our block, 7-9 he recovers, 10 his
// blow is over, 11 he grabs. Columns: wait, quick, hard, grapple, block, taunt.

const Rows kDefaultRows{{{30, 10, 5, 0, 0, 0},
                         {30, 40, 5, 0, 0, 0},
                         {30, 30, 5, 0, 0, 0},
                         {20, 10, 10, 2, 0, 0},
                         {70, 0, 0, 0, 30, 0},
                         {50, 10, 10, 0, 0, 0},
                         {55, 10, 5, 0, 0, 0},
                         {20, 0, 0, 0, 20, 0},
                         {20, 10, 0, 0, 40, 0},
                         {20, 5, 0, 0, 50, 0},
                         {40, 10, 0, 0, 0, 0},
                         {20, 20, 0, 0, 5, 0}}};

// Rows of profiles 1 to 3. Every row but the grab row gives waiting 60 to 90 of the weight.
const Rows kGang1Rows{{{60, 30, 10, 0, 0, 0},
                       {60, 30, 0, 0, 0, 0},
                       {60, 30, 0, 0, 0, 0},
                       {60, 40, 10, 0, 0, 0},
                       {90, 0, 0, 0, 10, 0},
                       {80, 20, 0, 0, 0, 0},
                       {80, 20, 0, 0, 0, 0},
                       {70, 0, 0, 0, 40, 0},
                       {70, 5, 0, 0, 35, 0},
                       {70, 20, 0, 0, 20, 0},
                       {80, 20, 0, 0, 0, 0},
                       {20, 40, 0, 0, 0, 0}}};

// Rows of profile 0 ("training"). Situation 3 holds the profile's only taunt weight.
const Rows kTrainingRows{{{80, 10, 0, 0, 0, 0},   // INVENTED
                          {70, 30, 0, 0, 0, 0},   // INVENTED
                          {70, 30, 0, 0, 0, 0},   // INVENTED
                          {80, 10, 0, 0, 0, 10},  // INVENTED
                          {70, 0, 0, 0, 30, 0},   // INVENTED
                          {80, 0, 0, 0, 20, 0},   // INVENTED
                          {80, 0, 0, 0, 20, 0},   // INVENTED
                          {70, 0, 0, 0, 30, 0},   // INVENTED
                          {70, 10, 0, 0, 20, 0},  // INVENTED
                          {70, 10, 0, 0, 20, 0},  // INVENTED
                          {80, 20, 0, 0, 0, 0},   // INVENTED
                          {60, 40, 0, 0, 0, 0}}}; // INVENTED

// Rows of profiles 4 to 6. Unlike profiles 1 to 3, most of their rows give weight to grappling.
const Rows kGang4Rows{{{60, 20, 10, 10, 0, 0},  // INVENTED
                       {60, 30, 0, 10, 0, 0},   // INVENTED
                       {50, 30, 0, 20, 0, 0},   // INVENTED
                       {50, 30, 10, 10, 0, 0},  // INVENTED
                       {80, 0, 0, 0, 20, 0},    // INVENTED
                       {70, 20, 0, 10, 0, 0},   // INVENTED
                       {70, 30, 0, 0, 0, 0},    // INVENTED
                       {60, 0, 0, 10, 30, 0},   // INVENTED
                       {60, 10, 0, 10, 20, 0},  // INVENTED
                       {60, 20, 0, 20, 0, 0},   // INVENTED
                       {60, 20, 0, 20, 0, 0},   // INVENTED
                       {30, 40, 0, 10, 0, 0}}}; // INVENTED

// Rows of profiles 7 to 9, which share one profile.
const Rows kGang7Rows{{{40, 30, 20, 0, 0, 10}, // INVENTED
                       {40, 40, 10, 0, 0, 0},  // INVENTED
                       {30, 50, 20, 0, 0, 0},  // INVENTED
                       {40, 30, 30, 0, 0, 0},  // INVENTED
                       {60, 10, 0, 0, 30, 0},  // INVENTED
                       {50, 30, 10, 0, 0, 0},  // INVENTED
                       {50, 40, 0, 0, 0, 0},   // INVENTED
                       {50, 10, 0, 0, 40, 0},  // INVENTED
                       {50, 20, 0, 0, 30, 0},  // INVENTED
                       {40, 40, 0, 10, 10, 0}, // INVENTED
                       {50, 40, 0, 0, 0, 10},  // INVENTED
                       {20, 50, 0, 0, 0, 0}}}; // INVENTED

// Rows of profile 10.
const Rows kGang10Rows{{{50, 30, 10, 0, 0, 10}, // INVENTED
                        {50, 40, 10, 0, 0, 0},  // INVENTED
                        {40, 40, 20, 0, 0, 0},  // INVENTED
                        {50, 20, 20, 5, 0, 5},  // INVENTED
                        {50, 0, 0, 0, 50, 0},   // INVENTED
                        {50, 20, 10, 0, 20, 0}, // INVENTED
                        {50, 20, 0, 0, 30, 0},  // INVENTED
                        {40, 0, 0, 0, 60, 0},   // INVENTED
                        {40, 20, 0, 0, 40, 0},  // INVENTED
                        {40, 30, 0, 10, 20, 0}, // INVENTED
                        {50, 40, 0, 0, 0, 10},  // INVENTED
                        {20, 50, 0, 0, 0, 0}}}; // INVENTED

// Rows of profile 11.
const Rows kGang11Rows{{{50, 20, 30, 0, 0, 0},  // INVENTED
                        {50, 20, 30, 0, 0, 0},  // INVENTED
                        {40, 20, 40, 0, 0, 0},  // INVENTED
                        {40, 10, 40, 10, 0, 0}, // INVENTED
                        {70, 0, 0, 0, 30, 0},   // INVENTED
                        {60, 20, 20, 0, 0, 0},  // INVENTED
                        {60, 40, 0, 0, 0, 0},   // INVENTED
                        {60, 0, 0, 0, 40, 0},   // INVENTED
                        {60, 20, 0, 0, 20, 0},  // INVENTED
                        {50, 30, 20, 0, 0, 0},  // INVENTED
                        {60, 20, 20, 0, 0, 0},  // INVENTED
                        {20, 40, 0, 0, 0, 0}}}; // INVENTED

// Rows of profile 12.
const Rows kGang12Rows{{{50, 20, 20, 10, 0, 0},  // INVENTED
                        {50, 30, 20, 0, 0, 0},   // INVENTED
                        {40, 30, 30, 0, 0, 0},   // INVENTED
                        {40, 10, 30, 20, 0, 0},  // INVENTED
                        {80, 0, 0, 0, 20, 0},    // INVENTED
                        {60, 20, 20, 0, 0, 0},   // INVENTED
                        {70, 30, 0, 0, 0, 0},    // INVENTED
                        {70, 0, 0, 0, 30, 0},    // INVENTED
                        {60, 20, 0, 0, 20, 0},   // INVENTED
                        {50, 30, 0, 20, 0, 0},   // INVENTED
                        {60, 20, 0, 20, 0, 0},   // INVENTED
                        {20, 40, 0, 20, 0, 0}}}; // INVENTED

// Rows of profiles 13 and 14.
const Rows kOffensiveRows{{{30, 40, 20, 0, 0, 10}, // INVENTED
                           {30, 50, 20, 0, 0, 0},  // INVENTED
                           {20, 50, 30, 0, 0, 0},  // INVENTED
                           {30, 30, 30, 10, 0, 0}, // INVENTED
                           {50, 20, 0, 0, 30, 0},  // INVENTED
                           {40, 40, 20, 0, 0, 0},  // INVENTED
                           {40, 60, 0, 0, 0, 0},   // INVENTED
                           {40, 20, 0, 0, 40, 0},  // INVENTED
                           {30, 40, 0, 0, 30, 0},  // INVENTED
                           {30, 50, 0, 10, 10, 0}, // INVENTED
                           {30, 60, 10, 0, 0, 0},  // INVENTED
                           {10, 60, 0, 0, 0, 0}}}; // INVENTED

// Rows of profile 15.
const Rows kVeryOffensiveRows{{{20, 50, 30, 0, 0, 0},  // INVENTED
                               {20, 50, 30, 0, 0, 0},  // INVENTED
                               {10, 50, 40, 0, 0, 0},  // INVENTED
                               {20, 30, 40, 10, 0, 0}, // INVENTED
                               {40, 30, 0, 0, 30, 0},  // INVENTED
                               {30, 50, 20, 0, 0, 0},  // INVENTED
                               {30, 70, 0, 0, 0, 0},   // INVENTED
                               {30, 30, 0, 0, 40, 0},  // INVENTED
                               {20, 50, 0, 0, 30, 0},  // INVENTED
                               {20, 60, 10, 10, 0, 0}, // INVENTED
                               {20, 60, 20, 0, 0, 0},  // INVENTED
                               {10, 70, 0, 0, 0, 0}}}; // INVENTED

// Rows of profiles 16, 17, 23 and 24, which all get copies of the one "defensive" profile.
const Rows kDefensiveRows{{{70, 20, 0, 0, 0, 10},  // INVENTED
                           {70, 30, 0, 0, 0, 0},   // INVENTED
                           {70, 30, 0, 0, 0, 0},   // INVENTED
                           {70, 10, 10, 0, 0, 10}, // INVENTED
                           {50, 0, 0, 0, 50, 0},   // INVENTED
                           {60, 10, 0, 0, 30, 0},  // INVENTED
                           {60, 10, 0, 0, 30, 0},  // INVENTED
                           {40, 0, 0, 0, 60, 0},   // INVENTED
                           {40, 10, 0, 0, 50, 0},  // INVENTED
                           {40, 20, 0, 0, 40, 0},  // INVENTED
                           {60, 30, 0, 0, 10, 0},  // INVENTED
                           {30, 40, 0, 0, 0, 0}}}; // INVENTED

// Rows of profile 18.
const Rows kVeryDefensiveRows{{{80, 10, 0, 0, 0, 10},  // INVENTED
                               {80, 20, 0, 0, 0, 0},   // INVENTED
                               {80, 20, 0, 0, 0, 0},   // INVENTED
                               {80, 10, 0, 0, 0, 10},  // INVENTED
                               {30, 0, 0, 0, 70, 0},   // INVENTED
                               {50, 0, 0, 0, 50, 0},   // INVENTED
                               {50, 0, 0, 0, 50, 0},   // INVENTED
                               {30, 0, 0, 0, 70, 0},   // INVENTED
                               {30, 10, 0, 0, 60, 0},  // INVENTED
                               {30, 10, 0, 0, 60, 0},  // INVENTED
                               {60, 20, 0, 0, 20, 0},  // INVENTED
                               {40, 30, 0, 0, 0, 0}}}; // INVENTED

// Rows of profile 22 ("grappler"). Grappling has weight in every row but row 4.
const Rows kGrapplerRows{{{40, 20, 10, 30, 0, 0},  // INVENTED
                          {40, 30, 0, 30, 0, 0},   // INVENTED
                          {30, 20, 10, 40, 0, 0},  // INVENTED
                          {30, 10, 10, 50, 0, 0},  // INVENTED
                          {60, 0, 0, 0, 40, 0},    // INVENTED
                          {50, 20, 0, 30, 0, 0},   // INVENTED
                          {50, 20, 0, 30, 0, 0},   // INVENTED
                          {50, 0, 0, 20, 30, 0},   // INVENTED
                          {40, 10, 0, 30, 20, 0},  // INVENTED
                          {30, 20, 0, 50, 0, 0},   // INVENTED
                          {30, 20, 0, 50, 0, 0},   // INVENTED
                          {20, 30, 0, 30, 0, 0}}}; // INVENTED

// Rows of profile 25 ("hardest"). Waiting never weighs more than 20 here.
const Rows kHardestRows{{{10, 40, 40, 10, 0, 0},  // INVENTED
                         {10, 50, 40, 0, 0, 0},   // INVENTED
                         {10, 40, 50, 0, 0, 0},   // INVENTED
                         {10, 20, 50, 20, 0, 0},  // INVENTED
                         {20, 20, 0, 0, 60, 0},   // INVENTED
                         {20, 40, 40, 0, 0, 0},   // INVENTED
                         {20, 80, 0, 0, 0, 0},    // INVENTED
                         {10, 30, 0, 0, 60, 0},   // INVENTED
                         {10, 60, 0, 0, 30, 0},   // INVENTED
                         {10, 60, 10, 20, 0, 0},  // INVENTED
                         {10, 60, 20, 10, 0, 0},  // INVENTED
                         {10, 80, 0, 10, 0, 0}}}; // INVENTED

// Hard variants wait about half as much as their normal profiles.
const Rows kHardGang1Rows{{{30, 30, 10, 0, 0, 0},  // INVENTED
                           {30, 30, 0, 0, 0, 0},   // INVENTED
                           {30, 30, 0, 0, 0, 0},   // INVENTED
                           {30, 40, 10, 0, 0, 0},  // INVENTED
                           {45, 0, 0, 0, 10, 0},   // INVENTED
                           {40, 20, 0, 0, 0, 0},   // INVENTED
                           {40, 20, 0, 0, 0, 0},   // INVENTED
                           {35, 0, 0, 0, 40, 0},   // INVENTED
                           {35, 5, 0, 0, 35, 0},   // INVENTED
                           {35, 20, 0, 0, 20, 0},  // INVENTED
                           {40, 20, 0, 0, 0, 0},   // INVENTED
                           {10, 40, 0, 0, 0, 0}}}; // INVENTED

// Rows of the hard variants of profiles 4 to 6, stored at hard[3..5].
const Rows kHardGang4Rows{{{30, 20, 10, 10, 0, 0},  // INVENTED
                           {30, 30, 0, 10, 0, 0},   // INVENTED
                           {25, 30, 0, 20, 0, 0},   // INVENTED
                           {25, 30, 10, 10, 0, 0},  // INVENTED
                           {40, 0, 0, 0, 20, 0},    // INVENTED
                           {35, 20, 0, 10, 0, 0},   // INVENTED
                           {35, 30, 0, 0, 0, 0},    // INVENTED
                           {30, 0, 0, 10, 30, 0},   // INVENTED
                           {30, 10, 0, 10, 20, 0},  // INVENTED
                           {30, 20, 0, 20, 0, 0},   // INVENTED
                           {30, 20, 0, 20, 0, 0},   // INVENTED
                           {15, 40, 0, 10, 0, 0}}}; // INVENTED

// Rows of the hard variants of profiles 7 to 9, stored at hard[6..8].
const Rows kHardGang7Rows{{{20, 30, 20, 0, 0, 10}, // INVENTED
                           {20, 40, 10, 0, 0, 0},  // INVENTED
                           {15, 50, 20, 0, 0, 0},  // INVENTED
                           {20, 30, 30, 0, 0, 0},  // INVENTED
                           {30, 10, 0, 0, 30, 0},  // INVENTED
                           {25, 30, 10, 0, 0, 0},  // INVENTED
                           {25, 40, 0, 0, 0, 0},   // INVENTED
                           {25, 10, 0, 0, 40, 0},  // INVENTED
                           {25, 20, 0, 0, 30, 0},  // INVENTED
                           {20, 40, 0, 10, 10, 0}, // INVENTED
                           {25, 40, 0, 0, 0, 10},  // INVENTED
                           {10, 50, 0, 0, 0, 0}}}; // INVENTED

// Rows of the hard variant of profile 10, stored at hard[9].
const Rows kHardGang10Rows{{{25, 30, 10, 0, 0, 10}, // INVENTED
                            {25, 40, 10, 0, 0, 0},  // INVENTED
                            {20, 40, 20, 0, 0, 0},  // INVENTED
                            {25, 20, 20, 5, 0, 5},  // INVENTED
                            {25, 0, 0, 0, 50, 0},   // INVENTED
                            {25, 20, 10, 0, 20, 0}, // INVENTED
                            {25, 20, 0, 0, 30, 0},  // INVENTED
                            {20, 0, 0, 0, 60, 0},   // INVENTED
                            {20, 20, 0, 0, 40, 0},  // INVENTED
                            {20, 30, 0, 10, 20, 0}, // INVENTED
                            {25, 40, 0, 0, 0, 10},  // INVENTED
                            {10, 50, 0, 0, 0, 0}}}; // INVENTED

// Rows of the hard variant of profile 11, stored at hard[10].
const Rows kHardGang11Rows{{{25, 20, 30, 0, 0, 0},  // INVENTED
                            {25, 20, 30, 0, 0, 0},  // INVENTED
                            {20, 20, 40, 0, 0, 0},  // INVENTED
                            {20, 10, 40, 10, 0, 0}, // INVENTED
                            {35, 0, 0, 0, 30, 0},   // INVENTED
                            {30, 20, 20, 0, 0, 0},  // INVENTED
                            {30, 40, 0, 0, 0, 0},   // INVENTED
                            {30, 0, 0, 0, 40, 0},   // INVENTED
                            {30, 20, 0, 0, 20, 0},  // INVENTED
                            {25, 30, 20, 0, 0, 0},  // INVENTED
                            {30, 20, 20, 0, 0, 0},  // INVENTED
                            {10, 40, 0, 0, 0, 0}}}; // INVENTED

// Rows of the hard variant of profile 12, stored at hard[11].
const Rows kHardGang12Rows{{{25, 20, 20, 10, 0, 0},  // INVENTED
                            {25, 30, 20, 0, 0, 0},   // INVENTED
                            {20, 30, 30, 0, 0, 0},   // INVENTED
                            {20, 10, 30, 20, 0, 0},  // INVENTED
                            {40, 0, 0, 0, 20, 0},    // INVENTED
                            {30, 20, 20, 0, 0, 0},   // INVENTED
                            {35, 30, 0, 0, 0, 0},    // INVENTED
                            {35, 0, 0, 0, 30, 0},    // INVENTED
                            {30, 20, 0, 0, 20, 0},   // INVENTED
                            {25, 30, 0, 20, 0, 0},   // INVENTED
                            {30, 20, 0, 20, 0, 0},   // INVENTED
                            {10, 40, 0, 20, 0, 0}}}; // INVENTED

// Rows of the single-purpose profiles: one answer weighed in the listed situations.
Rows rowsWith(std::initializer_list<std::pair<int, MeleeProfile::Weights>> entries) {
    // All twelve rows start at zero, so any situation not listed has no weight at all. Each entry
    // overwrites its situation's row, and a later duplicate wins. The situation must lie in 0..11,
    // because std::array's operator[] does not check the index.
    Rows rows{};
    for (const auto& [situation, weights] : entries)
        rows[size_t(situation)] = weights;
    return rows;
}

// Answers only what the player does.
Rows counterOnlyRows() {
    // Rows 0 to 2 stay zero, so a hunter with these rows has no weighed answer while the player
    // only stands or moves. The other rows answer a block with a hard blow, a wind-up or the first
    // recovery rows with a block, and a grab with a quick blow.
    return rowsWith({{3, {0, 0, 10, 0, 0, 0}},
                     {4, {0, 0, 0, 0, 10, 0}},
                     {5, {0, 10, 0, 0, 0, 0}},
                     {6, {0, 10, 0, 0, 0, 0}},
                     {7, {0, 0, 0, 0, 10, 0}},
                     {8, {0, 10, 0, 0, 5, 0}},
                     {9, {0, 10, 0, 10, 0, 0}},
                     {10, {0, 10, 0, 5, 0, 0}},
                     {11, {0, 10, 0, 0, 0, 0}}});
}

// The counter profiles answer his moves as "counter only" and take the lead with the first three rows.
Rows counterRows(const MeleeProfile::Weights& far, const MeleeProfile::Weights& near,
                 const MeleeProfile::Weights& close) {
    // Copies the reactive rows 3 to 11 unchanged, then overrides only the three positional rows.
    // The counter profiles therefore react to the player's moves exactly alike and differ only in
    // how they lead and in their timings.
    Rows rows = counterOnlyRows();
    rows[0] = far;
    rows[1] = near;
    rows[2] = close;
    return rows;
}

// Holds every profile by value. normal is indexed by profile number, and hard[i - 1] holds the
// hard variant of profile i for i in 1..12. Only table() creates a Table, so the constructor runs
// once.
struct Table {
    std::array<MeleeProfile, kMeleeProfileCount> normal;
    std::array<MeleeProfile, 12> hard; // profiles 1..12

    // Fills normal[0..32] and all twelve hard entries. Several numbers get equal copies of one
    // profile, and each copy is a separate object. To change a shared profile, edit its single
    // makeProfile call.
    Table() {
        // Shared arguments for the profiles that set no adaptation thresholds and no factors.
        const std::array<uint8_t, 4> none{0, 0, 0, 0};
        const std::array<float, 4> zero{0, 0, 0, 0};
        auto& n = normal;
        // Training uses thresholds of 10 for every counter, with zero factors. Its 700 grapple
        // cooldown is the same as that of profiles 1 to 3 in both variants.
        n[0] =
            makeProfile("training", kTrainingRows, {30, 20, 0, 0, 0}, 3, 30, 2, 700, {10, 10, 10, 10}, zero);
        // Profiles 1, 2 and 3 each get an equal copy named "gang 1-3".
        for (int i = 1; i <= 3; ++i)
            n[size_t(i)] = makeProfile("gang 1-3", kGang1Rows, {50, 35, 5, 10, 0}, 2.4f, 8.5f, 2, 700,
                                       {7, 4, 1, 4}, {2, 3, 3, 1.5f});
        // Profiles 4 to 6 have the only grapple cooldown of 10 and the longest block duration of
        // 3.5, in both variants.
        for (int i = 4; i <= 6; ++i)
            n[size_t(i)] = makeProfile("gang 4-6", kGang4Rows, {50, 40, 0, 10, 0}, 2.2f, 4.5f, 3.5f, 10,
                                       {3, 3, 1, 4}, {2, 5, 3, 1.5f});
        for (int i = 7; i <= 9; ++i)
            n[size_t(i)] = makeProfile("gang 7-9", kGang7Rows, {10, 25, 30, 20, 15}, 1.5f, 2.5f, 2, 9,
                                       {3, 2, 1, 3}, {2, 3, 3, 1.5f});
        // Profile 10 has its own rows but the same combo weights as profiles 7 to 9. It differs
        // from them mainly in a 3.5 hard cooldown, a block duration of 4 and a grab factor of 2.
        n[10] = makeProfile("gang 10", kGang10Rows, {10, 25, 30, 20, 15}, 1.5f, 3.5f, 4, 7, {3, 2, 1, 3},
                            {2, 3, 2, 1.5f});
        // The combo weights {50, 0, 50, 0, 0} give weight only to combos[8] and combos[10].
        n[11] = makeProfile("gang 11", kGang11Rows, {50, 0, 50, 0, 0}, 2.5f, 3.1f, 2, 9, {3, 2, 1, 3},
                            {2, 3, 3, 1.5f});
        n[12] = makeProfile("gang 12", kGang12Rows, {30, 30, 30, 30, 30}, 2.5f, 1.7f, 2, 9, {3, 2, 1, 3},
                            {2, 3, 3, 1.5f});
        // The chained assignment copies the one built profile into both slots, 14 first and then
        // 13.
        n[13] = n[14] =
            makeProfile("offensive", kOffensiveRows, {20, 20, 10, 0, 5}, 0.7f, 2.5f, 2, 9, none, zero);
        n[15] = makeProfile("offensive (very)", kVeryOffensiveRows, {20, 20, 20, 10, 10}, 0.7f, 2.5f, 2, 9,
                            none, zero);
        // One profile is built and copied into four slots.
        n[16] = n[17] = n[23] = n[24] =
            makeProfile("defensive", kDefensiveRows, {50, 20, 0, 10, 0}, 2, 4, 2, 9, none, zero);
        n[18] = makeProfile("defensive (very)", kVeryDefensiveRows, {100, 50, 0, 0, 0}, 1.2f, 8.1f, 2, 9,
                            none, zero);
        // Every combo weight is zero. The easy and medium counters share their rows and differ
        // only in the quick and hard cooldowns: 1.8 and 4.5 for easy, 1.4 and 3.5 for medium.
        n[19] = makeProfile("counter (easy)",
                            counterRows({60, 30, 10, 0, 0, 0}, {60, 30, 0, 0, 0, 0}, {60, 30, 0, 0, 0, 0}),
                            {0, 0, 0, 0, 0}, 1.8f, 4.5f, 2, 7, none, zero);
        n[20] = makeProfile("counter (medium)",
                            counterRows({60, 30, 10, 0, 0, 0}, {60, 30, 0, 0, 0, 0}, {60, 30, 0, 0, 0, 0}),
                            {0, 0, 0, 0, 0}, 1.4f, 3.5f, 2, 7, none, zero);
        // The hard counter swaps wait and quick in its positional rows (30/60 against 60/30). It
        // also has shorter timings all round: a 1.5 block duration and a grapple cooldown of 4.
        n[21] = makeProfile("counter (hard)",
                            counterRows({30, 60, 10, 0, 0, 0}, {30, 60, 0, 0, 0, 0}, {30, 60, 0, 0, 0, 0}),
                            {0, 0, 0, 0, 0}, 0.8f, 2, 1.5f, 4, none, zero);
        n[22] = makeProfile("grappler", kGrapplerRows, {10, 25, 30, 20, 15}, 1.5f, 2.5f, 2, 4, {3, 2, 1, 3},
                            {2, 3, 3, 1.5f});
        // The only normal profile with zero quick and hard cooldowns. Its combo weights rise
        // towards combos[12], which gets 100.
        n[25] = makeProfile("hardest", kHardestRows, {0, 10, 50, 50, 100}, 0, 0, 2, 7, none, zero);
        n[26] = makeProfile("default (balanced)", kDefaultRows, {20, 20, 10, 10, 0}, 1.3f, 3.2f, 2, 9, none,
                            zero);
        // Uses the counter rows alone, so it has no weight in situations 0 to 2, and it has 0.2
        // cooldowns for both blows.
        n[27] = makeProfile("counter only", counterOnlyRows(), {0, 0, 0, 0, 0}, 0.2f, 0.2f, 2, 7, none, zero);
        const MeleeProfile::Weights blockOnly{0, 0, 0, 0, 10, 0};
        // Only situations 4 to 9 and 11 carry weight, and there only blocking is weighed.
        // Situations 0 to 3 and 10 have none.
        n[28] = makeProfile("block only",
                            rowsWith({{4, blockOnly},
                                      {5, blockOnly},
                                      {6, blockOnly},
                                      {7, blockOnly},
                                      {8, blockOnly},
                                      {9, blockOnly},
                                      {11, blockOnly}}),
                            {0, 0, 0, 0, 0}, 0.2f, 0.2f, 2, 7, none, zero);
        // Rows{} leaves every situation of this profile without weight.
        n[29] = makeProfile("taunt only", Rows{}, {0, 0, 0, 0, 0}, 0.2f, 0.2f, 2, 7, none, zero);
        const MeleeProfile::Weights quickOnly{0, 10, 0, 0, 0, 0};
        // Only the positional rows 0 to 2 carry weight, all of it on the quick blow. combos[11] (8
        // + 3) is the only combo weight.
        n[30] = makeProfile("quick only", rowsWith({{0, quickOnly}, {1, quickOnly}, {2, quickOnly}}),
                            {0, 0, 0, 10, 0}, 0.2f, 0.2f, 2, 7, none, zero);
        const MeleeProfile::Weights hardOnly{0, 0, 10, 0, 0, 0};
        // Rows 0 to 3 weigh only the hard blow, and the single combo weight again sits at
        // combos[11].
        n[31] =
            makeProfile("hard only", rowsWith({{0, hardOnly}, {1, hardOnly}, {2, hardOnly}, {3, hardOnly}}),
                        {0, 0, 0, 10, 0}, 0.2f, 0.2f, 2, 7, none, zero);
        const MeleeProfile::Weights grappleOnly{0, 0, 0, 10, 0, 0};
        // Grappling is weighed in rows 0 to 3 and in row 10, and all combo weights are zero.
        n[32] = makeProfile(
            "grapple only",
            rowsWith(
                {{0, grappleOnly}, {1, grappleOnly}, {2, grappleOnly}, {3, grappleOnly}, {10, grappleOnly}}),
            {0, 0, 0, 0, 0}, 0.2f, 0.2f, 2, 7, none, zero);

        auto& h = hard; // h[i - 1] is profile i
        // Indices 0 to 2 hold profiles 1 to 3. Compared with the normal variant, the thresholds
        // drop from {7, 4, 1, 4} to {3, 3, 1, 3} and the hard cooldown from 8.5 to 3.5. The 700
        // grapple cooldown is kept.
        for (int i = 0; i < 3; ++i)
            h[size_t(i)] = makeProfile("gang 1-3 (hard)", kHardGang1Rows, {50, 30, 5, 10, 5}, 2.7f, 3.5f, 2,
                                       700, {3, 3, 1, 3}, {2, 3, 3, 1.5f});
        // Indices 3 to 5 hold profiles 4 to 6. These keep the normal grapple cooldown of 10, and
        // only the first threshold falls, from 3 to 2.
        for (int i = 3; i < 6; ++i)
            h[size_t(i)] = makeProfile("gang 4-6 (hard)", kHardGang4Rows, {50, 40, 0, 10, 0}, 2.2f, 2.5f,
                                       3.5f, 10, {2, 3, 1, 3}, {2, 4, 3, 1.5f});
        // Indices 6 to 8 hold profiles 7 to 9, with both blow cooldowns at 1.5 and a recovery
        // factor raised from 3 to 5.
        for (int i = 6; i < 9; ++i)
            h[size_t(i)] = makeProfile("gang 7-9 (hard)", kHardGang7Rows, {10, 25, 30, 20, 15}, 1.5f, 1.5f, 4,
                                       7, {2, 2, 1, 2}, {2, 5, 3, 1.5f});
        // h[9] is profile 10. Its factors {3, 4, 5, 3.5} are higher than in any other profile.
        h[9] = makeProfile("gang 10 (hard)", kHardGang10Rows, {10, 25, 30, 20, 15}, 1, 1, 2, 7, {2, 5, 1, 2},
                           {3, 4, 5, 3.5f});
        h[10] = makeProfile("gang 11 (hard)", kHardGang11Rows, {50, 0, 50, 0, 0}, 1.5f, 2.1f, 2, 9,
                            {2, 2, 1, 2}, {2, 5, 3, 1.5f});
        // h[11] is profile 12. Its quick cooldown is zero, and its combo weights differ from the
        // normal variant's five equal 30s.
        h[11] = makeProfile("gang 12 (hard)", kHardGang12Rows, {50, 0, 50, 0, 0}, 0, 1.7f, 2, 9, {2, 2, 1, 1},
                            {2, 3, 3, 1.5f});
    }
};

// The function-local static is built on the first call. C++ runs that initialisation once even
// when several threads call at the same time, and the object lives until the program exits, so
// references handed out by meleeProfile never dangle.
const Table& table() {
    static const Table instance;
    return instance;
}

// Pairs a body model name with its profile number.
struct ModelProfile {
    const char* model;
    int32_t profile;
};

// hunterModelNumber scans these entries in order. Several models share one number: all three Zoo
// bodies map to 10, and the Cop and Cer bodies map to 9. Every number here lies in 1..12, so each
// model also has a hard variant.
constexpr ModelProfile kModelProfiles[] = {
    {"Hod_BodS1", 1},  {"Hod_BodM1", 2},  {"Hod_BodB1", 3},  {"Ski_BodS1", 4},  {"Ski_BodM1", 5},
    {"Ski_BodB1", 6},  {"Ino_BodS1", 7},  {"Ino_BodM1", 8},  {"Ino_BodB1", 9},  {"Zoo_BodS1", 10},
    {"Zoo_BodM1", 10}, {"Zoo_BodB1", 10}, {"Smi_BodS1", 11}, {"Smi_BodM1", 11}, {"Smi_BodB1", 11},
    {"Cop_BodS1", 9},  {"Cop_BodM1", 9},  {"Cop_BodB1", 9},  {"Cer_BodS1", 9},  {"Cer_BodM1", 9},
    {"Cer_BodB1", 9},  {"Pig_BodF1", 12},
};

} // namespace

// The returned reference points into the static table. Example: number 5 with hard set returns
// hard[4] ("gang 4-6 (hard)"), and number 40 returns normal[26] whatever the flag.
const MeleeProfile& meleeProfile(int32_t number, bool hard) {
    const Table& profiles = table();
    // The range check runs first, so any out-of-range number gets the normal default and the hard
    // flag is never looked at.
    if (number < 0 || number >= kMeleeProfileCount)
        return profiles.normal[kDefaultMeleeProfile];
    // Only 1 to 12 have hard variants. Number 0 and numbers 13 to 32 return their normal profile
    // even when hard is set.
    if (hard && number >= 1 && number <= 12)
        return profiles.hard[size_t(number - 1)];
    return profiles.normal[size_t(number)];
}

// A linear scan over the 22 entries, compared with Assets::iequals, where the first match wins.
// For example, "Smi_BodM1" gives 11, and any model not in the list gives 26.
int32_t hunterModelNumber(std::string_view modelName) {
    for (const ModelProfile& entry : kModelProfiles)
        if (Assets::iequals(entry.model, modelName))
            return entry.profile;
    return kDefaultMeleeProfile;
}

} // namespace Game
