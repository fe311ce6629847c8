#pragma once

#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

namespace TestSupport {

// Each channel within `tolerance` of the expected one; the failure names both colours.
inline testing::AssertionResult near(const Rgb& seen, const Rgb& expected, int tolerance = 3) {
    if (nearColour(seen, expected, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "seen " << colourText(seen) << ", expected " << colourText(expected);
}

} // namespace TestSupport
