#pragma once

#include <cstdint>
#include <string>

namespace Game {

// Footstep surface kinds, stored per world triangle.
enum FootstepSurface : uint8_t {
    kFootstepConcrete = 0,
    kFootstepGrass = 1,
    kFootstepGravel = 2,
    kFootstepMetal = 3,
    kFootstepMud = 4,
    kFootstepTile = 5,
    kFootstepWater = 6,
    kFootstepWood = 7,
};

// The footstep surface of a texture name: the first group of words found anywhere in the lower-cased
// name decides; concrete when none is.
uint8_t footstepSurfaceOf(const std::string& textureName);
// The footstep sound of a kind (only its lowest byte counts); concrete for anything but 1 to 7.
const char* footstepSoundName(int32_t kind);
// "(SD)" in any letter case: a sliding prop.
bool hasSlideTag(const std::string& name);
// "_(M)" in any letter case: a movable object.
bool hasModelTag(const std::string& name);

} // namespace Game
