#pragma once

#include <cstddef>
#include <cstdint>

namespace Audio {

// out[i] = sample × gain, clamped to -1..1 and scaled by 32767, truncated toward zero; -32768 never
// occurs and a NaN stores 0.
void floatToPcm16(const float* samples, size_t count, float gain, int16_t* out);

} // namespace Audio
