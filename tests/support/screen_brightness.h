#pragma once

#include "tests/support/screen_capture.h"

#include <algorithm>
#include <cmath>

namespace TestSupport {

// The screen term at a brightness setting (0.9 at the default 6). The screen raises every drawn channel
// to it, so a smaller term shows brighter.
inline double screenTerm(int setting = 6) {
    return 1.2 - setting / 20.0;
}

// A drawn channel (0..255; a tint that adds to itself may reach beyond) as the screen shows it.
inline int shownLevel(double drawn, int setting = 6) {
    const double shown = 255.0 * std::pow(std::max(drawn, 0.0) / 255.0, screenTerm(setting));
    return static_cast<int>(std::lround(std::min(shown, 255.0)));
}

// The drawn channel behind a shown one.
inline double drawnLevel(int shown, int setting = 6) {
    return 255.0 * std::pow(std::clamp(shown, 0, 255) / 255.0, 1.0 / screenTerm(setting));
}

inline Rgb shownColour(const Rgb& drawn, int setting = 6) {
    return {shownLevel(drawn[0], setting), shownLevel(drawn[1], setting), shownLevel(drawn[2], setting)};
}

// Where a quad of colour `added` is added onto one of colour `under`: each is raised on its own, and the
// two shown colours add up to at most 255.
inline Rgb shownSum(const Rgb& under, const Rgb& added, int setting = 6) {
    const Rgb a = shownColour(under, setting), b = shownColour(added, setting);
    return {std::min(a[0] + b[0], 255), std::min(a[1] + b[1], 255), std::min(a[2] + b[2], 255)};
}

} // namespace TestSupport
