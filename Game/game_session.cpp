/*
 * Builds and drives one level session. load runs the start-up in a fixed order: camera,
 * checkpoint, level assets, player, collision, runtime, lighting, and one drawn frame. update and
 * handleEvent then run each frame, and the destructor undoes the load. A level and the
 * character-only rig share the camera and player steps. Only a level gets assets, settling, the
 * runtime and lighting, so update skips the runtime in the rig.
 */
#include "Game/game_session.h"

#include "Assets/asset_store.h"
#include "Assets/record_text.h"
#include "Game/Tables/level_list.h"
#include "Game/World/level_world.h"
#include "Game/exe_tables.h"
#include "Game/options_block.h"
#include "Game/save_file.h"
#include "Game/startup_options.h"
#include "Renderer/camera.h"
#include "Renderer/vulkan_renderer.h"

#include <iostream>

namespace Game {

// Release runs in reverse of the load: runtime textures first, then the level's assets only if
// load reached them, then the GPU buffers of any entities still in the scene.
GameSession::~GameSession() {
    releaseMouse();
    if (runtime)
        for (uint32_t id : runtime->textureIds())
            renderer.releaseTexture(id);
    if (levelAssetsLoaded)
        assets.unloadLevel(scene, &renderer);
    renderer.releaseEntities(scene.entities);
}

bool GameSession::load(const SessionSetup& setup) {
    levelMode = !setup.characterOnly;
    levelName = setup.level;
    levelFolder = options.gameRoot + "levels/" + setup.level + "/";

    // Stays -1 when the list fails to load or no entry matches; level numbers are 1-based, so
    // scene 3 gives index 2.
    sceneIndex = -1;
    if (auto list = loadLevelList(options.gameRoot + "initscripts/LEVELS/levels.txt", nullptr))
        for (const LevelEntry& entry : list.value())
            if (Assets::iequals(entry.levelName, levelName))
                sceneIndex = entry.sceneNumber - 1; // the last match wins

    std::cerr << "session: " << (levelMode ? "level " + levelName : std::string("character-only rig"));
    if (!setup.savePath.empty())
        std::cerr << " from save " << setup.savePath;
    std::cerr << "\n";

    auto newCamera = std::make_unique<Renderer::Camera>();
    camera = newCamera.get();
    scene.add(std::move(newCamera));
    // Widescreen picks the smaller field of view; the aspect comes from the window size, and the
    // far plane is 1000 in a level but 100 in the rig.
    const bool widescreen = options.optionsBlock[OptionWord::Widescreen] == 1;
    camera->setPerspective(static_cast<float>(options.width) / static_cast<float>(options.height),
                           widescreen ? 45.091278f : 50.0f, 0.1f, levelMode ? 1000.0f : 100.0f);
    camera->setPose({0.0f, 4.0f, 10.0f}, 0.0f, 0.0f, 0.0f);
    camera->refresh();

    checkpoint = setup.checkpoint;
    // A checkpoint passed in by the setup wins; a save file is only kept when it loads and has
    // records.
    if (!checkpoint && !setup.savePath.empty()) {
        auto save = std::make_shared<SaveFile>();
        if (save->load(setup.savePath) && !save->records.empty())
            checkpoint = std::move(save);
        else
            std::cerr << "session: no checkpoint in " << setup.savePath << "\n";
    }

    if (levelMode) {
        assets.loadLevel(levelFolder, scene, &renderer, checkpoint ? &checkpoint->records : nullptr);
        levelAssetsLoaded = true;
    }
    loadPlayer();
    // The player must exist before its body is settled, and the body before loadRuntime places it;
    // runtime must exist before its weather is read below.
    if (levelMode) {
        startCharacterAnimation();
        if (assets.levelWorld)
            collision.settlePlayer(levelFolder, *assets.levelWorld, physicsWorld, scene);

        loadRuntime();
        loadInventory(setup);
        restoreCheckpoint();

        if (assets.levelWorld)
            assets.levelWorld->reportShadowCasters(runtime->weather.shadowProps);
        applyWeatherFog(runtime->weather);
        startRuntime();

        // Captured after the level's load so lighting modes 0 and 2 can bring it back later.
        levelAmbient = {scene.ambientColour[0], scene.ambientColour[1], scene.ambientColour[2]};
        setLightingMode(options.lighting);
    } else {
        startCharacterAnimation();
    }

    // One frame puts the level's meshes and textures on the GPU before the first update.
    renderer.beginFrame();
    renderer.render(scene, renderer.quads());
    renderer.endFrame();
    renderer.quads().clear();
    return true;
}

void GameSession::update(float dt) {
    updateCharacter(dt);
    if (runtime)
        updateRuntime(dt);
}

void GameSession::handleEvent(const Engine::Event& event) {
    // Only fresh key presses count; repeats and other events are dropped, and keys other than V go
    // to the animator.
    if (event.type != Engine::EventType::KeyDown || event.key.repeat)
        return;
    if (event.key.key == Engine::Keycode::V) {
        collisionMeshView = !collisionMeshView;
        collision.setDebugMeshVisible(collisionMeshView);
        return;
    }
    triggerAnimationKey(event);
}

// Modes 0 and 2 restore the level's ambient and leave the sun as it was; 1 and 3 set a fixed sun
// and ambient; any other value is only stored and logged as "?". The lambda keeps the ambient's
// fourth component.
void GameSession::setLightingMode(int32_t mode) {
    lightingMode = mode;
    scene.lightingMode = static_cast<uint32_t>(mode);
    const auto ambient = [this](std::array<float, 3> colour) {
        scene.ambientColour = {colour[0], colour[1], colour[2], scene.ambientColour[3]};
    };
    const char* name = "?";
    switch (mode) {
    case 0:
    case 2:
        name = mode == 0 ? "original" : "mixed";
        ambient(levelAmbient);
        break;
    case 1:
        name = "midday";
        scene.sunDirection = {-0.2f, -1.0f, -0.4f};
        scene.sunColour = {1.0f, 0.95f, 0.8f};
        scene.sunIntensity = 4.0f;
        ambient({0.5f, 0.5f, 0.5f});
        break;
    case 3:
        name = "dynamic";
        scene.sunDirection = {0.35f, -1.0f, 0.25f};
        scene.sunColour = {0.45f, 0.55f, 0.8f};
        scene.sunIntensity = 0.8f;
        ambient({0.025f, 0.03f, 0.045f});
        break;
    default:
        break;
    }
    std::cerr << "session: lighting " << name << "\n";
}

} // namespace Game
