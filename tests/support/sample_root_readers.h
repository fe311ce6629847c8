#pragma once

#include <filesystem>

namespace TestSupport {

// Where the sample root keeps its tuning pack, relative to the game root (the path the base game's
// executable names).
const char* sampleTuningPackPath();

// The sample root's tuning pack, default game text, sound-effect bank (two short sounds), surface
// materials and the sample level's AI node graph.
void writeSampleReaderData(const std::filesystem::path& root, const char* levelName);

} // namespace TestSupport
