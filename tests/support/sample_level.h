#pragma once

#include <filesystem>

namespace TestSupport {

// Writes the sample level's own files into its folder: a texture dictionary (pak/scene1pc.txd) and a
// world (scene1.bsp: a 20 m floor and three walls).
void writeSampleLevel(const std::filesystem::path& levelDir);

} // namespace TestSupport
