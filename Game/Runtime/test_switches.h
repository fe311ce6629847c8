#pragma once

#include <optional>
#include <string>

namespace Game {

// A whole decimal number of a switch's text; nothing for empty text, text after the number or a value
// out of range.
std::optional<float> wholeNumber(const std::string& text);

// Developer switches from the environment: each variable is read once, at its first use in the
// process, and kept; the once-flags live as long as the process too.
class TestSwitches {
public:
    // The variable's value, or nothing when it is not set.
    static const std::optional<std::string>& value(const char* variable);
    // True the first time it is asked for the key in the process, false afterwards.
    static bool claimOnce(const std::string& key);
    // True when the clock has reached the key's next time (0 at first), which then moves `interval`
    // past the clock: the switches that act at most once per interval of level clock.
    static bool claimEvery(const std::string& key, float clock, float interval);
    // Tests start again from scratch with this; the game never calls it.
    static void reset();
};

} // namespace Game
