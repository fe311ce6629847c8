/*
 * Creates the sound-effect bank on first use, loads it from the game root's audio/PC/SFX folder
 * and prints its sample count or a warning.
 */
#include "Assets/asset_store.h"

#include <iostream>

namespace Assets {

void AssetStore::loadSfxBank(const std::string& gameRoot) {
    if (!sfxBank)
        sfxBank = std::make_unique<SfxBank>();
    const std::string folder = gameRoot + "audio/PC/SFX";
    if (sfxBank->load(folder))
        std::cout << "[assets] SFX bank loaded: " << sfxBank->records.size() << " samples\n";
    else
        std::cerr << "[assets] WARNING: could not load SFX bank from " << folder << "\n";
}

} // namespace Assets
