#pragma once

#include "Assets/bsp_world.h"

#include <algorithm>
#include <array>
#include <string>

namespace TestSupport {

// A level's world centre as the engine takes it: the middle of its sectors' bounds (0 without a world).
inline std::array<float, 3> worldCentre(const std::string& levelFolder) {
    const auto world = Assets::readBspWorld(levelFolder + "scene1.bsp");
    std::array<float, 3> low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    if (world)
        for (const auto& sector : world.value().sectors)
            for (size_t k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], sector.boundsMin[k]);
                high[k] = std::max(high[k], sector.boundsMax[k]);
            }
    return {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
}

} // namespace TestSupport
