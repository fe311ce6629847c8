/*
 * Builds a level's weather from levelSetup.ini and its shadow-casting entity types from
 * entityTypeData.ini, both found in the tuning pack. LevelWeatherTable::read parses the setup once
 * and stores one LevelWeather for each type slot. weather() clamps a type to its slot and attaches
 * the shadow list. LevelWeather::load builds a table for a single lookup. A missing file leaves
 * the defaults and an empty shadow list.
 */
#include "Game/Tables/level_weather.h"

#include "Assets/record_text.h"
#include "Game/Tables/record_fields.h"

#include <algorithm>
#include <sstream>

namespace Game {

namespace {

// The array order is the typeIndex meaning 0..5, and the count below must match it.
constexpr const char* kWeatherTypes[] = {"CLOUDY", "WINDY", "RAINY", "THUNDERSTORM", "FOGGY", "CLEAR"};
constexpr int32_t kWeatherTypeCount = 6;

// A colour line in 0..255, taken only when all three values parse.
void readColour(const TuningRecord& record, const std::string& key, std::array<float, 3>& colour) {
    const std::optional<float> red = record.floatField(key, 1);
    const std::optional<float> green = record.floatField(key, 2);
    const std::optional<float> blue = record.floatField(key, 3);
    // A line missing any value keeps the earlier colour, such as world1's FOG_COLOUR when SKY
    // lacks its blue; 255 becomes 1.0.
    if (red && green && blue)
        colour = {*red / 255.0f, *green / 255.0f, *blue / 255.0f};
}

const TuningRecord* usableWeather(const Assets::RecordFile& setup, int32_t typeIndex) {
    const TuningRecord* record = setup.findRecord(kWeatherTypes[typeIndex]);
    // A record with an AVOID line counts as absent.
    return record && !hasLine(*record, "AVOID") ? record : nullptr;
}

const TuningRecord* chooseWeather(const Assets::RecordFile& setup, int32_t typeIndex) {
    if (typeIndex >= kWeatherTypeCount)
        return nullptr;
    if (typeIndex >= 0)
        return usableWeather(setup, typeIndex);
    for (int32_t type = 0; type < kWeatherTypeCount; ++type)
        if (const TuningRecord* record = usableWeather(setup, type))
            return record;
    return nullptr;
}

// The weather of the setup file for typeIndex, without shadow props.
LevelWeather weatherOfSetup(const Assets::RecordFile& setup, int32_t typeIndex) {
    LevelWeather weather;
    if (const TuningRecord* world = setup.findRecord("world1")) {
        // Setting both to FAR_CLIP keeps fog off unless the chosen weather gives FOGSTART.
        if (std::optional<float> farClip = world->floatField("FAR_CLIP", 1))
            weather.fogStart = weather.farClip = *farClip;
        readColour(*world, "FOG_COLOUR", weather.skyColour);
    }
    if (const TuningRecord* chosen = chooseWeather(setup, typeIndex)) {
        weather.name = chosen->name;
        readFloat(*chosen, "FARCLIP", weather.farClip);
        if (std::optional<float> fogStart = chosen->floatField("FOGSTART", 1)) {
            weather.fogStart = *fogStart;
            // FARCLIP 300 with FOGSTART 150 turns fog on; with FOGSTART 300 it stays off.
            weather.fogOn = weather.farClip > weather.fogStart;
        }
        readColour(*chosen, "SKY", weather.skyColour);
    }
    return weather;
}

} // namespace

LevelWeather LevelWeather::load(const Assets::QvpkFile& pack, const std::string& levelName,
                                int32_t typeIndex) {
    return LevelWeatherTable::read(pack, levelName).weather(typeIndex);
}

LevelWeatherTable LevelWeatherTable::read(const Assets::QvpkFile& pack, const std::string& levelName) {
    LevelWeatherTable table;
    if (std::optional<std::string> text = pack.find("levels/" + levelName + "/levelSetup.ini")) {
        const Assets::RecordFile setup = Assets::RecordFile::parse(*text);
        for (size_t slot = 0; slot < table.m_weathers.size(); ++slot)
            table.m_weathers[slot] = weatherOfSetup(setup, int32_t(slot) - 1);
    }
    if (std::optional<std::string> text = pack.find("levels/" + levelName + "/entityTypeData.ini")) {
        for (const TuningRecord& record : Assets::RecordFile::parse(*text).records)
            if (hasLine(record, "SHADOW"))
                table.m_shadowProps.push_back(record.name);
    }
    return table;
}

LevelWeather LevelWeatherTable::weather(int32_t typeIndex) const {
    // -5 maps to slot 0, 2 to slot 3 and 99 to slot 7.
    const size_t slot = size_t(std::clamp(typeIndex, -1, kWeatherTypeCount) + 1);
    LevelWeather weather = m_weathers[slot];
    // Each call returns its own copy of the shadow list.
    weather.shadowProps = m_shadowProps;
    return weather;
}

std::string LevelWeather::describe() const {
    std::ostringstream text;
    text << "weather " << (name.empty() ? "none" : name) << ", fog ";
    if (fogOn)
        text << fogStart << ".." << farClip << " m";
    else
        text << "off (far clip " << farClip << " m)";
    // The colour is stored in 0..1, so it is scaled back for display.
    text << ", sky (" << skyColour[0] * 255 << ", " << skyColour[1] * 255 << ", " << skyColour[2] * 255
         << "), shadow props " << shadowProps.size();
    return text.str();
}

} // namespace Game
