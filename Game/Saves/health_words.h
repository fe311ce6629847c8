#pragma once

#include <cstdint>

namespace Game {

// How a save record stores a health amount as an int32 word.

// A health or similar amount as an int32 word: truncated toward zero, negatives and NaN give 0,
// amounts beyond the int32 range saturate.
int32_t healthWord(double amount);
// A prop's health as a percentage of its maximum, floored; 0 when the maximum is not above 0.
int32_t healthPercentWord(double health, double maximum);

} // namespace Game
