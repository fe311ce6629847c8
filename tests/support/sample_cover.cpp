/*
 * Provides the sample's wall-cover content: the "Brick_(CT)" throwing-weapon record and its model,
 * the player's cover and throw clips, and three pick-up sound names. Every clip comes from
 * coverClip, which animates only the root bone. So the clips differ only in name, length and
 * sideways travel.
 */
#include "tests/support/sample_cover.h"

#include <cmath>

namespace TestSupport {

using IfpWriter::Channel;
using IfpWriter::Clip;
using IfpWriter::Key;

namespace {

// A clip whose root bone (1000) travels `sideways` metres to the character's side over its length.
Clip coverClip(const char* name, float duration, float sideways = 0.0f) {
    Channel root;
    root.boneId = 1000;
    root.kind = 4;
    // There are two keys: rest at tick 0, and the full sideways offset at the clip's end, counted
    // at 2048 ticks per second. For example, a 0.4 s clip ends at lround(819.2) = 819, and a 0.6 s
    // clip ends at 1229. The uint16 delta holds lengths up to about 32 s.
    root.keys = {Key{0, {}, {0, 0, 0}}, Key{static_cast<uint16_t>(std::lround(duration * 2048.0f)),
                                            {},
                                            {IfpWriter::translationValue(sideways), 0, 0}}};
    return {name, std::nullopt, duration, {root}, 0, 0};
}

} // namespace

std::vector<TextRecord> sampleCoverTypes() {
    return {{"Brick_(CT)",
             {{"CLASS", "EC_WEAPON"},
              {"MODEL", "Brick_(CT)"},
              {"WEAPON", "Bottle"},
              {"COLLECTABLE_TYPE", "CT_BRICK"},
              {"HOLSTER_SLOT", "NONE"}}}};
}

RwWriter::Bytes sampleCoverModels() {
    // The clump takes the record's MODEL value, "Brick_(CT)", as its name.
    return RwWriter::quadClump("Brick_(CT)", 0.1f, 0.06f, "crate");
}

std::vector<Clip> sampleCoverClips() {
    // Left walks travel negative distances: 0.8 m over 1 s when standing, and 0.5 m when crouched.
    std::vector<Clip> clips = {
        coverClip("Wall_Walk_Left", 1.0f, -0.8f),
        coverClip("Wall_Walk_Right", 1.0f, 0.8f),
        coverClip("Wall_Crouch_Walk_Left", 1.0f, -0.5f),
        coverClip("Wall_Crouch_Walk_Right", 1.0f, 0.5f),
    };
    // The transitions, holds and attacks below stay in place and last 0.4 s, 1 s and 0.6 s
    // respectively, making 38 clips in all.
    for (const char* name : {"Wall_Stand_Trans_Left", "Wall_Stand_Trans_Right", "Wall_Crouch_Trans_Left",
                             "Wall_Crouch_Trans_Right", "Wall_Stand_Trans_Quick", "Wall_Crouch_Trans_Quick",
                             "Wall_Crouch_Trans2"})
        clips.push_back(coverClip(name, 0.4f));
    for (const char* name :
         {"Wall_Stand_Left", "Wall_Stand_Right", "Wall_Stand_Fwd", "Wall_Crouch_Left", "Wall_Crouch_Right",
          "Wall_Crouch_Fwd", "Wall_Crouch_Fwd2", "Wall_Peek_Left", "Wall_Peek_Right",
          "Wall_Peek_1Handed_Left", "Wall_Peek_1Handed_Right", "Wall_Crouch_Peek_Left",
          "Wall_Crouch_Peek_Right", "Throw_Aim_T", "Throw_Charge_T", "Throw_Charge_Run_T"})
        clips.push_back(coverClip(name, 1.0f));
    for (const char* name : {"Wall_Fire_1Handed_Left", "Wall_Fire_1Handed_Right", "Wall_Crouch_Fire_1Handed",
                             "Wall_Crouch_Fire_1Handed2", "Wall_Fire_Throw_Left", "Wall_Fire_Throw_Right",
                             "Wall_Crouch_Fire_Throw", "Wall_Attack_Melee_Left", "Wall_Attack_Melee_Right",
                             "Throw_Fire_T", "Throw_Stance_Fire"})
        clips.push_back(coverClip(name, 0.6f));
    return clips;
}

void addSamplePickupSounds(ExeSample& exe) {
    // These names are appended after any names already in the bank, so their indices depend on
    // what the caller added before.
    for (const char* name :
         {"SFX_FRONTEND_PICKUP_GUN", "SFX_FRONTEND_PICKUP_MELEE", "SFX_FRONTEND_PICKUP_HEALTH"})
        exe.sfxNames.push_back(name);
}

} // namespace TestSupport
