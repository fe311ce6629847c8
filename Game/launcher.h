#pragma once

#include "Game/video_modes.h"

#include <optional>
#include <vector>

// STAND-IN for the launcher window: no dialog, the loaded choice is taken as chosen.
namespace Game {

struct ExeTables;

namespace Launcher {
std::vector<DisplayInfo> enumerateDisplays();
std::optional<DisplayChoice> run(const ExeTables& tables, const std::vector<DisplayInfo>& displays,
                                 const DisplayChoice& current);
} // namespace Launcher

} // namespace Game
