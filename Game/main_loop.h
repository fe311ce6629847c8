#pragma once

#include "Game/session_setup.h"

#include <memory>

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

class Frontend;
class GameSession;
class SceneProgress;
class SaveFile;
struct PerfOverlay;
struct StartupOptions;

// STAND-IN: replaces the running level session with a new one built from the setup.
struct SessionStarter {
    Frontend& frontend;
    SceneProgress& progress;
    SessionSetup& currentSetup;
    Renderer::VulkanRenderer& renderer;
    std::unique_ptr<GameSession>& session;
    StartupOptions& options;
    Audio::AudioEngine& audio;
    Assets::AssetStore& assets;
    std::shared_ptr<SaveFile>& lastCheckpoint;

    void operator()(SessionSetup& setup);
};

// STAND-IN for the frame loop: returns at once.
void runMainLoop(SessionStarter& startSession, PerfOverlay& overlay, uint64_t startTimeNs);

} // namespace Game
