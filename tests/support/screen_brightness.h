#pragma once

#include "tests/support/screen_capture.h"

#include <cmath>

namespace TestSupport {

// A drawn colour as the screen shows it at a brightness setting: each channel raised to the screen
// term 1.2 - setting / 20 (6, the default, gives 0.9).
inline Rgb shownColour(const Rgb& drawn, int setting = 6) {
    const double term = 1.2 - setting / 20.0;
    Rgb shown{};
    for (int i = 0; i < 3; ++i)
        shown[i] = static_cast<int>(std::lround(255.0 * std::pow(drawn[i] / 255.0, term)));
    return shown;
}

} // namespace TestSupport
