/*
 * Float constants for π, 2π and degrees to radians: 180 times kRadiansPerDegree gives kPi.
 */
#pragma once

#include <numbers>

namespace Math {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kRadiansPerDegree = kPi / 180.0f;

} // namespace Math
