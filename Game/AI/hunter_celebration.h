#pragma once

#include <cstdint>

namespace Game {

// The celebration clip (0..3) and the number of finished celebrations after the player's death,
// shared by every hunter and kept for the whole program.
struct Celebrations {
    int32_t clip = 0;
    int32_t count = 0;
};

Celebrations& sharedCelebrations();

} // namespace Game
