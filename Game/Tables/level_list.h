#pragma once

#include "Assets/game_text.h"
#include "Assets/value_or_status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// One scene of the level list.
struct LevelEntry {
    int32_t sceneNumber = 0; // 1-based position among the LEVEL lines
    std::string levelName;   // the level's folder under levels/, lower-cased
    std::string title;       // the scene's title from the game text, or empty
};

// A title is one line on the scene-select page and the loading screen: each of its two texts is taken
// up to this many bytes. Keys of the game text may share one long text, and a copy of it per scene
// would grow without bound.
inline constexpr size_t kSceneTitleTextBytes = 127;

// Reads the "LEVEL <name>" lines of the level list (initscripts/LEVELS/levels.txt); titles come from
// LVL_<n> and LVL_<n>A when gameText is given. Errors: 3 "cannot open <path>", 2 "no LEVEL lines in
// <path>".
Assets::ValueOrStatus<std::vector<LevelEntry>> loadLevelList(const std::string& path,
                                                             const Assets::GameText* gameText);

} // namespace Game
