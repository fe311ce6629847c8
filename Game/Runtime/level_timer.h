#pragma once

#include <cstdint>
#include <string>

namespace Game {

// The HUD text of the level timer (minutes:seconds, rounded up to a whole second) when it is shown,
// else of the on-screen counter when that is shown, else empty. A NaN timer reads 0:00 and one beyond
// the int32 range of seconds is held at its end.
std::string levelTimerText(bool timerShown, float timerSeconds, bool counterShown, int64_t counter);

} // namespace Game
