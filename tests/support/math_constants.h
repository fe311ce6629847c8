/*
 * Float constants shared by tests: pi, a quiet NaN, and the 4 × 4 identity as 16 values.
 */
#pragma once

#include <array>
#include <limits>
#include <numbers>

namespace TestSupport {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace TestSupport
