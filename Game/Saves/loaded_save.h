#pragma once

#include "Game/Saves/save_file.h"

#include <string>
#include <vector>

namespace Renderer {
class Scene;
}

namespace Game {

class GameEntity;

// A base-game save turned into scene entities, one per record, and written back from them.
struct LoadedSave {
    // Loads the save and adds an entity for every record not named "NUL" to the scene (which owns
    // them), printing a summary. A failed load prints one line and changes nothing.
    bool load(const std::string& path, Renderer::Scene& scene);
    // Copies every entity's position, rotation and health into its record and saves the file. The
    // scene of the last load must still hold the entities.
    bool writeBack(const std::string& path);

    SaveFile file;
    std::vector<GameEntity*> entities; // at the record's index; null for "NUL" records; not owned
    GameEntity* player = nullptr;      // the last player record's entity; not owned
    bool loaded = false;
};

} // namespace Game
