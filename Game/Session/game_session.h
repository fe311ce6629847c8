#pragma once

#include "Assets/font_file.h"
#include "Engine/input_bindings.h"
#include "Engine/sdl_events.h"
#include "Game/Characters/action_animator.h"
#include "Game/Characters/anim_keymap.h"
#include "Game/Characters/character.h"
#include "Game/FrontEnd/hud.h"
#include "Game/FrontEnd/inventory_hud.h"
#include "Game/FrontEnd/radar.h"
#include "Game/FrontEnd/stamina_meter.h"
#include "Game/Render/bitmap_font.h"
#include "Game/Render/debug_camera.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/Saves/game_settings.h"
#include "Game/Saves/scene_progress.h"
#include "Game/Saves/session_start.h"
#include "Game/Session/camera_shake.h"
#include "Game/Session/combat_state.h"
#include "Game/Session/cover_state.h"
#include "Game/Session/crows.h"
#include "Game/Session/decals.h"
#include "Game/Session/director_stats.h"
#include "Game/Session/execution_state.h"
#include "Game/Session/gore.h"
#include "Game/Session/gun_fx.h"
#include "Game/Session/litter.h"
#include "Game/Session/player_action_state.h"
#include "Game/Session/player_controls.h"
#include "Game/Session/player_motion.h"
#include "Game/Session/rats.h"
#include "Game/Session/scripted_walk.h"
#include "Game/Session/seeded_generator.h"
#include "Game/Session/session_presses.h"
#include "Game/Session/startup_options.h"
#include "Game/Session/traversal_state.h"
#include "Game/Sound/acoustic_probe.h"
#include "Game/Sound/cutscene_player.h"
#include "Game/Sound/music_player.h"
#include "Game/Sound/player_sfx_cue.h"
#include "Game/Sound/sound_dispatch.h"
#include "Game/Tables/director_speech.h"
#include "Game/World/collision_world.h"
#include "Game/World/physics_world.h"
#include "Renderer/scene.h"
#include "Renderer/ui_quad.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace Renderer {
class Camera;
class Light;
class Mesh;
class VulkanRenderer;
} // namespace Renderer
namespace Audio {
class AudioEngine;
}
namespace Game {

class AssetStore;

// One running level as the player meets it, or the character-only rig that shows the player's model
// with keymap-driven actions. `main` owns one at a time: it constructs it, calls `load` once, then
// `update` and the accessors each frame, and destroys it when the level ends. The members are built
// in declaration order and torn down in reverse, after the destructor's own steps.
class GameSession {
public:
    // Seeds of the session's random generators: a level replays its effects the same way from the
    // same start.
    static constexpr uint32_t kGoreSeed = 20031118;
    static constexpr uint32_t kGunFxSeed = 0x53484C4C;   // "SHLL"
    static constexpr uint32_t kFirearmSeed = 0x4E41494C; // "NAIL"
    static constexpr uint32_t kCoronaSeed = 0x5EED;
    static constexpr uint32_t kKillSeed = 0x4B494C4C;     // "KILL"
    static constexpr uint32_t kDirectorSeed = 0x44495245; // "DIRE"
    static constexpr uint32_t kDecalSeed = 0x44454341;    // "DECA"
    static constexpr uint32_t kAmbientSeed = 0x52415453;  // "RATS"
    static constexpr uint32_t kShakeSeed = 0x48434D53;    // "HCMS"
    static constexpr uint32_t kLitterSeed = 0x4C495454;   // "LITT"

    // Figures the player's action parts share.
    static constexpr float kMinClipTime = 0.1f;  // the shortest an action clip's timer is set to
    static constexpr float kDefaultBlend = 0.1f; // a clip change's blend when the table names none
    static constexpr float kSwingSoundHeight = 1.2f;
    static constexpr float kSwingRange = 30.0f;    // how far a swing is heard
    static constexpr float kStompReach = 2.0f;     // how far ahead a lying hunter can be stomped on
    static constexpr float kThrowHeight = 1.5f;    // a thrown item leaves from this high above the feet
    static constexpr float kThrowAhead = 0.3f;     // and this far ahead
    static constexpr float kMaxDistance = 1000.0f; // how far gunfire and body sounds are heard
    static constexpr float kShownDistance = 27.0f; // rats and crows are drawn within this range
    static constexpr uint16_t kLandingStep = 19;   // the footstep kind of a landing

    // Keeps the four references and builds every member with its default; loads nothing.
    GameSession(const StartupOptions& options, Renderer::VulkanRenderer& renderer, Audio::AudioEngine& audio,
                AssetStore& assets);
    // Releases the mouse, stops the music, closes the cut-scene, unloads the level and frees what is
    // left of it on the GPU (game_session.cpp).
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Turns the fresh session into a playable level or the rig (session_load.cpp). Single resources
    // that fail print one line each and the load carries on without them. False for a level whose
    // world did not load (no file, unreadable, or no triangle): it is not to be played.
    bool load(const SessionStart& setup);
    // The player's character and the animation file it plays from (session_player.cpp).
    void loadPlayer();
    // Sets `speed` to the clip's root speed on the player's character when that is a finite speed
    // above 0; otherwise leaves it.
    void probeClipSpeed(const std::string& clip, float& speed) const;
    // Stores the lighting mode in the session and the scene and sets the scene's light for it.
    void setLightingMode(int32_t mode);
    // The name the level runtime holds for a hunter; empty when it has none.
    static std::string entityName(const LevelRuntime& runtime, const Hunter* hunter);

    // One frame of play (session_frame.cpp).
    void update(float dt);
    // Starts a one-shot clip of the player's character; the action timer takes its duration. Nothing
    // when the character lacks the clip.
    void playPlayerClip(const std::string& clip, bool stripRoot);
    // The melee record of the held item (the fists when none is held).
    const MeleeWeapon& heldMeleeWeapon() const;
    Math::Vector3 eyePoint() const;
    void endFirearmPose();
    // The way the player's character faces: along a ladder or the cover's wall, else the body's yaw.
    float facingYaw() const;
    // ---- Events and main's accessors (session_events.cpp, session_results.cpp).
    // Records one event's presses for the frame update; true when the session used the event.
    bool handleEvent(const Engine::Event& event);
    // Gives the mouse back to the window and drops the look gathered so far.
    void releaseMouse();
    // Gives the mouse back and keeps the look gathered so far.
    void releaseMouseOnly();
    // The four carried items for the next scene; four empty items (count -1) without a runtime.
    // The handler's steps after the debug keys, in level mode; the press and release of ACTION1; mouse
    // motion and the test camera; F9, the test camera's keys and the rig's keymap; the F5 save.
    bool handleLevelEvent(const Engine::Event& event, const Engine::InputBindings& keys);
    void pressAction1();
    void releaseAction1();
    bool handleOtherEvent(const Engine::Event& event);
    bool handleFreshKeyOutsidePlay(const Engine::Event& event);
    void writeF5Save();
    std::array<CarriedItem, 4> resultTexts() const;
    SceneResult writeResults() const;
    // The level's goals as texts, in order.
    std::vector<std::string> messageLines() const;

    // ---- The player's locomotion clip and footsteps (session_locomotion.cpp).
    void updateLocomotion(const PlayerInput& input);
    void updateLocomotionPhase(float dt);
    // Like playPlayerClip; the action timer takes the clip's duration times `factor`.
    bool playPlayerClipScaled(const std::string& clip, float factor, bool stripRoot);
    // Tests listen here for the footsteps the locomotion asks for (called before the sound plays).
    std::function<void(uint16_t kind, const Math::Vector3& feet)> footstepSink;

    // ---- Combat, melee and firearms (session_combat.cpp, session_melee.cpp, session_firearm.cpp).
    // The player's combat step when nothing else took the frame: damage, push-back, the held weapon,
    // death and the level-failed clock.
    void updateCombat(float dt, PlayerInput& input);
    // The use key, reactions, kicks, stomps, grapples and the block; true when the player is taken.
    bool updateMelee(float dt);
    // Zoom, lock-on, reload, gun-butt strike, fire and the aim pose of the held firearm.
    void updateFirearm(float dt, PlayerInput& input);
    // base + "Fwd"/"Bkw", then "_" + weapon, "_Fist" or nothing: the first the player has.
    std::string meleeClipName(const std::string& base, bool forward, const std::string& weapon) const;
    // The melee attack step on the session's attack button with the player's clip lengths.
    MeleeStep hardFireClipName(float dt, const MeleeWeapon& weapon, bool mayAttack);
    CombatState combat;
    // The combat step's parts: the hunter's blow, the push-back, the held weapon, the moment of death.
    void takeHunterBlow();
    void applyPushBack(float dt);
    void useHeldWeapon(float dt, PlayerInput& input);
    void startDeath();
    // The melee step's parts: the use key, the strike under way, the actions it starts, the block.
    void useAction();
    void clearStrike();
    bool runStrike(float dt);
    bool startMeleeAction(const MeleeWeapon& weapon, bool kick, bool stomp, bool grab);
    std::string heldKickTypeName() const;
    void updateBlock(float dt, const MeleeWeapon& weapon, bool mayBlock);
    // Plays a reaction clip in the layer slot; the reaction time takes max(least, its length).
    bool playReaction(const std::string& clip, bool loop, float least);
    // The firearm step's parts (session_firearm.cpp).
    void loadRoundByRound(const Firearm& firearm);
    void updateZoom(float dt, const Firearm& firearm, bool mayAct);
    void dropLockOn();
    void updateLockOn(float dt, const Firearm& firearm, PlayerInput& input);
    // Where the player aims from: 1.6 m above the feet, 1.0 m crouched.
    Math::Vector3 aimSource() const;
    void reloadFirearm(const Firearm& firearm, bool reloadPressed);
    // The gun-butt strike's melee record: the held type's obstruct weapon, else the one for the grip.
    const MeleeWeapon& obstructWeapon(const Firearm& firearm) const;
    void runObstruct(float dt, const Firearm& firearm);
    bool startObstruct(const Firearm& firearm);
    void fireFirearm(const Firearm& firearm);
    void updateAimPose(const Firearm& firearm, PlayerInput& input, bool mayAct);
    // Charges and releases a throw of the held throwing weapon (session_throw.cpp).
    void updateThrow(float dt, PlayerInput& input);
    // Puts the player's back to a wall beside him; false when there is none (session_wall_cover.cpp).
    bool enterWallCover(float yaw);
    // Grapple and knock-down: a grab attempt on the target, the player held by the hunter, the frame's
    // knock-down and lying states (true while the player lies), the running grapple (true while it
    // takes the player), and the grapple's end from any stage (session_grapple.cpp).
    bool beginGrabAttempt(Hunter& target);
    bool beginHeldByHunter(Hunter& hunter);
    bool updateKnockDown(float dt, bool shot);
    bool updateGrapple(float dt, bool action1, int32_t struggles);
    void endGrapple();
    // An execution is being charged or runs.
    bool executionCharging() const;

    // ---- The frame's screen quads (session_render_list.cpp).
    void buildRenderList(std::vector<Renderer::UiQuad>& quads);
    void addExecutionMarker(std::vector<Renderer::UiQuad>& quads) const;
    void addAimOverlay(std::vector<Renderer::UiQuad>& quads) const;
    InventoryView inventoryView() const;
    void addCamcorderOverlay(std::vector<Renderer::UiQuad>& quads, const CamcorderFlags& flags) const;
    // The HUD font: the level's font table with the executable's font texture from the HUD art.
    BitmapFont hudFont() const;
    SessionPresses eventPresses;
    RenderListState renderState;
    std::string locomotionPhaseClip; // the clip the phase belongs to
    bool throwStance = false;
    std::array<int32_t, 3> directorCounters{}; // kills, executions, points
    // ---- Director speech, milestones and stats (session_director.cpp).
    void updateDirector(float dt);
    void reportDirectorStats(float dt);
    void reportDirectorMilestones();
    std::deque<std::string> directorParts; // sample names still to play of the current line
    uint64_t directorPartCounter = 0;
    float directorRemaining = 0.0f; // seconds left of the part playing
    bool directorMilestonesDrawn = false;
    DirectorStats directorStats;
    std::array<int32_t, 4> directorLoggedTallies{}; // X, H, S, KT as last logged
    // Where director parts play; returns the part's length in seconds. Unset: `playSfx`.
    std::function<float(const std::string& name)> directorPartPlayer;

    // ---- Checkpoint blocks and the level-complete fade (session_checkpoints.cpp, session_screen.cpp).
    std::vector<uint8_t> stateRecord() const;
    void restoreStateRecord(const std::vector<uint8_t>& block);
    void updateLevelComplete(float dt);
    float executionFlash = 0.0f; // the execution camera's screen flash, falls 2 per second

    // ---- Cut-scene subtitles (session_subtitles.cpp).
    struct SubtitleCue {
        std::string key;
        float start = 0.0f;
        float end = 0.0f;
    };
    void loadVideoSubtitles(const std::string& videoPath);
    void updateSubtitles(float dt);
    // The subtitle file beside a video: its path up to the last '.', then "_n.SUB".
    static std::string subtitlePathFor(const std::string& videoPath);
    // Seconds of a frame number at 30 frames per second, through whole milliseconds.
    static float subtitleFrameSeconds(int64_t frame);
    std::vector<SubtitleCue> subtitleCues;
    float subtitleClock = 0.0f;
    // The control bindings in play: the settings' key table, else the session's default copy.
    Engine::InputBindings bindings();

    const StartupOptions& options;
    Renderer::VulkanRenderer& renderer;
    Audio::AudioEngine& audio;
    AssetStore& assets;

    // 1-6: scene, camera, physics world, player character, animation file, level runtime.
    Renderer::Scene scene;
    Renderer::Camera* camera = nullptr; // owned by the scene
    PhysicsWorld physicsWorld;
    Character player;
    std::shared_ptr<Assets::IfpFile> animations; // empty when the file did not load
    std::unique_ptr<LevelRuntime> runtime;

    // 7: keymap, action animator and checkpoint.
    AnimKeymap keymap;
    ActionAnimator animator{keymap};
    std::shared_ptr<SaveFile> checkpoint;
    bool newCheckpoint = false; // polled (and cleared) by main

    // 8-10: collision world, the player's body, cut-scene player.
    CollisionWorld collision;
    PlayerMotion motion;
    CutscenePlayer cutscene;

    // 11: test camera and level texts.
    DebugCamera debugCamera;
    std::string levelFolder; // game root + "levels/" + level + "/"
    std::string levelName;

    // 12: session flags and player state.
    bool levelMode = false;         // a level, not the character-only rig
    bool levelAssetsLoaded = false; // the level world came from the asset store
    bool testCamera = false;
    bool collisionMeshView = false;
    bool grounded = true;
    PlayerControls controls; // look-back, first-person look, the mouse capture and the mouse-look deltas
    int32_t lightingMode = 2;
    std::array<float, 3> levelAmbient{0.1f, 0.1f, 0.12f}; // the scene's ambient after the level's load
    std::array<float, 3> characterTint{0.08f, 0.08f, 0.12f};
    bool characterTintStarted = false;
    int32_t attackIndex = -1;
    bool swinging = false;
    ScriptedWalk scriptedWalk;
    float actionTimer = 0.0f;
    int32_t sceneIndex = -1; // the level's 0-based place in the level list, -1 when it is not listed

    // 13-19: sound variants, director speech, HUD art, radar, music, inventory HUD, stamina and sound
    // slots, prop animations, clocks, director texts and model packs.
    std::unordered_map<std::string, int32_t> soundVariants;
    DirectorSpeech directorSpeech;
    Hud hud;
    Radar radar;
    MusicPlayer music;
    InventoryHud inventoryHud;
    StaminaMeter stamina;
    float cameraBoom = 1.0f;
    float playerLoudness = 0.0f;
    ScriptSlotVoices scriptSlotVoices{kNoVoice, kNoVoice, kNoVoice, kNoVoice,
                                      kNoVoice, kNoVoice, kNoVoice, kNoVoice};
    FrontEndStream frontEndStream;
    double clock = 0.0;
    double lastShotTime = -1e9;
    int32_t directorLastLine = -1;
    std::vector<Assets::FontData> fontTables; // the level's font, for the HUD text
    int32_t hudFontTable = -1;                // index of the last table of kind 1, -1 without one

    // 20-44: the later groups' state, each with its random generator in its place.
    SeededGenerator goreRandom{kGoreSeed};
    SeededGenerator gunFxRandom{kGunFxSeed};
    SeededGenerator firearmRandom{kFirearmSeed};
    float attackHoldTime = 10.0f;
    std::array<float, 2> firearmPair{1.0f, -1.0f};
    Math::Vector3 wallDirection{0.0f, 1.0f, 0.0f};
    int32_t loggedUseContext = 9;  // the use context last logged; 9 none
    float locomotionPhase = -1.0f; // the footstep phase; -1 while none is tracked
    std::array<int32_t, 2> comboCounters{2, 2};
    SeededGenerator coronaRandom{kCoronaSeed};
    SeededGenerator killRandom{kKillSeed};
    int32_t directorStatsLastLine = -1;
    float directorTimer = 1e9f;
    SeededGenerator directorRandom{kDirectorSeed};
    SeededGenerator decalRandom{kDecalSeed};
    SeededGenerator ambientRandom{kAmbientSeed}; // rats, crows, blood splats and gunfire
    SeededGenerator shakeRandom{kShakeSeed};
    CameraShake cameraShake;
    Litter litter;
    SeededGenerator litterRandom{kLitterSeed};

    // 45: frame tail.
    float deathTimer = -1.0f;        // -1 while the player lives
    float levelCompleteFade = -1.0f; // seconds since the level was completed, -1 until it fades
    bool levelFailed = false;

    // The load's steps that drive other subsystems (session_load.cpp, session_runtime.cpp,
    // session_inventory.cpp).
    void placeAtSpawn();
    void placePlayerAt();
    void fillRuntimeSetup(LevelRuntime::Setup& setup);
    void loadHudArt(Assets::TxdResult frontEndPictures);
    void loadFont();
    void applyFogOverride();
    void openIntro();
    void loadInventory(const SessionStart& setup);
    void startRuntime();
    void applyWeatherFog(const LevelWeather& weather);

    // The player's character animation (session_character.cpp): "Stand" in a level; the keymap's
    // actions in the character-only rig.
    void startCharacterAnimation();
    bool triggerAnimationKey(const Engine::Event& event);

    // ---- Sound playback of the frame (session_sounds.cpp).
    // Plays a sample of the sound-effect bank; returns its length in seconds (0: nothing played).
    float playSfx(const std::string& name, const Math::Vector3& position, float priority, bool positional,
                  float maxDistance, float gain, int32_t* voiceOut, float pitch, float pan);
    // The gain of a sample of `volume` (0..127) and `range` at the listener; -1 for "do not play".
    float soundVolumeAt(int32_t volume, float range, const Math::Vector3& position);
    // As `soundVolumeAt`, with the surfaces in between counted only when `occlusion` is set.
    float soundVolumeAtOcclusion(int32_t volume, float range, const Math::Vector3& position, bool occlusion);
    // ---- Sound events of the level (session_sound_events.cpp).
    // One weapon sound event of the runtime's queue, by the weapon sound rules, its sides scaled by the
    // acoustic probe.
    void playSoundEvents(int32_t kind, uint16_t code, float value, const Math::Vector3& position);
    // The player's heartbeat and breathing, once per frame.
    void updatePlayerSounds();
    // One gore sample where blood or debris lands; a range of 0 or less takes the sample's own.
    void playGoreSound(int32_t sample, const Math::Vector3& position, float range);
    // The player's footstep on the surface under `feet` (kinds: 15 sneak run, 16 step, 17 run or
    // sprint, 19 landing), and the dragged body's sound while a body is carried.
    void playFootstep(uint16_t kind, const Math::Vector3& feet);
    // Step 21's probe update from the listener.
    void updateAcousticProbe(const Math::Vector3& forward);
    AcousticProbe acousticProbe;
    PlayerSfxCue playerSfxCue;
    uint8_t lastFootstepSurface = 0; // material class last found under the player's feet
    bool bodySoundToggle = false;    // alternates the carried body's two samples
    // The session's players as the queued-sound dispatch reaches them.
    SoundOutlet soundOutlet();
    // The runtime's queued sounds, the front-end stream request and the silenced script slots.
    void playQueuedSounds();
    void playFrontEndStream();
    void silenceSlots();
    // Step 22.3 (session_music.cpp): starts the music on the first frame without a video, then feeds it
    // the level's danger and ambience.
    void updateMusic(float dt);

    // The frame's steps (session_frame.cpp, session_input.cpp, session_camera.cpp).
    // The player as the runtime sees it after this frame's move.
    PlayerSnapshot playerSnapshot() const;
    PlayerInput readPlayerInput(float dt);
    void applyRuntimeControls(float dt, PlayerInput& input);
    void runInputHooks(float dt, PlayerInput& input);
    void takeThePlayer(float dt, PlayerInput& input);
    void moveBody(float dt, const PlayerInput& input);
    void updateTurning(float dt);
    void placeCharacter();
    void updateWithRuntime(float dt, const PlayerInput& input);
    void finishCharacter(float dt);
    void updateFieldOfView();
    void runFocusHook();
    void updateCameraPose(float dt);
    void updateListener();
    void updateRuntimeAftermath(float dt);
    void runRunHook(float dt);
    bool hasControl() const;
    // Checkpoints and the crane (session_checkpoints.cpp).
    std::shared_ptr<SaveFile> takeCheckpoint();
    void takeSavePointCheckpoint();
    void restoreCheckpoint();
    void updateCrane(float dt, const PlayerInput& input);
    bool videoPlaying() const { return cutscene.playing(); }

    // The frame's own state.
    PlayerActionState actions;
    float previousYaw = 0.0f;
    float previousPitch = 0.0f;
    std::array<float, 2> turnRates{};
    float turnInPlaceTimer = 0.0f;
    bool musicStarted = false;
    int64_t levelTimeMs = 0;
    PlayerInput lastInput;           // the input the body consumed this frame
    int32_t heldActionBits = 0;      // bit 0 USE, bit 3 ACTION1 held this frame
    std::array<bool, 3> craneKeys{}; // turn left, turn right, magnet held this frame
    // Where the frame reads the devices; tests hand their own state.
    struct Devices {
        Engine::DeviceState state;
        Engine::StickPosition leftStick;
        Engine::StickPosition rightStick;
    };
    std::function<Devices()> readDevices;

    // ---- Traversal: ladders, jumps and falls, carried bodies, peeking and the gas can
    // (session_ladder.cpp, session_jump_fall.cpp, session_body_carry.cpp, session_gas_can.cpp).
    // Each update returns true when it took the frame (and then consumed the input itself).
    bool updateLadder(float dt, PlayerInput& input);
    void updateJumpFall(float dt, PlayerInput& input);
    bool pickUpBody(const Math::Vector3& feet, float yaw);
    bool updateCarriedBody(float dt, PlayerInput& input);
    void updatePeek(PlayerInput& input);
    bool pickUpGasCan(const Math::Vector3& feet);
    bool updateGasCan(float dt, PlayerInput& input);
    Math::Vector3 playerFeet() const;
    bool playerAlive() const;
    void knockOffLadder();
    void endClimb();
    // Puts the body at rest there and the collision world's player body with it (its position and its
    // shape's centre, the place it moves from next).
    void setBodyAndCollisionPosition(const Math::Vector3& centre, float yaw);
    void releaseCarriedBody();
    void retireCanModel();
    void destroyCanModel();
    void pourGasCan(const UseAction& use);
    // Half a metre ahead of the feet, or short of a wall or ledge in between.
    Math::Vector3 canPutDownPoint() const;
    void runFallHook(float dt);
    // The use presses of the test hook, on a clock of their own that runs in every level frame.
    void runUseHook(float dt);

    LadderClimb ladder;
    FallState fall;
    BodyCarry carry;
    GasCanHold gasCan;
    int32_t peekSide = 0;           // -1 left, 1 right, 0 none
    std::array<bool, 3> peekKeys{}; // peek left, peek right, first-person view held this frame
    std::vector<std::unique_ptr<Character>> retiredCanModels; // hidden until the session ends

    // ---- Executions (session_executions.cpp, session_execution_start.cpp).
    // The frame's effect updates, then the hold, the prompt and the test hook, or the running execution.
    void updateExecution(float dt);
    // Begins the execution of the candidate at the level.
    void startExecution(int32_t level);
    void updateExecutionHint(float dt);
    void runAutoExecuteHook();
    void updateRunningExecution(float dt);
    void endExecution();
    void killExecutionVictim();
    void loadExecutionWeaponModel();
    void playExecutionSound();
    // Hides a weapon model and keeps it until the session ends.
    void retireWeaponModel(std::unique_ptr<Character> model);
    // Takes a weapon model's meshes and textures out of the scene and off the GPU.
    void destroyWeaponModel(std::unique_ptr<Character> model);
    // The model name the runtime gave the hunter; empty when none.
    std::string hunterModelName(const Hunter* hunter) const;
    Hunter* executionCandidate = nullptr;
    ExecutionRun execution;
    ExecutionPromptPlan executionPrompts;
    std::unique_ptr<Character> executionWeaponModel;
    std::vector<std::unique_ptr<Character>> retiredWeaponModels;
    // The session model library: pak/modelspc.dff when the runtime has none, read at most once.
    std::shared_ptr<DffLibrary> executionModelLibrary;
    bool sessionModelLibraryTried = false;

    // ---- Wall cover (session_wall_cover.cpp, session_cover_actions.cpp), the use context
    // (session_use_context.cpp), pick-ups and carried item models (session_pickups.cpp).
    // A wall straight ahead within `length` along the horizontal `direction`, seen by two rays 0.15 m
    // either side of `origin`.
    WallProbe probeWall(const Math::Vector3& origin, const Math::Vector3& direction, float length) const;
    // The wall ends within 0.4 m on that side (-1 left, 1 right of `right`).
    // The first wall found within reach forward, right, left or back of the yaw, at the probe height.
    WallProbe wallBeside(float yaw, bool crouched) const;
    bool wallEndsBeside(const Math::Vector3& origin, const Math::Vector3& right, const Math::Vector3& normal,
                        int32_t side) const;
    // True while cover takes the frame (it then consumed the input).
    bool updateWallCover(float dt, PlayerInput& input);
    // What the use action would do now: 0 cover, 1 carry/hold, 2/3 ally, 4 carriable, 5 useable, 6 wall,
    // 7 dead hunter, 8 lying hunter, 9 nothing.
    int32_t useContext();
    // The camera pivot's sideways shift while the player looks around a wall end or a corner.
    Math::Vector3 coverCameraShift() const;
    void clearWallCover();
    // The probe height above the feet: 1.0 m standing, 0.6 m crouched.
    float wallProbeHeight(bool crouched) const;
    // Cover's steps after the wall check: a running blow or throw, starting one, firing, striking.
    bool runCoverAction(float dt);
    bool startCoverAction(int32_t weaponClass, bool crouched);
    bool coverFirearm(float dt, const Firearm& firearm, bool crouched, bool action1);
    // The preferred side (-1 left, 1 right) when the wall ends there, else the other when it ends
    // there, else 0.
    int32_t coverSideWhereWallEnds(int32_t preferred, bool crouched) const;
    int32_t preferredCoverSide() const;
    // The pick-up feedback and the hand and belt models (session_pickups.cpp).
    void updatePickups();
    // The runtime's model library, else the level's pak/modelspc.dff loaded once; null without either.
    DffLibrary* sessionModelLibrary();
    // Takes meshes that a detach left in the scene out of it and off the GPU.
    void dropDetachedMeshes(std::vector<Renderer::Mesh*>& meshes);
    WallCover cover;
    ThrowCharge throwing;
    CarriedModels carriedModels;
    uint32_t carriedModelChanges = 0; // detaches and attaches of the hand and belt models

    // ---- Grapple and knock-down (session_grapple.cpp). The grapple and lying states are
    // actions.grappleState and actions.knockDownState; the hunter and the lying record are combat's.
    void knockDown(const Math::Vector3& source, const std::string& weapon);
    GrappleRun grapple;

    // ---- Camera shake and blown litter (session_camera_shake.cpp, session_litter.cpp).
    void updateLitter(float dt);
    // Turns the camera's angles (radians) by the hand-held wobble while the runtime's hand-cam is on.
    void updateCameraShake(float dt, float& yaw, float& pitch, float& roll);
    // The litter's view of the level this frame.
    LitterWorld litterWorld() const;
    std::array<Renderer::Mesh*, Litter::kSlots> litterQuads{}; // owned by the scene, built on first use
    // The spin and position each quad's transform was last built from: a piece lying still keeps it.
    struct LitterPlacement {
        float spin = 0.0f;
        Math::Vector3 origin;
    };
    std::array<std::optional<LitterPlacement>, Litter::kSlots> litterPlacements{};
    // ---- Ambient rats (session_rats.cpp): the simulation on generator 8 and a character per slot,
    // made when the slot first shows a rat and kept for the slot's later rats.
    void updateRats(float dt);
    // The level as the rats see it this frame.
    RatWorld ratWorld();
    // Every rat within reach of the shot's line dies and leaves a blood splat.
    void shootRats(const Math::Vector3& from, const Math::Vector3& to);
    Rats rats;
    std::array<std::unique_ptr<Character>, Rats::kSlots> ratCharacters;
    // The heading and floor colour each rat character's turn and tint were last built from; a frame
    // that brings the same ones keeps them. Empty for a character not yet placed.
    struct RatLook {
        std::optional<float> heading;
        std::optional<Math::Vector3> tint;
    };
    std::array<RatLook, Rats::kSlots> ratLooks{};
    bool ratModelMissing = false; // the pack has no rat that loads: not tried again

    // ---- Gun effects and decals (session_gunfire.cpp, gun_fx.cpp, decals.cpp).
    // The runtime's gunfire of the frame: crow and rat hits, flashes, streaks and shells; then the
    // shells' bounce sounds.
    void updateGunfire(float dt);
    // The gun effects' pointers and textures for the level (load step), from the effects dictionary
    // the load has read.
    void loadGunFx(Assets::TxdResult dictionary);
    GunFx gunFx{kGunFxSeed};
    Decals decals;

    // ---- Blood and gore (session_gore.cpp).
    // A blood splat of the kind at the point: a gore sample, "FXRAT1" and a decal; the decal's id or 0.
    uint32_t addBloodSplat(const Math::Vector3& position);
    uint32_t addBloodSplatOfKind(const Math::Vector3& position, uint32_t kind);
    // The runtime's queued decals, then the pools under dead hunters and the dead player.
    void updateBloodPools(float dt);
    // Bursts the hunter's head into flying pieces; `countIt` adds a point to the director's counter.
    void burstHead(Hunter& hunter, bool countIt);
    // Moves the burst heads' pieces; each lands once on its hunter's floor.
    void updateGore(float dt);
    // One body's pool: counts its first second, then places and grows the decal.
    void growBloodPool(const void* body, const Math::Vector3& feet, float dt);
    // The player holds this body (no pool under it meanwhile).
    bool bodyInHands(const Hunter& hunter) const;
    // Keyed by the body: the hunter, or the session itself for the player.
    std::unordered_map<const void*, BloodPool> bloodPools;
    std::vector<GoreDebris> goreDebris;

    // ---- The global model pack (session_model_pack.cpp): loads on first use; true when loaded. While
    // the model file is missing it is looked for again, at most once per frame.
    bool globalModelPack();
    // A character of the pack's clump, or none when it does not load (call after globalModelPack).
    std::unique_ptr<Character> packCharacter(const std::string& clumpName);
    std::shared_ptr<DffLibrary> packModels;
    Renderer::TextureStore packTextures;
    bool packTexturesAdded = false; // the dictionary goes into the store once, whatever the model file does
    // The model file failed to load: not tried again in this level.
    bool packMissed = false;

    // ---- Coronas, torches and prop animations (session_coronas.cpp, session_prop_animations.cpp).
    // The level's lamp coronas, at load.
    void rebuildCoronas();
    // The torches, then the frame's visible coronas (into renderState.visibleCoronas).
    void updateCoronas();
    void updateTorches();
    // The runtime's prop-animation requests, then the animated props' visibility and clocks.
    void updatePropAnimations(float dt);
    std::vector<Corona> coronas;               // the level's lamps, at most 80
    std::vector<Corona> torchCoronas;          // rebuilt every frame
    std::vector<Renderer::Light*> torchLights; // owned by the scene; only grows
    uint64_t torchesLogged = 0;
    int32_t coronaFrame = 0;
    std::unordered_map<int32_t, std::unique_ptr<Character>> propCharacters; // by instance id

    // ---- Ambient crows (session_crows.cpp): the simulation on the ambient generator, a model per slot
    // (made when first needed) and four wing quads per slot (owned by the scene, made once).
    // Once a frame from the execution update; nothing without a runtime or while a video plays.
    void updateCrows(float dt);
    // The crows' view of the level now: sight lines, the camera point, open sky, the dead.
    CrowWorld crowWorld() const;
    Crows crows;
    std::array<std::unique_ptr<Character>, Crows::kSlots> crowCharacters;
    std::array<std::array<Renderer::Mesh*, 4>, Crows::kSlots> crowWings{};
    bool crowModelMissing = false; // the pack has no crow model: not tried again

private:
    std::array<int32_t, GameSettings::BindingTableWords> m_defaultBindings = GameSettings().keyBindings;
};

// The fog the environment switch asks for: near and far when the text reads as two finite numbers
// "near,far" with far beyond near.
struct FogOverride {
    float fogNear = 0.0f;
    float fogFar = 0.0f;
};
bool parseFogOverride(const char* text, FogOverride& fog);

} // namespace Game
