#pragma once

#include <filesystem>

namespace TestSupport {

// The folder name of the sample root's one level (the engine's default scene-1 level).
const char* sampleLevelName();

// Writes a minimal game root: levels/, audio/, pictures/ and initscripts/ with the small files that
// the engine's readers know so far.
void writeSampleRoot(const std::filesystem::path& root);

// The sample's own script constants, which give its items their weapon codes: the blade a knife's
// (ct_sample_blade 18), the pistol 40 (ct_glock) and the brick 56 (ct_brick). writeSampleRoot writes
// them to the root's "script_constants.txt", which run.sh hands to the program with --script-constants
// so that the program's own config stays as shipped.
const char* sampleScriptConstants();

} // namespace TestSupport
