#pragma once

#include <filesystem>

namespace TestSupport {

// Writes the sample level's own files into its folder: a texture dictionary (pak/scene1pc.txd), a world
// (scene1.bsp: a 20 m floor and three walls), a model file with a crate (pak/modelspc.dff), its
// collision entry and the player's (collisions.col) and three placed instances (entity.inst).
void writeSampleLevel(const std::filesystem::path& levelDir);

} // namespace TestSupport
