#pragma once

#include "Assets/qvpk_pack.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// A level's look at a distance (fog, far clip, sky colour) and the entity types whose props cast
// shadows, from the level's setup and entity-type files in the tuning pack.
struct LevelWeather {
    std::string name; // the weather record applied, as written; empty for none
    bool fogOn = false;
    float fogStart = 100.0f;
    float farClip = 120.0f;
    std::array<float, 3> skyColour{0.008f, 0.008f, 0.02f};
    std::vector<std::string> shadowProps;

    // typeIndex 0..5 forces CLOUDY, WINDY, RAINY, THUNDERSTORM, FOGGY or CLEAR; a negative one takes the
    // first of them whose record exists without AVOID; 6 and above apply none.
    static LevelWeather load(const Assets::QvpkFile& pack, const std::string& levelName, int32_t typeIndex);

    // "weather <name>, fog <start>..<far> m, sky (<r>, <g>, <b>), shadow props <n>" on the 0..255 scale.
    std::string describe() const;
};

// A level's weather records, parsed once from the tuning pack, from which any weather type is taken
// without reading the pack again.
class LevelWeatherTable {
public:
    static LevelWeatherTable read(const Assets::QvpkFile& pack, const std::string& levelName);
    // The weather of typeIndex, as LevelWeather::load gives it.
    LevelWeather weather(int32_t typeIndex) const;

private:
    // Without shadow props: [0] a negative type (the level's own choice), [1..6] the types 0..5,
    // [7] six and above.
    std::array<LevelWeather, 8> m_weathers;
    std::vector<std::string> m_shadowProps;
};

} // namespace Game
