#pragma once

#include <string>

// STAND-IN for the asset store: holds the game root, loads nothing.
namespace Assets {

class AssetStore {
public:
    explicit AssetStore(std::string gameRoot) : m_gameRoot(std::move(gameRoot)) {}
    bool loadSfxBank() { return true; }
    const std::string& gameRoot() const { return m_gameRoot; }

private:
    std::string m_gameRoot;
};

} // namespace Assets
