/*
 * Checks how LevelWeather combines a level's setup file and entity type file from a tuning pack
 * into fog, far clip, sky colour and shadow props. A world1 record sets the base far clip and
 * colour. A weather record may then override them and start fog. That record is picked either by a
 * forced type index or automatically, as the first one not marked AVOID in the table order CLOUDY,
 * WINDY, RAINY, THUNDERSTORM, FOGGY, CLEAR. Most cases compare describe(), which prints colours on
 * the 0 to 255 scale; a few read the fields directly.
 */
#include "Game/Tables/level_weather.h"
#include "tests/Game/Tables/tuning_pack.h"

#include <gtest/gtest.h>

namespace {

using Game::LevelWeather;
using TestSupport::TextRecord;

// The path uses level07 while TuningPack::kLevel is Level07. Every case that expects world1's
// values therefore relies on the level folder being found regardless of case.
const std::string kSetup = "levels/level07/levelSetup.ini";

// Packs the setup records, adds the entity type file only when records are given, and loads the
// weather for the given type index.
LevelWeather loadWeather(const std::vector<TextRecord>& setup, int32_t typeIndex,
                         const std::vector<TextRecord>& entityTypes = {}) {
    TuningPack::Files files = {{kSetup, setup}};
    if (!entityTypes.empty())
        files.push_back({TuningPack::kEntityTypes, entityTypes});
    return LevelWeather::load(TuningPack::pack(files), TuningPack::kLevel, typeIndex);
}

TEST(LevelWeather, DefaultsWithoutTheFiles) {
    // With neither file the defaults hold: far clip 120 and fog off, yet fogStart still reads 100.
    const LevelWeather weather = LevelWeather::load(TuningPack::pack({}), TuningPack::kLevel, -1);
    EXPECT_EQ(weather.describe(),
              "weather none, fog off (far clip 120 m), sky (2.04, 2.04, 5.1), shadow props 0");
    EXPECT_FLOAT_EQ(weather.fogStart, 100.0f);
}

TEST(LevelWeather, ChoosingAndApplyingTheWeatherRecord) {
    const TextRecord world = {"world1", {{"FAR_CLIP", "80"}, {"FOG_COLOUR", "51", "102", "153"}}};
    const TextRecord avoidedCloudy = {"CLOUDY", {{"AVOID"}, {"FOGSTART", "5"}}};
    const TextRecord windy = {"WINDY", {{"FARCLIP", "90"}, {"FOGSTART", "30"}, {"SKY", "255", "0", "25.5"}}};
    const TextRecord rainy = {"rainy", {{"FOGSTART", "20"}}};
    const TextRecord rainyAvoided = {"RAINY", {{"AVOID"}, {"FOGSTART", "20"}}};
    // Each record's FOGSTART equals its table position plus one, so the printed fog start shows
    // which record was applied.
    const TextRecord allSix[] = {{"CLOUDY", {{"FOGSTART", "1"}}}, {"WINDY", {{"FOGSTART", "2"}}},
                                 {"RAINY", {{"FOGSTART", "3"}}},  {"THUNDERSTORM", {{"FOGSTART", "4"}}},
                                 {"FOGGY", {{"FOGSTART", "5"}}},  {"CLEAR", {{"FOGSTART", "6"}}}};
    const std::vector<TextRecord> six(std::begin(allSix), std::end(allSix));
    // Puts world1 first, so a case can show weather values layered over it.
    auto with = [&](std::vector<TextRecord> records) {
        records.insert(records.begin(), world);
        return records;
    };
    // Negative indices pick automatically, 0 to 5 force a record by table position, and 6 or 7
    // apply none. Record names match regardless of case, and describe() prints the name as
    // written, as with rainy.
    struct Case {
        const char* what;
        std::vector<TextRecord> setup;
        int32_t typeIndex;
        std::string describe;
    } cases[] = {
        {"world1 alone: far clip 80 without fog",
         {world},
         -1,
         "weather none, fog off (far clip 80 m), sky (51, 102, 153), shadow props 0"},
        {"a chosen record without FOGSTART keeps the fog off", with({{"CLOUDY", {{"FARCLIP", "70"}}}}), -1,
         "weather CLOUDY, fog off (far clip 70 m), sky (51, 102, 153), shadow props 0"},
        {"FARCLIP 90 and FOGSTART 30",
         {windy},
         1,
         "weather WINDY, fog 30..90 m, sky (255, 0, 25.5), shadow props 0"},
        {"FOGSTART at the far clip is no fog",
         {{"WINDY", {{"FARCLIP", "90"}, {"FOGSTART", "90"}}}},
         1,
         "weather WINDY, fog off (far clip 90 m), sky (2.04, 2.04, 5.1), shadow props 0"},
        {"FOGSTART compares with world1's far clip", with({{"CLEAR", {{"FOGSTART", "60"}}}}), 5,
         "weather CLEAR, fog 60..80 m, sky (51, 102, 153), shadow props 0"},
        {"automatic: past the avoided CLOUDY to RAINY", with({avoidedCloudy, rainy}), -1,
         "weather rainy, fog 20..80 m, sky (51, 102, 153), shadow props 0"},
        {"automatic: the first in table order", with({rainy, windy}), -5,
         "weather WINDY, fog 30..90 m, sky (255, 0, 25.5), shadow props 0"},
        {"automatic: none qualifies", with({avoidedCloudy}), -1,
         "weather none, fog off (far clip 80 m), sky (51, 102, 153), shadow props 0"},
        {"forced and avoided: world1 still holds", with({rainyAvoided, windy}), 2,
         "weather none, fog off (far clip 80 m), sky (51, 102, 153), shadow props 0"},
        {"forced and missing", with({windy}), 4,
         "weather none, fog off (far clip 80 m), sky (51, 102, 153), shadow props 0"},
        {"type 7 applies none", with(six), 7,
         "weather none, fog off (far clip 80 m), sky (51, 102, 153), shadow props 0"},
        {"type 6 applies none", with(six), 6,
         "weather none, fog off (far clip 80 m), sky (51, 102, 153), shadow props 0"},
        {"forced THUNDERSTORM", with(six), 3,
         "weather THUNDERSTORM, fog 4..80 m, sky (51, 102, 153), shadow props 0"},
        {"a two-value SKY is ignored", with({{"CLOUDY", {{"SKY", "10", "20"}}}}), 0,
         "weather CLOUDY, fog off (far clip 80 m), sky (51, 102, 153), shadow props 0"},
        {"a SKY value that does not parse",
         {{"CLOUDY", {{"SKY", "10", "20", "blue"}}}},
         0,
         "weather CLOUDY, fog off (far clip 120 m), sky (2.04, 2.04, 5.1), shadow props 0"},
        {"bad values leave the fields",
         {{"world1", {{"FAR_CLIP", "far"}, {"FOG_COLOUR", "1", "2"}}}},
         -1,
         "weather none, fog off (far clip 120 m), sky (2.04, 2.04, 5.1), shadow props 0"},
        {"colours are not clamped",
         {{"world1", {{"FOG_COLOUR", "510", "-255", "0"}}}},
         -1,
         "weather none, fog off (far clip 120 m), sky (510, -255, 0), shadow props 0"},
    };
    // Fog turns on only when FOGSTART is below the far clip in effect: 30 under WINDY's 90 and 60
    // under world1's 80, but 90 at 90 stays off. A forced record that is missing or marked AVOID
    // applies nothing, while world1 still holds. A SKY or colour line needs three parsable
    // numbers, or it is ignored.
    for (const Case& c : cases)
        EXPECT_EQ(loadWeather(c.setup, c.typeIndex).describe(), c.describe) << c.what;

    const LevelWeather windyWeather = loadWeather({world, windy}, -1);
    EXPECT_TRUE(windyWeather.fogOn);
    EXPECT_FLOAT_EQ(windyWeather.fogStart, 30.0f);
    EXPECT_FLOAT_EQ(windyWeather.farClip, 90.0f);
    // SKY 25.5 is stored divided by 255, giving 0.1, while describe() prints it back as 25.5.
    EXPECT_FLOAT_EQ(windyWeather.skyColour[2], 0.1f);
    const LevelWeather worldOnly = loadWeather({world}, -1);
    // After world1 alone, with fog off, fogStart reads 80, the same as the far clip.
    EXPECT_FLOAT_EQ(worldOnly.fogStart, 80.0f);
    EXPECT_FALSE(worldOnly.fogOn);
}

// Every entity record with a SHADOW line adds its name as written, whether the line has a value or
// not and in any case. Names keep file order and duplicates are kept. A record without such a
// line, like lamp, adds nothing.
TEST(LevelWeather, ShadowPropsFromTheEntityTypes) {
    const LevelWeather weather = loadWeather({}, -1,
                                             {{"Crate", {{"CLASS", "EC_WEAPON"}, {"SHADOW"}}},
                                              {"lamp", {{"MODEL", "lamp"}}},
                                              {"Barrel", {{"SHADOW", "1"}}},
                                              {"Crate", {{"shadow"}}}});
    EXPECT_EQ(weather.shadowProps, (std::vector<std::string>{"Crate", "Barrel", "Crate"}));
    EXPECT_EQ(weather.describe(),
              "weather none, fog off (far clip 120 m), sky (2.04, 2.04, 5.1), shadow props 3");
}

} // namespace
