#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

namespace TestSupport {

// The yard's sky: the colour of its fog and of the sky box around it.
inline constexpr std::array<uint8_t, 3> kSampleYardSky = {96, 120, 160};

// The yard's exit: a trigger 8.2 m south of the player's start (file (0, -8.2), its sphere raised 1 m to
// where the runtime tests the player), which the level's program completes the level on from 5 s in.
// The player starts facing it; it reaches the yard's south barrier (10 m ahead), so a player who walks
// straight ahead stops inside it, and the floor under it is a green square (kSampleYardExitGreen).
inline constexpr const char* kSampleYardExit = "exit01";
inline constexpr float kSampleYardExitAhead = 8.2f;
inline constexpr float kSampleYardExitRadius = 2.0f;
// The colour of the exit's square on the floor, a decal lit regardless of the lamps.
inline constexpr std::array<uint8_t, 3> kSampleYardExitGreen = {110, 230, 110};

// Writes the sample level's own files into its folder: texture dictionaries (pak/scene1pc.txd: floor,
// wall, crate_shadow, sky; pak/modelspc.txd: crate), a world (scene1.bsp: a 20 m floor, three walls and
// an invisible barrier on the south side), a decal layer (scene2.bsp: the crate's painted shadow and a
// sky box 100 m out), a model
// file with a crate, a door and a lamp (pak/modelspc.dff), the crate's, the lamp's, a movable cart's
// and the player's collision entries (collisions.col) and the placed instances: the player, crate01,
// door01, a lamp with a spot light (lamp01) and one without (lamp02) in entity.inst, crate02 and the
// cart (cart01, not drawn) and, last, the exit in entity2.inst.
void writeSampleLevel(const std::filesystem::path& levelDir);

} // namespace TestSupport
