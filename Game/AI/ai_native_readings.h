#pragma once

// How the AI natives read their script arguments.

#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <cfloat>
#include <cstdint>
#include <limits>

namespace Game::AiReading {

// A Real truncates toward zero (NaN gives 0, out-of-range values saturate); other kinds give
// their integer field.
inline int64_t integer(const Script::Value& v) {
    return v.asInteger();
}

// The integer reading narrowed to its low 32 bits.
inline int32_t integer32(const Script::Value& v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(integer(v))));
}

// The value as a real, narrowed to single precision (beyond float range gives an infinity).
inline float real(const Script::Value& v) {
    const double d = v.asReal();
    if (d > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (d < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// A Real is true unless it equals 0.0 (NaN is true); other kinds when the integer is not 0.
inline bool flag(const Script::Value& v) {
    return v.truth();
}

// True exactly when the integer reading is 0, so a real 0.5 is both a flag and a not-flag.
inline bool notFlag(const Script::Value& v) {
    return integer(v) == 0;
}

} // namespace Game::AiReading
