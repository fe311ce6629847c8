#include "Audio/pcm16.h"

namespace Audio {

void floatToPcm16(const float* samples, size_t count, float gain, int16_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const float v = samples[i] * gain;
        // Written as selects so that the loop vectorises; a NaN fails every comparison.
        const float clamped = v >= 1.0f ? 1.0f : v <= -1.0f ? -1.0f : v == v ? v : 0.0f;
        out[i] = static_cast<int16_t>(clamped * 32767.0f);
    }
}

} // namespace Audio
