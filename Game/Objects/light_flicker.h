#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace Game {

// What scripts have done to one placed light: switched on or off, and a flicker that alternates on
// and off phases with the odd early switch. A new state is off with no flicker.
struct LightState {
    bool on = false;
    int32_t mode = 0;       // 2 once a flicker has been set
    bool forever = false;   // the flicker has no end
    float remaining = 0.0f; // ms of flicker left; 0: none runs
    float onTime = 0.0f;    // ms
    float offTime = 0.0f;   // ms
    float timer = 0.0f;     // ms in the current phase
    bool endOff = false;    // the light goes off when the flicker ends

    // A flicker of `duration` ms (-1 for ever; 0 sets the mode but runs none) from the off phase's
    // start. The on flag stays as it is.
    void setFlicker(int32_t duration, float onMs, float offMs, bool goesOffAtEnd);
    // Advances a running flicker by `ms`. Every frame that a phase goes on without running out draws
    // one output of `random`: a phase then ends early with a chance of (h / 35) in h, h being the
    // phase's length in whole milliseconds (at least 1), so phases under 35 ms never end early.
    void advance(float ms, std::mt19937& random);
};

// How hard the wind blows in the named weather ("CLOUDY", "WINDY", "RAINY", "THUNDERSTORM", "FOGGY",
// "CLEAR", any case) out in the open, scaled by 1 - shelter; 0 for any other name.
float weatherWind(const std::string& weatherName, float shelter);

} // namespace Game
