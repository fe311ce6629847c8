#pragma once

#include "Engine/sdl_events.h"
#include "Game/Characters/action_animator.h"
#include "Game/Characters/anim_keymap.h"
#include "Game/Characters/character.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/World/collision_world.h"
#include "Game/World/physics_world.h"
#include "Game/scene_progress.h"
#include "Game/session_setup.h"
#include "Game/startup_options.h"
#include "Renderer/scene.h"
#include "Renderer/ui_quad.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// STAND-IN for the level session: its load builds the camera, finds the checkpoint and the level's
// scene, loads the level world through the asset store and the player's character with its animation
// file, builds the collision world and settles the player's body on it, creates and loads the level
// runtime, takes the weather's shadow casters and fog, sets the lighting and draws one frame; it plays
// nothing yet, but offers the interface the main loop drives. Of the debug keys it has V, which shows and
// hides the player's collision box.
namespace Renderer {
class Camera;
class VulkanRenderer;
} // namespace Renderer
namespace Audio {
class AudioEngine;
}
namespace Assets {
class AssetStore;
}

namespace Game {

// STAND-IN for the session's cut-scene state: never opens. (Named apart from the real
// `CutscenePlayer`, which lives in the same library.)
struct CutsceneStandIn {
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
    // Unloads the level it loaded and frees the GPU buffers of what is left in its scene.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Later steps of the level load go between the ones done here, in their order.
    bool load(const SessionSetup& setup);
    // The player's character and the animation file it plays from (game_session_player.cpp).
    void loadPlayer();
    // Stores the lighting mode in the session and the scene and sets the scene's light for it.
    void setLightingMode(int32_t mode);
    // STAND-IN: the player's character, then the level runtime with the settled body as the player.
    void update(float dt);
    void handleEvent(const Engine::Event& event);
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
    Renderer::Camera* camera = nullptr; // owned by the scene
    std::shared_ptr<SaveFile> checkpoint;
    bool newCheckpoint = false;
    float levelCompleteFade = 0; // seconds since the level was completed
    bool levelFailed = false;
    CutsceneStandIn cutscene;
    MusicPlayer music;

    bool levelMode = false;         // a level, not the character-only rig
    bool levelAssetsLoaded = false; // the level world came from the asset store
    std::string levelFolder;        // game root + "levels/" + level + "/"
    std::string levelName;
    std::array<float, 3> levelAmbient{}; // the scene's ambient colour after the level's load
    int32_t lightingMode = 2;
    int32_t sceneIndex = -1; // the level's 0-based place in the level list, -1 when it is not listed
    std::unique_ptr<LevelRuntime> runtime;
    std::unique_ptr<Character> player;
    std::shared_ptr<Assets::IfpFile> animations; // empty when the file did not load
    bool collisionMeshView = false;

    // The player's character animation (session_character.cpp): "Stand" in a level; the keymap's
    // actions in the character-only rig.
    AnimKeymap keymap;
    ActionAnimator animator{keymap};
    void startCharacterAnimation();
    bool triggerAnimationKey(const Engine::Event& event);
    void updateCharacter(float dt);

    // The level runtime's life as far as the session drives it (session_runtime.cpp): the player's
    // start point and the runtime's load, its start with the run-script list, and each frame the camera
    // copy, the player's snapshot, the update and the takes.
    void loadRuntime();
    void loadInventory(const SessionSetup& setup);
    void takeCombatRequests();
    void placePlayerAt();
    void startRuntime();
    PlayerSnapshot playerSnapshot() const;
    void updateRuntime(float dt);
    // STAND-IN: the runtime's requests, taken after each update and dropped until the session plays them,
    // except a forced weather, whose fog the scene takes (session_requests.cpp).
    void takeRuntimeRequests();
    void applyWeatherFog(const LevelWeather& weather);

    // Checkpoints and the crane as far as the session drives them (session_checkpoints.cpp).
    std::shared_ptr<SaveFile> takeCheckpoint();
    void takeSavePointCheckpoint();
    void restoreCheckpoint();
    void updateCrane(float dt);

    // The body's world first: the collision world keeps a pointer to the player's body in it.
    PhysicsWorld physicsWorld;
    CollisionWorld collision;
};

} // namespace Game
