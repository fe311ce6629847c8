// The level load: a fresh session becomes a playable level or the character-only rig.
#include "Assets/record_text.h"
#include "Assets/txd_reader.h"
#include "Game/Saves/languages.h"
#include "Game/Saves/options_block.h"
#include "Game/Saves/save_file.h"
#include "Game/Session/game_session.h"
#include "Game/Tables/exe_tables.h"
#include "Game/Tables/level_list.h"
#include "Game/Tables/ped_anim_table.h"
#include "Game/World/asset_store.h"
#include "Game/World/level_world.h"
#include "Math/angles.h"
#include "Renderer/camera.h"
#include "Renderer/vulkan_renderer.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace Game {

namespace {

// Together these let placePlayerAt lower its probe at most 400 × 0.25 = 100 m below its starting
// point.
constexpr int kPlayerAtTries = 400;
constexpr float kPlayerAtStep = 0.25f;

// The health stored with a checkpoint: the first integer of the last "Player_Inst" whose list is not
// empty and starts at 1 or more; 0 without one.
float checkpointHealth(const LevelWorld& world) {
    float health = 0.0f;
    for (const Assets::InstRecord& instance : world.instances)
        if (instance.className == "Player_Inst" && !instance.params.empty() && instance.params[0] >= 1)
            health = static_cast<float>(instance.params[0]);
    return health;
}

// Finds the level in levels.txt case-insensitively and turns the list's 1-based scene number into
// a 0-based index. It gives -1 when the list can't be read or the level isn't listed.
int32_t sceneIndexOf(const std::string& gameRoot, const std::string& level) {
    int32_t index = -1;
    if (auto list = loadLevelList(gameRoot + "initscripts/LEVELS/levels.txt", nullptr))
        for (const LevelEntry& entry : list.value())
            if (Assets::iequals(entry.levelName, level))
                index = entry.sceneNumber - 1; // the last match wins
    return index;
}

} // namespace

// Builds the session in a fixed order: camera, checkpoint, level assets, player, then for levels
// the runtime and everything that reads its tuning. It returns false only when a level has no
// collision world; the character-only rig always returns true.
bool GameSession::load(const SessionStart& setup) {
    levelMode = !setup.characterOnly;
    levelName = setup.level;
    levelFolder = options.gameRoot + "levels/" + setup.level + "/";
    sceneIndex = sceneIndexOf(options.gameRoot, levelName);
    directorMilestonesDrawn = false; // 4
    // Must follow the sceneIndexOf call above, and receives -1 unchanged for an unlisted level.
    executionPrompts = ExecutionPromptPlan::forScene(sceneIndex);

    std::cerr << "session: " << (levelMode ? "level " + levelName : std::string("character-only rig"));
    if (!setup.savePath.empty())
        std::cerr << " from save " << setup.savePath;
    std::cerr << "\n";

    auto newCamera = std::make_unique<Renderer::Camera>();
    // The raw pointer is taken before the unique_ptr is moved into the scene, after which
    // newCamera is empty.
    camera = newCamera.get();
    scene.add(std::move(newCamera));
    // Option word value 1 selects the narrower field of view. Levels also get a far plane of 1000
    // where the rig gets 100.
    const bool widescreen = options.optionsBlock[OptionWord::Widescreen] == 1;
    camera->setPerspective(static_cast<float>(options.width) / static_cast<float>(options.height),
                           widescreen ? 45.091278f : 50.0f, 0.1f, levelMode ? 1000.0f : 100.0f);
    camera->setPose({0.0f, 4.0f, 10.0f}, 0.0f, 0.0f, 0.0f);
    camera->refresh();

    // A checkpoint passed in by the caller wins. The save file is read only when none was given,
    // and is kept only if it loads and holds records.
    checkpoint = setup.checkpoint;
    if (!checkpoint && !setup.savePath.empty()) {
        auto save = std::make_shared<SaveFile>();
        if (save->load(setup.savePath) && !save->records.empty())
            checkpoint = std::move(save);
        else
            std::cerr << "session: no checkpoint in " << setup.savePath << "\n";
    }

    if (levelMode) {
        // Passes the checkpoint's records, or a null pointer when there is no checkpoint.
        assets.loadLevel(levelFolder, scene, &renderer, checkpoint ? &checkpoint->records : nullptr);
        levelAssetsLoaded = true;
    }
    // Runs in both modes, and before any clip speed is probed, since the probes query the player's
    // clips.
    loadPlayer();

    if (levelMode) {
        // The run, sprint and sneak speeds come from probing the named clips; only the jump speed
        // is a fixed 4.5.
        probeClipSpeed("Run_Fwd", motion.runSpeed);
        probeClipSpeed("Sprint_Fwd", motion.sprintSpeed);
        probeClipSpeed("Sneak_Walk_Fwd", motion.sneakWalkSpeed);
        motion.jumpSpeed = 4.5f;
        probeClipSpeed("Sneak_Run_Fwd", motion.sneakRunSpeed);
        std::cerr << "session: speeds move " << motion.runSpeed << " run " << motion.sprintSpeed << " sneak "
                  << motion.sneakWalkSpeed << " sneak-run " << motion.sneakRunSpeed << " m/s\n";
        startCharacterAnimation();
        // Settling needs the level world. placeAtSpawn then reads the settled body's position.
        if (assets.levelWorld)
            collision.settlePlayer(levelFolder, *assets.levelWorld, physicsWorld, scene);
        placeAtSpawn();
        placePlayerAt();

        // The runtime is created here but loaded only at runtime->load below. Its setup borrows
        // pointers to runtimePictures, inventoryHud.text and effectPictures, so each of these must
        // be filled before that call.
        runtime = std::make_unique<LevelRuntime>();
        LevelRuntime::Setup runtimeSetup;
        fillRuntimeSetup(runtimeSetup);
        PedAnimTable& pedClips = PedAnimTable::instance();
        if (pedClips.clips.empty() && !pedClips.load(options.pedAnims))
            std::cerr << "session: cannot read " << options.pedAnims << "\n";
        // The HUD and the level's item halos share one read of the front-end pictures: the runtime gets
        // copies of the few it keeps, the HUD takes the pixels of all.
        Assets::TxdResult frontEndPictures = Assets::loadTxd(options.gameRoot + "pictures/frontend_pc.txd");
        // The runtime's copies are taken before the result is moved into loadHudArt, which also
        // fills inventoryHud.text used just below.
        const bool frontEndRead = frontEndPictures.has_value();
        std::vector<Assets::TxdImage> runtimePictures;
        if (frontEndRead)
            runtimePictures = LevelRuntime::keptFrontEndPictures(frontEndPictures.value());
        loadHudArt(std::move(frontEndPictures));
        if (frontEndRead)
            runtimeSetup.frontEndPictures = &runtimePictures;
        // The inventory's default game text and the gun effects' dictionary are files the runtime
        // reads as well: it takes the tables already read instead of reading them again.
        if (!inventoryHud.text.entries.empty())
            runtimeSetup.defaultGameText = &inventoryHud.text;
        // The runtime borrows this dictionary first, and only after runtime->load is it moved into
        // loadGunFx.
        Assets::TxdResult effectPictures = Assets::loadTxd(options.gameRoot + GunFx::kDictionaryPath);
        if (effectPictures)
            runtimeSetup.effectPictures = &effectPictures.value();
        if (assets.levelWorld)
            decals.reset(&scene, &renderer, assets.levelWorld.get(), &hud.art);
        loadFont();
        if (!directorSpeech.load(options.directorSpeech))
            std::cerr << "session: no director speech table (" << options.directorSpeech << ")\n";
        runtime->load(runtimeSetup);
        loadGunFx(std::move(effectPictures));

        const TypeData& tuning = runtime->typeData;
        // Built from the runtime's type data, so it can only come after runtime->load.
        stamina = StaminaMeter{tuning.staminaTotalSprintTime, tuning.staminaRecoveryRunning,
                               tuning.staminaRecoveryMoving, tuning.staminaRecoveryStill,
                               tuning.staminaRecoveryPause};
        playerLoudness = 0.0f;
        acousticProbe.reset();
        playerSfxCue.reset();

        if (!options.noMusic && !music.load(options.gameRoot, setup))
            std::cerr << "session: no music for " << levelName << "\n";
        collision.doors = &runtime->doors; // the doors push the player's sphere out from now on
        loadInventory(setup);
        if (assets.levelWorld)
            assets.levelWorld->reportShadowCasters(runtime->weather.shadowProps);
        applyWeatherFog(runtime->weather);
        applyFogOverride();
        runtime->aiLog = options.aiLog;
        // Comes after the inventory, shadow casters, weather fog and fog override are set, and
        // before startRuntime.
        restoreCheckpoint();
        startRuntime();

        // Records the scene's ambient colour as it stands at this point, before setLightingMode
        // runs.
        levelAmbient = {scene.ambientColour[0], scene.ambientColour[1], scene.ambientColour[2]};
        setLightingMode(options.lighting);
        openIntro();
    } else {
        startCharacterAnimation();
    }

    // The camera option holds a position followed by yaw and pitch in degrees, which are converted
    // to radians here.
    if (options.hasCamera) {
        debugCamera.position = {options.camera[0], options.camera[1], options.camera[2]};
        debugCamera.yaw = options.camera[3] * Math::kRadiansPerDegree;
        debugCamera.pitch = options.camera[4] * Math::kRadiansPerDegree;
        testCamera = true;
    }

    // A level without a world has nothing to stand on: whoever started it must not play it.
    if (levelMode && (!assets.levelWorld || assets.levelWorld->collisionTriangles.empty())) {
        std::cerr << "session: no world to stand on in " << levelFolder << "scene1.bsp\n";
        return false;
    }

    // One frame puts the level's meshes and textures on the GPU before the first update.
    renderer.beginFrame();
    renderer.render(scene, renderer.quads());
    renderer.endFrame();
    // Clears the quads drawn in this warm-up frame so they don't carry into the first real frame.
    renderer.quads().clear();
    return true;
}

// Puts the player at the collision body's position with yaw and pitch 0, or at (0,12,0) when there
// is no body.
void GameSession::placeAtSpawn() {
    const Math::Vector3 start =
        collision.playerBody ? collision.playerBody->position : Math::Vector3{0.0f, 12.0f, 0.0f};
    motion.place(start, 0.0f, 0.0f);
}

// Starts 1 m above the requested height, or 6 m above the current position when the height is NaN.
// It then steps down 0.25 m until moveSphere returns true or 400 tries pass. A height of 10 starts
// the probe at 11; if the fifth try is the first to succeed, the player is placed at 10.
void GameSession::placePlayerAt() {
    if (!options.hasPlayerAt)
        return;
    const float y = std::isnan(options.playerAt[3]) ? motion.position.y + 6.0f : options.playerAt[3];
    Math::Vector3 point{options.playerAt[0], y + 1.0f, options.playerAt[1]};
    for (int tries = 0; tries < kPlayerAtTries; ++tries) {
        // moveSphere works on a copy, so point only ever moves by the fixed step.
        Math::Vector3 centre = point;
        Math::Vector3 velocity;
        if (collision.moveSphere(centre, velocity))
            break;
        point.y -= kPlayerAtStep;
    }
    motion.place(point, options.playerAt[2] * Math::kRadiansPerDegree, 0.0f);
}

// Checkpoint health is set only with both a checkpoint and a level world. Difficulty is 1 only
// when the option word is exactly 1, otherwise 0.
void GameSession::fillRuntimeSetup(LevelRuntime::Setup& setup) {
    const int32_t language = options.optionsBlock[OptionWord::Language];
    setup.levelName = levelName;
    setup.levelFolder = levelFolder;
    setup.constantsPath = options.scriptConstants;
    setup.packPath = options.gameRoot + ExeTables::instance().tuningPackPath;
    setup.hunterSpeechPath = options.hunterSpeech;
    setup.gameRoot = options.gameRoot;
    setup.languageSuffix = languageSuffix(language);
    setup.world = assets.levelWorld.get();
    setup.collision = &collision;
    setup.scene = &scene;
    setup.animations = animations;
    if (checkpoint && assets.levelWorld)
        setup.playerHealth = checkpointHealth(*assets.levelWorld);
    setup.shortLanguageSuffix = shortLanguageSuffix(language);
    setup.difficulty = options.optionsBlock[OptionWord::Difficulty] == 1 ? 1 : 0;
}

// The radar loads only after the HUD art succeeded, while the weapon strip loads in any case from
// hud.art as it stands.
void GameSession::loadHudArt(Assets::TxdResult frontEndPictures) {
    if (!frontEndPictures || !hud.loadArt(std::move(frontEndPictures.value()))) {
        std::cerr << "session: HUD art missing (pictures/frontend_pc.txd)\n";
    } else if (!radar.load(hud)) {
        std::cerr << "session: radar art missing (pictures/frontend_pc.txd)\n";
    }
    if (!inventoryHud.load(hud.art, options.gameRoot))
        std::cerr << "session: weapon strip art missing (pictures/frontend_pc.txd)\n";
}

// On a parse failure the font tables and hudFontTable keep their previous values. Otherwise
// hudFontTable becomes the index of the last table with id 1.
void GameSession::loadFont() {
    Assets::FontResult font = Assets::parseFont(options.gameRoot + "initscripts/FONTS/font.dat");
    if (!font)
        return;
    fontTables = std::move(font.value());
    for (size_t i = 0; i < fontTables.size(); ++i)
        if (fontTables[i].id == 1)
            hudFontTable = static_cast<int32_t>(i);
}

// Runs after applyWeatherFog in load, so a value it accepts replaces the weather's fog distances.
// If parseFogOverride rejects the value, the scene's fog is left as is.
void GameSession::applyFogOverride() {
    FogOverride fog;
    if (!parseFogOverride(std::getenv("TAVOMIRE_FOG"), fog))
        return;
    scene.fogEnabled = true;
    scene.fogNear = fog.fogNear;
    scene.fogFar = fog.fogFar;
}

// The intro plays only on a start without a checkpoint and with cutscenes on. Subtitles load only
// when the video opened and the subtitle option is nonzero.
void GameSession::openIntro() {
    if (checkpoint || !options.cutscene)
        return;
    const std::string video = levelFolder + levelName + ".bik";
    if (cutscene.open(video, renderer) && options.optionsBlock[OptionWord::Subtitles] != 0)
        loadVideoSubtitles(video);
}

} // namespace Game
