#pragma once

#include "Engine/sdl_events.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/exe_tables.h"
#include "Game/scene_progress.h"
#include "Game/session_setup.h"
#include "Game/startup_options.h"
#include "Renderer/scene.h"
#include "Renderer/ui_quad.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// STAND-IN for the level session: loads and plays nothing, but offers the interface the main loop
// drives.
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

// STAND-IN for the cut-scene player: never opens.
struct CutscenePlayer {
    bool open = false;
    bool closed = false;
};

// STAND-IN for the level music player.
struct MusicPlayer {
    void reset(Audio::AudioEngine&) {}
};

class GameSession {
public:
    GameSession(const StartupOptions& options, Renderer::VulkanRenderer& renderer, Audio::AudioEngine& audio,
                Assets::AssetStore& assets)
        : options(options), renderer(renderer), audio(audio), assets(assets) {}
    bool load(const SessionSetup& setup) {
        checkpoint = setup.checkpoint;
        if (!setup.characterOnly)
            loadLevelRuntime(setup.level);
        return true;
    }
    // The level load's steps that exist so far: a new level runtime, its setup, its load.
    void loadLevelRuntime(const std::string& level) {
        runtime = std::make_unique<LevelRuntime>();
        LevelRuntime::Setup runtimeSetup;
        runtimeSetup.levelName = level;
        runtimeSetup.levelFolder = options.gameRoot + "levels/" + level + "/";
        runtimeSetup.packPath = options.gameRoot + ExeTables::instance().tuningPackPath;
        runtimeSetup.gameRoot = options.gameRoot;
        runtime->load(runtimeSetup);
    }
    void update(float) {}
    void handleEvent(const Engine::Event&) {}
    void buildRenderList(std::vector<Renderer::UiQuad>&) {}
    std::vector<std::string> messageLines() const { return {}; }
    std::array<CarriedItem, 4> resultTexts() const { return {}; }
    SceneResult writeResults() const { return {}; }
    void releaseMouse() {}

    const StartupOptions& options;
    Renderer::VulkanRenderer& renderer;
    Audio::AudioEngine& audio;
    Assets::AssetStore& assets;
    Renderer::Scene scene;
    std::shared_ptr<SaveFile> checkpoint;
    bool newCheckpoint = false;
    float levelCompleteFade = 0; // seconds since the level was completed
    bool levelFailed = false;
    CutscenePlayer cutscene;
    MusicPlayer music;
    std::unique_ptr<LevelRuntime> runtime;
};

} // namespace Game
