#pragma once

#include <filesystem>

namespace TestSupport {

// The folder name of the sample root's one level (the engine's default scene-1 level).
const char* sampleLevelName();

// Writes a minimal game root: levels/, audio/, pictures/ and initscripts/ with the small files that
// the engine's readers know so far.
void writeSampleRoot(const std::filesystem::path& root);

} // namespace TestSupport
