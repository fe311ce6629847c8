#pragma once

#include <cstdint>

namespace Game {

// Bone ids of the character skeletons that the game code names.
inline constexpr int16_t kHeadBone = 1001;
inline constexpr int16_t kWeaponBone = 1075;
// Detaches from whichever bone holds the part.
inline constexpr int16_t kAnyBone = INT16_MIN;

} // namespace Game
