/*
 * Converts double health amounts into int32 save words, with a floor of zero and saturation at the
 * top.
 */
#include "Game/Saves/health_words.h"

#include <cmath>
#include <limits>

namespace Game {

int32_t healthWord(double amount) {
    if (!(amount > 0))
        return 0; // negative, zero or NaN
    if (amount >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(amount);
}

int32_t healthPercentWord(double health, double maximum) {
    if (!(maximum > 0))
        return 0;
    const double h = health > 0 ? health : 0;
    // For example, 37 of 150 gives floor(24.67) = 24, and negative health counts as 0.
    return healthWord(std::floor(h * 100.0 / maximum));
}

} // namespace Game
