#pragma once

#include "Assets/sfx_bank.h"

#include <memory>
#include <string>
#include <vector>

namespace Renderer {
class Scene;
class VulkanRenderer;
} // namespace Renderer

namespace Game {

class LevelWorld;
struct SaveRecord;

// The assets that outlive a level session, owned by main for the whole run: the loaded level world
// and the sound-effect bank. Main thread only.
class AssetStore {
public:
    AssetStore();
    ~AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    // Replaces the loaded level by the one in `levelFolder` (ends with a separator). The renderer may be
    // null; checkpoint records, when given, go to the world's load unchanged.
    void loadLevel(const std::string& levelFolder, Renderer::Scene& scene, Renderer::VulkanRenderer* renderer,
                   const std::vector<SaveRecord>* checkpointRecords = nullptr);
    // Takes the loaded level's entities out of the scene (and its meshes and textures off the GPU when a
    // renderer is given) and frees the world; nothing when no level is loaded.
    void unloadLevel(Renderer::Scene& scene, Renderer::VulkanRenderer* renderer);

    // Creates the bank on first use and (re)loads it from gameRoot + "audio/PC/SFX"; the game root
    // ends with a separator.
    void loadSfxBank(const std::string& gameRoot);

    // Null when no level is loaded.
    std::unique_ptr<LevelWorld> levelWorld;
    // Null until loadSfxBank has run; kept afterwards even when the load failed.
    std::unique_ptr<Assets::SfxBank> sfxBank;
};

} // namespace Game
