#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Game {

// The line numbers the buddies spoke last, shared by every hunter for the whole program so that no
// buddy repeats one of the last five; -1 is an empty place.
struct BuddyLineRing {
    std::array<int32_t, 5> lines{-1, -1, -1, -1, -1};
    size_t next = 0;
};

BuddyLineRing& sharedBuddyLines();

} // namespace Game
