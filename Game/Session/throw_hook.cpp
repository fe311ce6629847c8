// The throw's test hook: one press of the throw after a delay.
#include "Game/Runtime/test_switches.h"
#include "Game/Session/test_hooks.h"

namespace Game::SessionTestHooks {

namespace {

// Read lazily on the first call; `delay` stays empty when TAVOMIRE_THROW is unset or does not
// parse, and the hook then never fires.
struct ThrowHook {
    bool read = false;
    std::optional<float> delay;
    float clock = 0.0f;
    bool fired = false;
};

ThrowHook& throwHookState() {
    static ThrowHook hook;
    return hook;
}

} // namespace

bool throwPress(float dt) {
    ThrowHook& s = throwHookState();
    if (!s.read) {
        s.read = true;
        if (const auto& text = TestSwitches::value("TAVOMIRE_THROW"))
            s.delay = wholeNumber(*text);
    }
    if (!s.delay || s.fired)
        return false;
    // With delay 2 and dt 0.5, the fourth call returns true; later calls return false until
    // resetThrowHook.
    s.clock += dt;
    if (s.clock < *s.delay)
        return false;
    s.fired = true;
    return true;
}

void resetThrowHook() {
    throwHookState() = ThrowHook{};
}

} // namespace Game::SessionTestHooks
