#pragma once

#include <optional>
#include <string>

namespace Game {

// Developer switches from the environment: each variable is read once, at its first use in the
// process, and kept; the once-flags live as long as the process too.
class TestSwitches {
public:
    // The variable's value, or nothing when it is not set.
    static const std::optional<std::string>& value(const char* variable);
    // True the first time it is asked for the key in the process, false afterwards.
    static bool claimOnce(const std::string& key);
    // Tests start again from scratch with this; the game never calls it.
    static void reset();
};

} // namespace Game
