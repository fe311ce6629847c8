#pragma once

#include "Assets/dff_reader.h"
#include "Game/Characters/character.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game {

// A model file read once and kept, with a memo of the clump names looked up in it. Held by shared
// pointer; used from one thread (findClump writes the memo).
class DffLibrary {
public:
    // Reads options.modelPath (nothing else of the options). Null when the file cannot be read or
    // parsed or holds no clump; prints nothing.
    static std::shared_ptr<DffLibrary> load(const Character::LoadOptions& options);

    // The first clump for an empty name; otherwise the clump whose bytes hold the name (searched in
    // the raw file once per name, hit or miss). Null when there is none.
    const Assets::DffClump* findClump(const std::string& name);

    // Takes clump indexes already searched for in the same file's bytes (-1: none holds the name),
    // so that findClump does not search those names again. Names already in the memo keep theirs.
    void rememberClumps(const std::unordered_map<std::string, int32_t>& known);

    std::string path;
    std::vector<Assets::DffClump> clumps;
    std::vector<uint8_t> bytes;                                // the whole file, for name searches
    std::unordered_map<std::string, int32_t> clumpIndexByName; // -1 for a name not in the file
    uint32_t rawSearches = 0;                                  // how many names were searched in the bytes
};

} // namespace Game
