#pragma once

#include "Game/session_setup.h"
#include "Renderer/scene.h"

#include <memory>

// STAND-IN for the level session.
namespace Renderer {
class VulkanRenderer;
}
namespace Audio {
class AudioEngine;
}
namespace Assets {
class AssetStore;
}

namespace Game {

struct StartupOptions;

class GameSession {
public:
    GameSession(const StartupOptions& options, Renderer::VulkanRenderer& renderer, Audio::AudioEngine& audio,
                Assets::AssetStore& assets)
        : options(options), renderer(renderer), audio(audio), assets(assets) {}
    bool load(const SessionSetup&) { return true; }
    void update(float) {}

    const StartupOptions& options;
    Renderer::VulkanRenderer& renderer;
    Audio::AudioEngine& audio;
    Assets::AssetStore& assets;
    Renderer::Scene scene;
    std::shared_ptr<SaveFile> checkpoint;
};

} // namespace Game
