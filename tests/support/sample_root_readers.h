#pragma once

#include "tests/support/gxt_writer.h"
#include "tests/support/qvpk_writer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// Where the sample root keeps its tuning pack, relative to the game root (the path the base game's
// executable names).
const char* sampleTuningPackPath();
// The value the sample pack's entries are scrambled with (not the reader's fixed fallback, so that
// runs on the sample root show the reader recovering it), and the pack's files.
uint8_t sampleTuningPackScramble();
std::vector<PackedFile> sampleTuningFiles(const std::string& levelName);

// The sample level's AI node graph: a 5 x 5 grid, 4 m apart, on the floor (file z 0), areas "yard" and
// "hall", the node "gate" beside the door and the path "patrol1" over the corners.
std::vector<uint8_t> writeSampleGraph();

// The sample level's camera paths (splines.spl): intro_pan's three points, then intro_look's two.
std::vector<uint8_t> writeSampleSplines();

// The entries of the sample root's game text (levels/GLOBAL/PC_TEXT/pc_game.gxt).
std::vector<GxtEntry> sampleGameTexts();

// The sample root's tuning pack, the level list, default game text, sound-effect bank (two short sounds),
// surface materials and the sample level's AI node graph and camera paths.
void writeSampleReaderData(const std::filesystem::path& root, const char* levelName);

} // namespace TestSupport
