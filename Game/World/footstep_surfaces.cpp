/*
 * Maps texture names to footstep surface kinds and surface kinds to sound names, and tests names
 * for the slide and movable tags. Names are case-folded before matching: lower case for surface
 * words, upper case for the tags.
 */
#include "Game/World/footstep_surfaces.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace Game {

namespace {

// Characters pass through unsigned char so that negative chars are never given to tolower or
// toupper.
std::string withCase(const std::string& name, int (*convert)(int)) {
    std::string out = name;
    std::transform(out.begin(), out.end(), out.begin(),
                   [convert](char c) { return static_cast<char>(convert(static_cast<unsigned char>(c))); });
    return out;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&text](const char* word) { return text.find(word) != std::string::npos; });
}

} // namespace

uint8_t footstepSurfaceOf(const std::string& textureName) {
    struct Group {
        std::initializer_list<const char*> words;
        FootstepSurface kind;
    };
    // Tested in this order: a name holding words of two groups takes the earlier group.
    static const Group kGroups[] = {
        {{"grass", "lawn", "turf"}, kFootstepGrass},
        {{"gravel", "shingle"}, kFootstepGravel},
        {{"water", "puddle"}, kFootstepWater},
        {{"mud"}, kFootstepMud},
        {{"metal", "steel", "grate", "grill", "iron"}, kFootstepMetal},
        {{"wood", "plywood", "chipboard", "plank", "board"}, kFootstepWood},
        {{"tile"}, kFootstepTile},
    };
    // Words match as substrings. For example, "cupboard" counts as wood through "board", and
    // "tiled_mudflat" counts as mud because mud is tested before tile.
    const std::string lower = withCase(textureName, ::tolower);
    for (const Group& group : kGroups)
        if (containsAny(lower, group.words))
            return group.kind;
    return kFootstepConcrete;
}

const char* footstepSoundName(int32_t kind) {
    static const char* const kNames[] = {
        "SFX_FOOTSTEP_CONCRETE", "SFX_FOOTSTEP_GRASS", "SFX_FOOTSTEP_GRAVEL", "SFX_FOOTSTEP_METAL",
        "SFX_FOOTSTEP_MUD",      "SFX_FOOTSTEP_TILE",  "SFX_FOOTSTEP_WATER",  "SFX_FOOTSTEP_WOOD",
    };
    // 0x103 gives 3, metal; 0x108 gives 8 and falls back to concrete, as does -1, whose low byte
    // is 0xFF.
    const uint8_t lowest = static_cast<uint8_t>(kind & 0xFF);
    return lowest <= kFootstepWood ? kNames[lowest] : kNames[kFootstepConcrete];
}

bool hasSlideTag(const std::string& name) {
    return withCase(name, ::toupper).find("(SD)") != std::string::npos;
}

bool hasModelTag(const std::string& name) {
    return withCase(name, ::toupper).find("_(M)") != std::string::npos;
}

} // namespace Game
