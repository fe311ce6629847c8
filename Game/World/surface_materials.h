#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace Game {

// Surface material classes (0 to 62): the class of each material name from mat.bin, and the fixed
// per-class answers for sound transmission, segment blocking, decals, effects and footsteps.
class SurfaceMaterials {
public:
    struct BulletSound {
        const char* name;
        float volume;
    };

    // Lower-case material name -> class.
    std::unordered_map<std::string, uint8_t> types;

    // Adds the names of mat.bin to the table (a name keeps its first class); true when the file was
    // read to its end. A failed load keeps the names read before the failure.
    bool load(const std::string& path);
    // The class of a name compared in lower case; 0 when the table lacks it.
    uint8_t find(const std::string& name) const;

    // Classes above 62 get the defaults noted.
    static int32_t shotFxIndex(uint8_t type);                        // decal kind or -1; default -1
    static float transmission(uint8_t type);                         // default 1
    static bool blocksSegment(uint8_t type);                         // default false
    static float impactFxScale(uint8_t type);                        // default 1
    static std::pair<int32_t, int32_t> footstepSounds(uint8_t type); // (-1, -1) for none; default (79, 83)
    static BulletSound bulletImpactSfx(uint8_t type);
    static const char* bulletImpactFx(uint8_t type); // null for none; default null
};

} // namespace Game
