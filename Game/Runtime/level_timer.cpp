/*
 * Turns the level's countdown timer or on-screen counter into HUD text: the float seconds are
 * rounded up to whole seconds, held inside the int32 range and split into minutes and two-digit
 * seconds, while the counter is printed as a plain integer.
 */
#include "Game/Runtime/level_timer.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Game {

namespace {

// Whole seconds, rounded up; values of 2^23 and more are whole already.
int32_t wholeSecondsUp(float seconds) {
    if (std::isnan(seconds))
        return 0;
    // Below 2^23 the ceil runs in double, so 59.2 becomes 60.
    const double up = std::fabs(seconds) >= 8388608.0f ? seconds : std::ceil(static_cast<double>(seconds));
    if (up >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (up <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(up);
}

} // namespace

std::string levelTimerText(bool timerShown, float timerSeconds, bool counterShown, int64_t counter) {
    if (timerShown) {
        const int32_t t = wholeSecondsUp(timerSeconds);
        const int32_t minutes = t / 60;
        char text[16];
        // For t = 125, minutes is 2 and the seconds are 125 - 120 = 5, which prints "2:05".
        std::snprintf(text, sizeof text, "%d:%02d", minutes, t - 60 * minutes);
        return text;
    }
    if (counterShown)
        return std::to_string(counter);
    return {};
}

} // namespace Game
