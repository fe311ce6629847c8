#pragma once

#include "Assets/sfx_bank.h"

#include <memory>
#include <string>

// STAND-IN for the level-world half of the asset store: only the sound-effect bank is held so far.
namespace Assets {

// The assets that outlive a level session; owned by main for the whole run.
class AssetStore {
public:
    AssetStore() = default;
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    // Creates the bank on first use and (re)loads it from gameRoot + "audio/PC/SFX"; the game root
    // ends with a separator.
    void loadSfxBank(const std::string& gameRoot);

    // Null until loadSfxBank has run; kept afterwards even when the load failed.
    std::unique_ptr<SfxBank> sfxBank;
};

} // namespace Assets
