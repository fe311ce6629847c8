// The traversal actions' test hooks: a lift into the air and simulated use presses.
#include "Game/Runtime/test_switches.h"
#include "Game/Session/test_hooks.h"

namespace Game::SessionTestHooks {

namespace {

// Shared by fallLift and usePresses: the first call of either parses both variables, and
// resetTraversalHooks makes the next call read them again.
struct TraversalHooks {
    bool read = false;
    std::optional<FallLift> lift;
    float liftDelay = 0.0f;
    float liftClock = 0.0f;
    bool lifted = false;
    std::vector<float> useTimes;
    size_t nextUse = 0;
    float useClock = 0.0f;
};

TraversalHooks& traversalState() {
    static TraversalHooks hooks;
    return hooks;
}

TraversalHooks& traversalHooks() {
    TraversalHooks& s = traversalState();
    if (s.read)
        return s;
    s.read = true;
    if (const auto& fall = TestSwitches::value("TAVOMIRE_FALL")) {
        const size_t at = fall->find('@');
        const std::string heightText = fall->substr(0, at);
        const std::optional<float> height = wholeNumber(heightText);
        // Without '@' the delay is 0, so the lift fires on the first call; with "3@2" the height
        // comes from "3", which is also kept as the text, and the delay from "2". If either part
        // fails to parse, no lift is set.
        const std::optional<float> delay = at == std::string::npos ? 0.0f : wholeNumber(fall->substr(at + 1));
        if (height && delay) {
            s.lift = FallLift{*height, heightText};
            s.liftDelay = *delay;
        }
    }
    if (const auto& use = TestSwitches::value("TAVOMIRE_USE")) {
        size_t start = 0;
        while (start <= use->size()) {
            // find gives npos after the last comma, and min clamps it to the size, so "1,4" yields
            // "1" then "4"; start then passes the size and the loop ends. Fields that do not parse
            // are dropped.
            const size_t comma = std::min(use->find(',', start), use->size());
            if (const std::optional<float> time = wholeNumber(use->substr(start, comma - start)))
                s.useTimes.push_back(*time);
            start = comma + 1;
        }
    }
    return s;
}

} // namespace

std::optional<FallLift> fallLift(float dt) {
    TraversalHooks& s = traversalHooks();
    if (!s.lift || s.lifted)
        return std::nullopt;
    s.liftClock += dt;
    if (s.liftClock < s.liftDelay)
        return std::nullopt;
    s.lifted = true;
    return s.lift;
}

int usePresses(float dt) {
    TraversalHooks& s = traversalHooks();
    if (s.nextUse >= s.useTimes.size())
        return 0;
    s.useClock += dt;
    int presses = 0;
    // Times are used in list order: with "5,2" the 2 waits until the clock reaches 5, and then
    // both count in that frame.
    while (s.nextUse < s.useTimes.size() && s.useTimes[s.nextUse] <= s.useClock) {
        ++s.nextUse;
        ++presses;
    }
    return presses;
}

void resetTraversalHooks() {
    traversalState() = TraversalHooks{};
}

} // namespace Game::SessionTestHooks
