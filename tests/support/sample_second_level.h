#pragma once

#include "tests/support/gxt_writer.h"
#include "tests/support/qvpk_writer.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// The sample game's second level, "level02": an alley 8 m wide and 24 m long under a dusk sky (a sky box
// in its decal layer), three lamps and three crates along it, a green-lit gate area at its far end with
// the exit trigger "exit01" (radius kSampleExitRadius, kSampleExitAhead metres straight ahead of the
// player's start), and west of that end a walled yard, open onto the alley only beside the far wall,
// where hunter01 (fists only) patrols out of sight of the alley. The level's program greets the player,
// sets the goal and completes the level once the player stands in the exit. Its intro is 1.5 s of one
// colour; it has no loading picture.
inline constexpr const char* kSampleSecondLevel = "level02";
inline constexpr float kSampleExitAhead = 16.0f;
// The colour of the dusk sky and its fog.
inline constexpr std::array<uint8_t, 3> kSampleAlleySky = {150, 110, 120};
inline constexpr float kSampleExitRadius = 2.0f;
// The keys of its level text: the greeting typed out at the start and the goal.
inline constexpr const char* kSampleAlleyHelloKey = "ALLEYHI";
inline constexpr const char* kSampleAlleyGoalKey = "ALLEYGO";

// Writes the level's folder below the game root.
void writeSampleSecondLevel(const std::filesystem::path& root);

// The level's tuning-pack files: its entity types and its look (levelSetup.ini).
std::vector<PackedFile> sampleSecondLevelTuningFiles();

} // namespace TestSupport
