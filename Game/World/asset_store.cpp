/*
 * Owns the loaded level world and the sound-effect bank across level changes. loadLevel always
 * unloads the current level first, then builds a fresh LevelWorld and lets it fill the scene.
 * unloadLevel releases GPU resources before removing entities from the scene, and frees the world
 * only after that.
 */
#include "Game/World/asset_store.h"

#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/vulkan_renderer.h"

#include <iostream>

namespace Game {

AssetStore::AssetStore() = default;

AssetStore::~AssetStore() {
    sfxBank.reset();
    levelWorld.reset();
}

void AssetStore::unloadLevel(Renderer::Scene& scene, Renderer::VulkanRenderer* renderer) {
    if (!levelWorld)
        return;
    // The ids are copied out first. The same list then serves for mesh release, scene removal and
    // the logged count.
    const std::vector<uint32_t> ids(levelWorld->entityIds.begin(), levelWorld->entityIds.end());
    if (renderer) {
        // Meshes are looked up before removeIds, while their entities are still in the scene. Ids
        // that are not meshes are skipped.
        for (uint32_t id : ids)
            if (auto* mesh = dynamic_cast<Renderer::Mesh*>(scene.find(id)))
                renderer->releaseMesh(*mesh);
        for (uint32_t textureId : levelWorld->textures.ids())
            renderer->releaseTexture(textureId);
    }
    scene.removeIds(ids);
    std::cout << "[assets] level unloaded: freed " << ids.size() << " entities\n";
    levelWorld.reset();
}

void AssetStore::loadLevel(const std::string& levelFolder, Renderer::Scene& scene,
                           Renderer::VulkanRenderer* renderer,
                           const std::vector<SaveRecord>* checkpointRecords) {
    unloadLevel(scene, renderer);
    levelWorld = std::make_unique<LevelWorld>();
    levelWorld->load(scene, levelFolder, checkpointRecords);
    std::cout << "[assets] level loaded: " << levelFolder << " entities=" << levelWorld->entityIds.size()
              << "\n";
}

void AssetStore::loadSfxBank(const std::string& gameRoot) {
    if (!sfxBank)
        sfxBank = std::make_unique<Assets::SfxBank>();
    const std::string folder = gameRoot + "audio/PC/SFX";
    // On failure the bank object is kept, so a later call loads into it again.
    if (sfxBank->load(folder))
        std::cout << "[assets] SFX bank loaded: " << sfxBank->records.size() << " samples\n";
    else
        std::cerr << "[assets] WARNING: could not load SFX bank from " << folder << "\n";
}

} // namespace Game
