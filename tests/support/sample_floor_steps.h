#pragma once

#include "Game/Tables/exe_tables.h"
#include "Game/World/surface_materials.h"
#include "tests/support/log_text.h"

#include <string>
#include <vector>

namespace TestSupport {

// The bank names of the samples that steps on the sample level's floor play: the class of its texture
// "floor" from mat.bin, that class's footstep range, the names from sfx.lst. Empty when a file does not
// read or the class has no footsteps.
inline std::vector<std::string> sampleFloorStepNames(const std::string& root) {
    Game::SurfaceMaterials materials;
    if (!materials.load(root + "levels/GLOBAL/DATA/mat.bin"))
        return {};
    const auto [first, last] = Game::SurfaceMaterials::footstepSounds(materials.find("floor"));
    const std::vector<std::string> names = Game::ExeTables::readSfxList(root + "audio/PC/SFX/sfx.lst");
    if (first < 0 || size_t(last) >= names.size())
        return {};
    return {names.begin() + first, names.begin() + last + 1};
}

// How many "[sound] <name>" lines of the log name one of `names`.
inline size_t soundLinesOf(const std::string& log, const std::vector<std::string>& names) {
    size_t count = 0;
    for (const std::string& name : names)
        count += countOf(log, "[sound] " + name + "\n");
    return count;
}

} // namespace TestSupport
