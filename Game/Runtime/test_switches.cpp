/*
 * Keeps developer switches in one function-local static state: environment values cached on first
 * lookup, a set of once-keys and a next time for each key. All TestSwitches members share that
 * state. reset replaces it whole, so a variable asked for after reset is read from the environment
 * again and every key becomes claimable afresh.
 */
#include "Game/Runtime/test_switches.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

namespace Game {

namespace {

struct SwitchState {
    std::unordered_map<std::string, std::optional<std::string>> values;
    std::unordered_set<std::string> done;
    std::unordered_map<std::string, float> nextTimes;
};

SwitchState& state() {
    static SwitchState switches;
    return switches;
}

} // namespace

std::optional<float> wholeNumber(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    // Rejects trailing characters, overflow, infinities and NaN. For example, "12" gives 12, while
    // "12x", "1e40" and "inf" give nothing.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

const std::optional<std::string>& TestSwitches::value(const char* variable) {
    auto& values = state().values;
    auto found = values.find(variable);
    if (found == values.end()) {
        const char* text = std::getenv(variable);
        // An unset variable is cached as nothing as well, so a later change to the environment is
        // never seen.
        found = values.emplace(variable, text ? std::optional<std::string>(text) : std::nullopt).first;
    }
    return found->second;
}

bool TestSwitches::claimOnce(const std::string& key) {
    return state().done.insert(key).second;
}

bool TestSwitches::claimEvery(const std::string& key, float clock, float interval) {
    // operator[] creates a missing key at 0, so the first claim succeeds for any clock of 0 or
    // more.
    float& next = state().nextTimes[key];
    if (clock < next)
        return false;
    next = clock + interval;
    return true;
}

void TestSwitches::reset() {
    state() = SwitchState{};
}

} // namespace Game
