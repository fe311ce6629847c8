#include "Game/Objects/light_flicker.h"

#include "Assets/record_text.h"

#include <array>
#include <cmath>
#include <utility>

namespace Game {

namespace {

// The whole milliseconds of a phase, at least 1. Script reals can be anything, so the value is
// clamped before it is converted (NaN counts as 1).
uint32_t phaseLength(float ms) {
    if (!(ms >= 1.0f))
        return 1;
    if (ms >= 4294967295.0f)
        return 4294967295u;
    return static_cast<uint32_t>(ms);
}

// True when the phase of `length` ms, `timer` ms old, is over this frame.
bool phaseEnds(float timer, float length, std::mt19937& random) {
    if (timer > length)
        return true;
    const uint32_t h = phaseLength(length);
    return random() % h < h / 35;
}

} // namespace

void LightState::setFlicker(int32_t duration, float onMs, float offMs, bool goesOffAtEnd) {
    mode = 2;
    forever = duration == -1;
    remaining = float(duration);
    onTime = onMs;
    offTime = offMs;
    timer = 0.0f;
    endOff = goesOffAtEnd;
}

void LightState::advance(float ms, std::mt19937& random) {
    if (mode != 2 || remaining == 0.0f)
        return;
    timer += ms;
    if (phaseEnds(timer, on ? onTime : offTime, random)) {
        timer = 0.0f;
        on = !on;
    }
    if (forever)
        return;
    remaining -= ms;
    if (remaining < 1.0f) {
        timer = 0.0f;
        remaining = 0.0f;
        if (endOff)
            on = false;
    }
}

float weatherWind(const std::string& weatherName, float shelter) {
    static constexpr std::array<std::pair<const char*, float>, 6> kWind{{{"CLOUDY", 0.2f},
                                                                         {"WINDY", 1.0f},
                                                                         {"RAINY", 0.3f},
                                                                         {"THUNDERSTORM", 1.0f},
                                                                         {"FOGGY", 0.0f},
                                                                         {"CLEAR", 0.1f}}};
    for (const auto& [name, wind] : kWind)
        if (Assets::iequals(weatherName, name))
            return (1.0f - shelter) * wind;
    return 0.0f;
}

} // namespace Game
