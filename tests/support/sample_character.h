#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace TestSupport {

// The player's model in levels/GLOBAL/CHARPAK/ under the game root: a skinned figure 2 m tall of
// eleven bones (the root-motion bone 1000 under a top-level bone, a head 1005, hands 1035 and 1075)
// built from nine boxes (108 triangles), whose head material names no texture and whose body material
// names "player_body"; beside it a dictionary with "player_body" and "player_hed".
void writeSampleCharacter(const std::filesystem::path& gameRoot);
// That figure as one clump whose top frame has the given name.
std::vector<uint8_t> writeSampleFigure(const char* nodeName);

// The level's allanims.ifp: "Stand", "Idle", the travelling "Run_Fwd" (5 units per second), the
// one-shot "Wave", the travelling "Sprint_Fwd" (7.5), "Sneak_Walk_Fwd" (0.75) and "Sneak_Run_Fwd" (2.5),
// "Sneak_Stand", the one-shot "Sit_Down" and "Sit_Idle" in "PlayerAnims", "Stand", "Idle" and the
// fist-fighting clips in "GenHunterAnims"; the fists' grab and grapple clips on both sides.
void writeSampleAnimations(const std::filesystem::path& levelDir);

} // namespace TestSupport
