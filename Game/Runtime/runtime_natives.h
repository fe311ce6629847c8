#pragma once

#include "Game/Script/value.h"
#include "Math/vector3.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace Game {

// A uniform integer in [0, m - 1] (m at least 1) from the generator, so that one generator state
// always gives the same number: Lemire's method below 2^32, one output at 2^32, and above it a high
// part drawn by the same rules joined with one output, drawn again until it is below m.
uint64_t drawBelow(std::mt19937& random, uint64_t m);

// How every level native reads its arguments. A missing argument reads as nil. The readers go by the
// value's kind: a string or a vector is never a number or a truth (a vector's fourth component lives in
// the integer field too).

// A number as an integer: a real truncated toward zero (NaN 0, saturated beyond the 64-bit range), a
// boolean 0 or 1, an entity handle its number, an integer itself; nil, a string and a vector 0.
int64_t intArg(const Script::Value& value);
// A number as a real: a real itself, the integer, boolean or handle converted; else 0.0.
double realArg(const Script::Value& value);
// A truth: a real when not 0.0 (NaN is true), an integer, boolean or handle when not 0; else false.
bool boolArg(const Script::Value& value);
// intArg held to the 32-bit range.
int32_t clampedIntArg(const Script::Value& value);
// A string's text; empty for every other kind.
std::string textArg(const Script::Value& value);
// A vector's three components; (0, 0, 0) for every other kind.
Math::Vector3 vectorArg(const Script::Value& value);

// Angles in scripts are degrees. A heading a script sets is the yaw degrees × π/180 + π; a turn it
// gives is added to the yaw as degrees × π/180; a facing it reads is (−sin yaw, 0, −cos yaw). A
// heading or turn that is not finite reads as none, and the yaw stays as it was.
inline constexpr float kScriptDegreesToRadians = 0.017453292f;
std::optional<float> scriptHeadingArg(const Script::Value& value);
std::optional<float> scriptTurnArg(const Script::Value& value);
Math::Vector3 scriptFacing(float yaw);

} // namespace Game
