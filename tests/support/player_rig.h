#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// One clip of the player rig's animation file: its length, and how far its root bone (1000) travels
// forward and rises over that length.
struct RigClip {
    std::string name;
    float duration = 1.0f;
    float travel = 0.0f; // metres along the model's forward axis
    float rise = 0.0f;   // metres up
};

// The player's grapple and knock-down clips of the fists, with lengths the tests work with.
std::vector<RigClip> grappleAndKnockDownClips();

// A small skinned player model of four bones under its top frame: the root-motion bone 1000, the
// pelvis 1001 (0.95 m up) and the two hands 1075 and 1095; one 0.4 x 1.8 x 0.3 m box skinned to the
// pelvis, textured "rig_body" from the dictionary beside it.
std::vector<uint8_t> playerRigModel();
// An animation file whose block "PlayerAnims" holds the clips.
std::vector<uint8_t> playerRigAnimations(const std::vector<RigClip>& clips);
// Writes the model as <path> with its dictionary beside it (same name, ".txd").
void writePlayerRigModel(const std::filesystem::path& path);

} // namespace TestSupport
