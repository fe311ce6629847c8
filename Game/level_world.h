#pragma once

#include "Renderer/texture_store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Renderer {
class Scene;
}

// STAND-IN for the level world: the two members the asset store uses and a load that adds nothing.
namespace Game {

struct SaveRecord;

class LevelWorld {
public:
    // Loads the level in `levelFolder` (ends with a separator), adds its meshes and lights to the
    // scene and records their ids; checkpoint records, when given, are laid over the placed instances.
    void load(Renderer::Scene& scene, const std::string& levelFolder,
              const std::vector<SaveRecord>* checkpointRecords);

    // Ids of the entities this world added to the scene, in the order added.
    std::vector<int32_t> entityIds;
    // The level's own textures.
    Renderer::TextureStore textures;
};

} // namespace Game
