#pragma once

#include <utility>

namespace Game {

// A flag-and-value request that the level leaves for the session: a later request before the take
// overwrites the earlier one.
template <class T> struct PendingRequest {
    T value{};
    bool pending = false;

    // The value with the flag as it was.
    struct Taken {
        T value;
        bool pending = false;
    };

    void set(T newValue) {
        value = std::move(newValue);
        pending = true;
    }
    // Clears the flag and keeps the value.
    Taken take() {
        Taken taken{value, pending};
        pending = false;
        return taken;
    }
};

} // namespace Game
