#pragma once

#include <string>

namespace Game {

// The test switch that drops the nearest iron prop on a named hunter: "<hunter>" or "<hunter>@<seconds>".
struct DropSwitch {
    std::string hunter; // lower case
    float time = 0.0f;  // level clock at which it fires
    bool armed = false; // false without a value, or when the time is no number
};
DropSwitch parseDropSwitch(const char* value);

// The hunters' noise of the player bumping into props with the impulse J: none at or below 0,
// "LURE_VERY_LOW" below 33.333, "LURE_LOW" below 50, none up to 100, "LURE_MEDIUM" above.
const char* propBumpNoise(float impulse);

} // namespace Game
