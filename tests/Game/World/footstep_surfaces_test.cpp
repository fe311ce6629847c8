/*
 * Checks the helpers that read surface and model names: footstepSurfaceOf tests groups of
 * substrings in a fixed order in any letter case, the first match deciding and 0 when none
 * matches; footstepSoundName looks only at the kind's lowest byte; hasSlideTag and hasModelTag
 * look for "(sd)" and "_(m)" in any case.
 */
#include "Game/World/footstep_surfaces.h"

#include <gtest/gtest.h>

TEST(FootstepSurfaces, FirstMatchingGroupDecides) {
    struct Case {
        const char* name;
        int kind;
    } cases[] = {
        {"GrassyMud01.tga", 1}, // grass is tested before mud
        {"oldmetal_plank", 3},  // metal before wood
        {"tiled_water", 6},     // water before tile
        {"floorboards", 7},     {"bark", 0},          {"TILE", 5},      {"", 0},          {"turf", 1},
        {"shingle_roof", 2},    {"puddle", 6},        {"mudflat", 4},   {"grill.tga", 3}, {"ironwork", 3},
        {"chipboard", 7},       {"concrete_wall", 0}, {"wateriron", 6}, {"Lawn", 1},      {"STEELDOOR", 3},
        {"plywood", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::footstepSurfaceOf(c.name), c.kind) << c.name;
}

TEST(FootstepSurfaces, SoundNameUsesTheLowestByte) {
    struct Case {
        int32_t kind;
        const char* sound;
    } cases[] = {
        {0, "SFX_FOOTSTEP_CONCRETE"},  {1, "SFX_FOOTSTEP_GRASS"},       {4, "SFX_FOOTSTEP_MUD"},
        {7, "SFX_FOOTSTEP_WOOD"},      {263, "SFX_FOOTSTEP_WOOD"},      {8, "SFX_FOOTSTEP_CONCRETE"},
        {-1, "SFX_FOOTSTEP_CONCRETE"}, {256 + 6, "SFX_FOOTSTEP_WATER"},
    };
    // 263 and 256 + 6 keep low bytes 7 and 6; 8 and −1, whose low byte is 255, name no kind and
    // get concrete.
    for (const Case& c : cases)
        EXPECT_STREQ(Game::footstepSoundName(c.kind), c.sound) << c.kind;
}

TEST(FootstepSurfaces, ModelTagsInAnyCase) {
    struct Case {
        const char* name;
        bool slide;
        bool model;
    } cases[] = {
        {"Kiosk_(m).dff", false, true}, {"Kiosk(M)", false, false}, {"gate(sd)", true, false},
        {"GATE_(SD)_(M)", true, true},  {"", false, false},         {"door(S D)", false, false},
    };
    // "Kiosk(M)" lacks the underscore and "(S D)" the exact spelling, so neither tag is found.
    for (const Case& c : cases) {
        EXPECT_EQ(Game::hasSlideTag(c.name), c.slide) << c.name;
        EXPECT_EQ(Game::hasModelTag(c.name), c.model) << c.name;
    }
}
