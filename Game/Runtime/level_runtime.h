#pragma once

#include "Assets/instance_file.h"
#include "Assets/record_text.h"
#include "Game/AI/ai_director.h"
#include "Game/AI/boundary_node.h"
#include "Game/AI/hunter.h"
#include "Game/AI/hunter_world.h"
#include "Game/AI/node_graph.h"
#include "Game/AI/player_snapshot.h"
#include "Game/Objects/ammo_counts.h"
#include "Game/Objects/body_discovery.h"
#include "Game/Objects/crane.h"
#include "Game/Objects/damageable_props.h"
#include "Game/Objects/doors.h"
#include "Game/Objects/fx_system.h"
#include "Game/Objects/gunfire_event.h"
#include "Game/Objects/hit_zones.h"
#include "Game/Objects/ladders.h"
#include "Game/Objects/light_flicker.h"
#include "Game/Objects/thrown_items.h"
#include "Game/Objects/useables.h"
#include "Game/Objects/world_items.h"
#include "Game/Runtime/collision_view.h"
#include "Game/Runtime/effect_records.h"
#include "Game/Runtime/entity_record.h"
#include "Game/Runtime/hand_cam_shake.h"
#include "Game/Runtime/hunter_records.h"
#include "Game/Runtime/level_crane.h"
#include "Game/Runtime/movers.h"
#include "Game/Runtime/pending_request.h"
#include "Game/Runtime/pickup_records.h"
#include "Game/Runtime/radar_noise.h"
#include "Game/Runtime/radar_records.h"
#include "Game/Runtime/runtime_setup.h"
#include "Game/Runtime/screen_messages.h"
#include "Game/Runtime/session_requests.h"
#include "Game/Runtime/sound_sources.h"
#include "Game/Runtime/trigger.h"
#include "Game/Saves/save_file.h"
#include "Game/Saves/session_start.h"
#include "Game/Script/constants.h"
#include "Game/Script/engine.h"
#include "Game/Script/qls_file.h"
#include "Game/Sound/queued_sound.h"
#include "Game/Sound/script_audio.h"
#include "Game/Sound/sound_rules.h"
#include "Game/Tables/camera_splines.h"
#include "Game/Tables/entity_types.h"
#include "Game/Tables/hunter_speech.h"
#include "Game/Tables/item_glow.h"
#include "Game/Tables/level_weather.h"
#include "Game/Tables/type_data.h"
#include "Game/World/collision_world.h"
#include "Game/World/prop_physics.h"
#include "Math/vector3.h"
#include "Renderer/texture_store.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Assets {
class GameText;
struct IfpFile;
class QvpkFile;
struct TxdImage;
} // namespace Assets
namespace Renderer {
class Mesh;
class Scene;
} // namespace Renderer

namespace Game {

class CollisionWorld;
class DffLibrary;
class LevelWorld;

// The running level seen from its own side: the entity table that scripts address, the scripts, the
// AI director, the hunters, the triggers and the level's world objects, loaded once and updated once
// per frame by the level session. It is lent the level world, the collision world and the scene;
// everything else it owns. Handles are indices into `entities` plus 1 (0 = none); records are never
// removed, so a handle stays valid while the record addresses change as the table grows.
class LevelRuntime {
public:
    // The records the runtime keeps, each defined beside the code that uses it.
    using Setup = RuntimeSetup;
    using EntityKind = Game::EntityKind;
    using EntityRecord = Game::EntityRecord;
    using TriggerEntry = Game::TriggerEntry;
    using Trigger = Game::Trigger;

    // A placed object that scripts send along a straight line.
    using Mover = Game::Mover;
    using GasCanHalo = Game::GasCanHalo;
    using HunterTint = Game::HunterTint;
    using SoundEventSource = Game::SoundEventSource;
    using BodyRemoval = Game::BodyRemoval;

    static constexpr size_t kSoundQueueLimit = 64;
    static constexpr uint32_t kRandomSeed = 20822;

    LevelRuntime();
    ~LevelRuntime();
    LevelRuntime(const LevelRuntime&) = delete;
    LevelRuntime& operator=(const LevelRuntime&) = delete;

    // ---- Life of the level (level_load.cpp, level_start.cpp, level_update.cpp)
    // Reads the level's tables, graph, entities, hunters and scripts and binds the natives; every missing
    // piece is reported in one line and the load goes on. Called once.
    void load(const Setup& setup);
    // The front-end pictures the load keeps (the item halos), copied: all of them a caller needs to
    // hand over through Setup::frontEndPictures.
    static std::vector<Assets::TxdImage> keptFrontEndPictures(const std::vector<Assets::TxdImage>& pictures);
    // Starts every entity's OnCreate (the level's first) and reports waiting programs and unbound natives.
    void start();
    // The entity records (and trigger records) of the level world's placed instances.
    void addPlacedEntities();
    // Advances the level by one frame with the session's snapshot of the player.
    void update(float dt, const PlayerSnapshot& snapshot);

    // ---- Entity table (level_entities.cpp)
    uint32_t addEntity(const std::string& name, EntityKind kind, const Math::Vector3& position);
    EntityRecord* entity(uint32_t handle);
    const EntityRecord* entity(uint32_t handle) const;
    uint32_t findEntity(const std::string& name) const;
    const Assets::InstRecord* findInstance(int32_t id) const;
    Mover* taggedInstanceName(uint32_t handle);
    // Script positions to world positions and back, with the level world's origin and scale.
    Math::Vector3 toWorld(const Math::Vector3& scriptPosition) const;
    Math::Vector3 toScript(const Math::Vector3& worldPosition) const;
    // The entity's current position: the player's snapshot, a hunter's feet, else the stored one.
    std::optional<Math::Vector3> currentPosition(uint32_t handle) const;

    // ---- Sounds for the session (level_sounds.cpp)
    void queueSound(const std::string& name, const Math::Vector3& position, float priority, bool positional,
                    float range);
    void queueSoundEvent(int32_t weaponKind, uint16_t eventCode, float value, const Math::Vector3& position,
                         const void* source);
    std::vector<QueuedSound> takeSoundRequests();
    // Closes the weapon sound sources that have been quiet for more than 0.2 s.
    void closeQuietSoundSources();

    // ---- Natives (level_natives.cpp)
    // Registers the level's natives with the script engine under their lower-case names.
    void bindNatives();
    // An entity argument of a native: a name (any case) or a handle value; 0 for anything else
    // (native_arguments.cpp).
    uint32_t entityArgument(const Script::Value& argument) const;
    // The name of the entity the argument resolves to, else the argument's lower-cased text (empty
    // for every kind that is not a string).
    std::string entityNameArgument(const Script::Value& argument) const;
    // The door a native's first argument names (its entity name looked up among the doors), or none.
    Doors::Door* doorArgument(const Script::Value& argument);
    // The value, text, script-control and level-state natives and the natives that do nothing
    // (value_natives.cpp).
    void bindValueNatives();
    // The entity natives (entity_natives.cpp, entity_teleport.cpp), the trigger queries
    // (trigger_natives.cpp), the player and input natives (player_natives.cpp) and the hunter
    // questions and settings (hunter_script_natives.cpp).
    void bindEntityNatives();
    void bindTriggerQueryNatives();
    void bindPlayerNatives();
    void bindHunterScriptNatives();
    // Moves the entity to the engine position: the player by a pending teleport, a hunter dropped onto
    // the floor below, an object that is no mover with its meshes and light; anything else stays.
    void teleportEntity(uint32_t handle, const Math::Vector3& target);
    // The height a hunter sent to `target` stands at: the first of at most 40 probes, 0.25 m apart
    // downward from target.y, whose sphere touches the collision world; 10 m below after 40 misses.
    float dropHeight(const Math::Vector3& target) const;
    // The player's full health: his type record's HIT_POINTS, as a fresh start has it.
    float playerMaxHealth() const { return typeData.hitPoints; }

    // ---- The hunters' view (level_world_view.cpp)
    HunterWorld world();

    // ---- Steps of the update (level_update.cpp, level_hunters.cpp, level_test_switches.cpp,
    // level_ai_trace.cpp)
    float safeZoneThreshold() const { return typeData.safeZone; }
    void updateSafeZone();
    void removeDecayedBodies();
    void updateHunters(float dt, const HunterWorld& view);
    void updateHunterTint(Hunter& hunter, float dt);
    void runEarlyTestSwitches(const HunterWorld& view);
    void runHunterTestSwitches(const HunterWorld& view);
    std::vector<Doors::Pusher> doorPushers(float dt);
    void playDoorSounds();
    void writeAiTrace(float dt);

    // ---- Loaded and updated by the world objects, effects, hunters and triggers (their own files).
    void loadParticleEffects(const Assets::QvpkFile& pack);
    void loadDamageableProps(const Assets::RecordFile& entityTypeRecords);
    void loadPhysicsProps();
    void loadUseables(const Assets::RecordFile& entityTypeRecords);
    void loadLadders(const Assets::RecordFile& entityTypeRecords);
    void loadItems();
    void attachSavePointMarker(Trigger& trigger);
    void makeGasCanHalos(const Assets::RecordFile& entityTypeRecords);
    void updateMovers(float dt);
    void updateLightFlicker(float dt);
    void updateEffects(float dt, const PlayerSnapshot& snapshot);
    void updateTriggers(const PlayerSnapshot& snapshot);
    float updateScriptCamera(float dt);
    void updatePickups(float dt);
    void updateSavePoints();
    void updateGasCanHalos();
    void updateUseables(float dt);
    void updateThrownItems(float dt, const HunterWorld& view);
    // Steps the physics props by dt with the frame's hunters and player.
    void updatePhysicsProps(float dt, const HunterWorld& view);
    void updateDeadBodies(const HunterWorld& view);
    void updateBodyBackup(const HunterWorld& view);
    void separateActors(const PlayerSnapshot& snapshot);
    void updateRadar(float dt);
    void dropItem(Hunter& hunter);
    void emitAiSound(const std::string& name, const Math::Vector3& position);

    // ---- World items and pick-ups, thrown and carried objects, save points and the level timer, movers
    // and doors (level_items.cpp, level_pickups.cpp, level_thrown_items.cpp, level_carried_objects.cpp,
    // level_save_points.cpp, level_movers.cpp, level_doors.cpp)
    // Puts an item into the level: its model loaded, lying on the floor below `position` (drawn
    // falling from there). An empty model name takes the type's; rounds -1: the firearm's default.
    void placeWorldItem(const EntityType* type, const Math::Vector3& position, float yaw,
                        const std::string& modelName, int32_t rounds);
    // One item of the pick-up pass, from its fall to its halo and the player taking it.
    void updateWorldItem(size_t index, float dt, std::vector<const EntityType*>& swappedOut);
    void offerOrTake(size_t index, std::vector<const EntityType*>& swappedOut);
    std::shared_ptr<Character> loadItemModel(const std::string& clump, const Math::Vector3& position,
                                             float scale);
    Renderer::Mesh* addHalo(const ItemGlow& glow);
    void throwItem(const Math::Vector3& position, const Math::Vector3& velocity);
    void landThrownItem(ThrownItem& item, const Math::Vector3& point);
    uint32_t nearestCarriable(const Math::Vector3& position, float maxDistance) const;
    void takeUpObject(uint32_t handle);
    void putDownObject(uint32_t handle, const Math::Vector3& position, float yaw);
    void severHead(Hunter& hunter);
    std::string timerText() const;
    void setAudioSlotEnd(uint32_t slot, float duration);
    void logPlayerThere();
    void placeObject(EntityRecord& record, const Math::Matrix4& transform, const Math::Vector3& position);
    void loadDoors();
    void runDoorTestSwitch();
    // The mover natives.
    void bindObjectNatives();
    // The door natives (door_natives.cpp).
    void bindDoorNatives();

    std::vector<WorldItem> worldItems;
    std::vector<ThrownItem> thrownItems;
    using SwapPrompt = Game::SwapPrompt;
    SwapPrompt swapPrompt;
    std::optional<size_t> swapPromptItem;

    // ---- Particle effects, shot impacts and placed-object meshes (level_effects.cpp,
    // level_placed_models.cpp).
    using EffectAttachment = Game::EffectAttachment;
    using DecalRequest = Game::DecalRequest;
    // Starts the named effect (any letter case); 0 when the table has no such effect.
    int32_t spawnEffect(const std::string& name, const Math::Vector3& position,
                        const Math::Vector3& direction);
    // Where a bullet struck the level: the surface's impact effect (or the firearm's), the firearm's
    // smoke when asked, and a bullet-hole decal request.
    void shotImpactFx(const Firearm& firearm, const Math::Vector3& hitPosition,
                      const Math::Vector3& shotDirection, const CollisionWorld::RayHit& hit, bool withSmoke);
    // Moves every attached effect to its entity (the player by this frame's snapshot); drops the
    // attachments whose entity or effect is gone.
    void followEffectAttachments(const PlayerSnapshot& snapshot);
    void runEffectTestSwitches(const PlayerSnapshot& snapshot);
    // Registers "attacheffecttomatrix".
    void bindEffectNatives();
    // The natives that start, stop, move, aim and colour effects by name and id (effect_natives.cpp).
    void bindParticleEffectNatives();
    // The named model of the level's model library turned by the instance's rotation, its meshes in
    // the scene; empty without the model file, the clump or a scene.
    std::vector<Renderer::Mesh*> buildPlacedModel(const std::string& clumpName,
                                                  const Assets::InstRecord& instance);
    // Reads the level folder's "pak/modelspc.dff" into modelLibrary; false when it cannot be read. The
    // clumps the level world found for its props' model names in that file are taken over rather than
    // searched again.
    bool openModelLibrary();
    // The item, effect and hunter texture ids the session releases at the end (duplicates kept).
    std::vector<uint32_t> textureIds() const;

    FxSystem fx;
    Renderer::TextureStore effectTextures;
    std::unordered_map<int32_t, EffectAttachment> effectAttachments; // by effect id
    std::vector<DecalRequest> decalRequests;                         // taken by the session each frame

    // ---- Hunters' spawning and equipment (hunter_spawn.cpp, hunter_natives.cpp)
    // Builds the hunter of a placed "Hunter_Inst": its character, head, skin, voice, weapons and entity
    // record. Returns the entity handle, or 0 when the model file or the body model cannot be read.
    uint32_t spawnHunter(const Assets::InstRecord& instance);
    void setHunterSkin(Hunter& hunter, const std::string& bodyModel, int32_t variant);
    // Puts the item in the hunter's hand (null: nothing happens).
    void equipHunter(Hunter& hunter, const EntityType* item);
    void unequipHunter(Hunter& hunter);
    // The item's slot number in the player's inventory: its holster slot, else 6 + the items without
    // one before it; -1 when null or not carried.
    int32_t inventorySlotIndex(const EntityType* item) const;
    const EntityType* inventoryItemAtSlot(int32_t slot) const;
    void bindHunterNatives();

    // ---- The hunters' attacks on the player (hunter_attacks.cpp)
    void hunterMeleeHitsPlayer(float damage, const Math::Vector3& source, bool hard, const std::string& clip,
                               int level);
    void hunterFires(Hunter& hunter, float damage, const Firearm& firearm, bool hit);
    void hunterReloads(Hunter& hunter);
    // Fills the view's blow, fire and reload callbacks.
    void addAttackCallbacks(HunterWorld& view);

    // ---- Inventory and the held weapon (inventory.cpp, inventory_natives.cpp)
    const Firearm* heldFirearm() const;
    const ThrowDamage* heldThrowDamage() const;
    std::string heldItemName() const;
    const EntityType* takePickedUpItem();
    bool carries(const EntityType* item) const;
    void cycleWeapon(bool previous);
    void selectWeaponSlot(int32_t slot);
    int32_t giveItem(const std::string& typeName);
    int32_t addWeaponAmmo(const EntityType* item, int32_t rounds);
    bool applyAmmoPickup(const AmmoPickup& row);
    void removeInventoryItem(const EntityType* item);
    // A script's removal: the first occurrence of the item leaves the inventory with its picked-up name,
    // the player holds fists when he held it, and the log says so; nothing for an item not carried.
    void takeFromInventory(const EntityType* item);
    // The item type of the entity the argument names (its placed instance's type, else its own name),
    // else the item picked up last; null when neither is a type.
    const EntityType* inventoryItemOfEntity(const Script::Value& argument) const;
    std::array<CarriedItem, 4> inventorySnapshot() const;
    void restoreInventory(const std::array<CarriedItem, 4>& items);
    bool useHeldRound();
    bool reloadHeldWeapon();
    void queueReloadSound(const Firearm& firearm);
    void bindInventoryNatives();
    void bindInventorySlotNatives(); // inventory_slot_natives.cpp
    // The HUD switches and the hand-held camera video effects (hud_natives.cpp).
    void bindHudNatives();

    // ---- The player's gunshot (player_shot.cpp)
    // Fires one round of the held firearm along the aim ray; false when nothing fires.
    bool playerShot(const Math::Vector3& origin, const Math::Vector3& direction,
                    const Math::Vector3& playerPosition);
    // Starts "OnBeingShot" of the nearest shootable object along the pellet, once per object.
    void shootObject(const Math::Vector3& origin, const Math::Vector3& direction, float range);
    // ---- The hunters' view, noises, requests, script camera and lights (hunter_world_view.cpp,
    // hunter_speak.cpp, ai_sounds.cpp, session_requests.cpp, script_camera.cpp, level_lights.cpp)
    using CutsceneCamera = Game::CutsceneCamera;
    using KnockDown = Game::KnockDown;
    using LightState = Game::LightState;

    // The view's callbacks: every one captures only the runtime.
    void addWorldCallbacks(HunterWorld& view);
    // A handler a hunter raises on an entity; "OnDeath" first counts the kill and schedules an
    // instant decay. It runs in the next frame's script update.
    void runHunterHandler(const std::string& entityName, const char* handler);
    // A hunter's line, a "<voice>@<context>" speech or a plain sound name, at a position.
    void hunterSpeak(const std::string& text, const Math::Vector3& position, float priority);
    // a + k (b - a) / 2047 with k the top 11 bits of the next output: both ends reachable.
    float randomRange(float a, float b);

    float aiSoundLoudness(const char* name) const;
    // The AI-sound natives: the noise at the source entity (argument 2), with a radar blip or without.
    void triggerAiSound(const Script::NativeCall& call, bool radar);

    std::vector<int32_t> takeDirectorSpeech();
    bool anyHunterAlerted() const;
    Hunter* takeGrabbingHunter();
    PendingRequest<Math::Vector3>::Taken takeMeleeHitSource();
    std::optional<KnockDown> takeMeleeHitReaction();
    PendingRequest<Math::Vector3>::Taken takeShotAtPlayer();
    int32_t takeBlockReaction();
    PendingRequest<Math::Vector3>::Taken takePlayerTeleport();
    PendingRequest<float>::Taken takePlayerHeading();

    CutsceneCamera cutsceneCamera();
    // Runs the scripts and the script camera on in 0.1 s steps until the cut-scene ends (at most 3000).
    void skipCutscene();
    void endCutscene();
    // The cut-scene, scripted camera, crane, hand-held look and white-noise natives (camera_natives.cpp).
    void bindCameraNatives();

    // The state of the entity's level light, made on first use; null when it has none.
    LightState* lightState(uint32_t handle);
    float weatherWind() const;
    // Makes weather type n of the level's weather table the level's, pending for the session; nothing
    // when the level loaded without a tuning pack.
    void forceWeather(int32_t type);
    void switchLight(const Script::NativeCall& call, bool on);
    // The natives of the noises and the lights.
    void bindViewNatives();

    // Script camera, crane camera and hand-held camera beyond the level flags below.
    bool cameraViewSet = false;
    float cameraPositionTime = 0.0f;
    float cameraTargetTime = 0.0f;
    float zoomFrom = 1.0f; // 1 as after a cut-scene, so an idle camera never zooms to 0
    float zoomTo = 1.0f;
    float zoomDuration = 0.0f;
    float zoomElapsed = 0.0f;
    Math::Vector3 scriptCameraPosition;
    Math::Vector3 scriptCameraTarget;
    bool craneCameraMode = false;
    float craneCameraTime = 0.0f;
    Math::Vector3 craneCameraPosition;
    uint32_t craneLookAtEntity = 0;
    Math::Vector3 craneLookOffset;
    Math::Vector3 craneLookTarget;

    std::map<int32_t, LightState> lightStates; // by placed-instance id; flickers in id order
    BoundaryNodeCaches boundaryCaches;         // per subpack its territory nodes, per hunter its answer
    std::vector<RadarNoise> radarNoises;

    // ---- The radar's records, the buddy and boss markers and the HUD's script state (level_radar.cpp,
    // level_markers.cpp, hud_natives.cpp)
    static constexpr size_t kRadarSlots = 10;
    // The hunters and marked entities the radar shows this frame, hunters first.
    std::vector<RadarEntry> radarList() const;
    // The buddies' bars and, in a boss level, the boss's once it has fought.
    std::vector<HudMarker> bossMarkers();
    // "aisethunteronradar" and the natives that mark entities on the radar (level_radar.cpp); the
    // game-text, goal and caption natives and the timer and counter natives (hud_natives.cpp).
    void bindRadarNatives();
    void bindGameTextNatives();
    void bindTimerNatives();

    std::array<RadarPosition, kRadarSlots> radarPositions{};
    std::unordered_map<const Hunter*, HunterRadarState> hunterRadar; // records of hunters still owned
    float radarAccumulator = 0.0f;
    std::vector<BossLevel> bossLevels = builtBossLevels();
    bool bossSeen = false;
    float captionTime = 10.0f; // seconds a placeholder speech caption stays

    // Flag-and-value requests for the session.
    PendingRequest<Math::Vector3> meleeHitSource;
    std::string damageClip; // of the last unblocked blow; never cleared
    PendingRequest<Math::Vector3> pushAway;
    PendingRequest<KnockDown> knockDown;
    PendingRequest<Math::Vector3> shotAtPlayer;
    int32_t blockReaction = 0; // 1 quick blow blocked, 2 hard blow blocked
    PendingRequest<Math::Vector3> playerTeleport;
    PendingRequest<float> playerHeading; // radians

    // ---- Triggers, spawning and removal, useables, ladders, melee and the player's health
    // (runtime_triggers.cpp, runtime_spawning.cpp, runtime_useables.cpp, runtime_melee.cpp)
    using Useable = Game::Useable;
    using Ladder = Game::Ladder;
    using ObjectAnimation = Game::ObjectAnimation;
    // Adds the trigger and its entity (an existing entity of its name moves to it); returns the handle.
    // Once the table holds kMaxTriggers nothing is added: the handle of an existing entity of that
    // name, else 0.
    uint32_t createTrigger(Trigger trigger, const Math::Vector3& entityPosition);
    // The world items a trigger with item bits in its mask notices, appended in list order.
    void collectTriggerItems(const Trigger& trigger, std::vector<TriggerEntry>& collected);
    // Turns the instance into a spawned instance (class, id, default parameters filled in) with an entity;
    // 0 once kMaxSpawnedEntities were spawned.
    uint32_t spawnEntity(Assets::InstRecord& instance);
    void placeSpawnedItem(const Assets::InstRecord& instance, const Math::Vector3& position);
    // Takes a hunter out of play without its death handler: gone, dead, empty-handed and hidden.
    void takeOutOfPlay(Hunter& hunter);
    void removeEntity(const Script::Value& argument, const std::string& argumentName);
    void hideInstanceMeshes(int32_t instanceId);
    void takeItemsOfInstance(int32_t instanceId);
    bool destroyDoorNamed(const std::string& name);
    bool hideDoorNamed(const std::string& name);
    Useable* nearestUseable(const Math::Vector3& position, float yaw);
    bool useableInReach(const Math::Vector3& position, float yaw, bool gasCan);
    std::optional<UseAction> useNearest(const Math::Vector3& position, float yaw, bool gasCanMode);
    Useable* findUseable(const EntityRecord& record);
    bool canLockOn(const Hunter& hunter, const Math::Vector3& eye);
    Hunter* lockOnTarget(const Math::Vector3& eye, float yaw, float pitch);
    Hunter* executionTarget(const Math::Vector3& position, float yaw);
    void startExecution(Hunter& hunter, const Math::Vector3& position, float yaw, const std::string& clip);
    void killByExecution(Hunter& hunter, const std::string& clip);
    Hunter* grappleTarget(const Math::Vector3& position, float yaw, float reach);
    Hunter* lyingHunterInFront(const Math::Vector3& position, float yaw, float reach);
    bool meleeHitHunters(const Math::Vector3& position, float yaw, const KickType& kick);
    Hunter* allyInFront(const Math::Vector3& position, float yaw);
    void orderAlly(Hunter& hunter);
    Hunter* deadHunterNear(const Math::Vector3& position, float reach);
    Hunter* nearestLivingHunter(const Math::Vector3& position);
    // Lowers the player's health (not while invulnerable) with the blow and pain sounds.
    void damagePlayer(float amount);
    // The player's health over the HIT_POINTS of his own type record (at least 1).
    float playerHealthFraction() const;
    void playerHurtSound(const Math::Vector3& position);
    // The collision world's line of sight (always clear without one).
    std::function<bool(const Math::Vector3&, const Math::Vector3&)> sightLine() const;
    void bindTriggerNatives();
    void bindSpawnNatives();
    void bindUseableNatives();
    void bindMeleeNatives();

    std::vector<Useable> useables; // never resized after the load
    std::vector<Ladder> ladders;
    std::unordered_set<int32_t> animatedInstances;
    std::vector<ObjectAnimation> objectAnimations;

    // ---- Damageable props and explosions, physics props in play, dead bodies, checkpoints and the
    // crane (damageable_props.cpp, explosions.cpp, physics_props.cpp, dead_bodies.cpp, checkpoints.cpp,
    // crane.cpp)
    // Lowers the prop's health and shows the stage it reaches; a quiet hit logs and drops nothing.
    void damageProp(DamageableProp& prop, float damage, bool quiet);
    // The player's melee blow of `damage` reaching `reach` metres against the hunters and the props,
    // with the noise it makes.
    void playerAttackProps(const Math::Vector3& position, float yaw, float damage, float reach,
                           int32_t hitType, const std::string& weaponClass);
    // The prop nearest a shot's end point (within 0.9 m of its position raised by 0.4 m) takes the damage.
    void shootDamageableProp(const Math::Vector3& end, float damage);
    // The explosion of a WC_EXPLODER record at a script position; nothing for an unknown name.
    void explode(const std::string& name, const Math::Vector3& scriptPosition);
    void bindExplosionNatives();
    // The handle of the first entity (no hunter) of a placed instance, 0 when none.
    uint32_t entityOfInstance(int32_t id);
    void runDropTestSwitch();
    // Checkpoint records, one per instance id, and the 8192-byte script-variable block; restores for a
    // runtime that has loaded and not started.
    std::vector<SaveRecord> worldSnapshot(const Math::Vector3& playerPosition, float playerYaw,
                                          float health) const;
    std::vector<uint8_t> scriptStateSnapshot() const;
    size_t restoreEntities(const std::vector<SaveRecord>& records);
    void restoreDoors(const std::vector<SaveRecord>& records);
    void restoreScriptState(const std::vector<uint8_t>& block);
    // The number of instance ids of the level world: spawned instances continue from it.
    int32_t worldInstanceCount() const;
    // The crane the pad turns, its hooks on their cables and the magnet; called by the session after
    // the update with the crane controls (released while no crane is controlled).
    void updateCrane(float dt, bool turnLeft, bool turnRight, bool magnetButton, float analogTurn);
    void placeCraneObject(EntityRecord& record, float yaw, const Math::Vector3& position);
    void magnetPullProps(const Math::Vector3& centre, CraneCable& cable, float hookMass, float dt);
    // The crane's scripted pick-up and drop; true when it replaced the controls this frame.
    bool runCraneTest(float dt, bool& magnetButton);

    // ---- Music danger and ambience (level_music.cpp)
    // The runtime's ambience state, set up for the level on first use.
    ScriptAudio& ambienceState();
    MusicDanger musicDanger() const;
    // Once a frame while the music plays: roof cover, rain and the ambience rules' orders.
    AmbienceCommands musicAmbience(float dt);
    // Where a running effect sounds; at most 40 points are kept, for the level's life.
    void addEffectSoundPoint(const Math::Vector3& position, int32_t effectId);
    using EffectSoundPoint = Game::EffectSoundPoint;
    std::vector<EffectSoundPoint> effectSoundPoints;
    uint32_t ambienceTick = 0;
    bool roofOverPlayer = false;
    bool roofOverCamera = false;
    using HangingLink = Game::HangingLink;
    using CraneTestState = Game::CraneTestState;

    std::vector<DamageableProp> damageableProps;
    std::vector<BodyBackup> bodyBackups;
    uint32_t bodyScanCounter = 0;
    std::unordered_set<const Hunter*> foundBodies; // dead hunters whose body was found
    uint32_t padControlledEntity = 0;
    CraneTurn craneTurn;
    std::unordered_map<int32_t, float> craneYaws; // by placed-instance id
    bool magnetOn = false;
    bool magnetLatch = false;
    std::vector<HangingLink> hangingLinks;
    CraneTestState craneTest;

    // ---- Script sounds, hunter voices and footsteps (level_audio_natives.cpp, hunter_voices.cpp,
    // hunter_footsteps.cpp)
    using FootstepState = Game::FootstepState;
    // The sound numbered by the call's second argument, once at `position`: gain from the third
    // argument (0..127), range from the fourth in tenths of a metre (30 m without one above 0).
    void queueOneShotSound(const Math::Vector3& position, const Script::NativeCall& call);
    // An entity argument of the sound natives: a name, or a handle within the table; 0 otherwise.
    uint32_t soundEntityArgument(const Script::Value& argument) const;
    // Queues the two steps per walking cycle of a hunter's clip, on the floor under it.
    void hunterFootsteps(Hunter& hunter);
    // The script audio slot natives and the one-shot sound natives; the hunter voice natives.
    void bindAudioNatives();
    void bindVoiceNatives();
    // The director's and hunters' speech, slot completion and the scripted stream
    // (speech_stream_natives.cpp).
    void bindSpeechStreamNatives();
    // A specific speech line of the first living hunter of that name, in the given voice, queued at
    // its head: 1, or -1 when nothing was queued.
    int32_t playHunterSpeech(const std::string& name, int64_t voice, int64_t id);

    std::array<int64_t, 8> scriptAudioSlots{-1, -1, -1, -1, -1, -1, -1, -1}; // sound number, -1 empty
    std::unordered_map<const Hunter*, FootstepState> footstepStates;
    std::unordered_map<const Hunter*, std::string> hunterCharacterTypes; // the type record's voice group

    // ---- Members, by role.
    std::unordered_map<std::string, std::string> animationBlocks; // entity type -> "ANIMATION_BLOCK"
    Setup setup;
    LevelWorld* levelWorld = nullptr;
    CollisionWorld* collision = nullptr;
    Renderer::Scene* scene = nullptr;
    CollisionView collisionView; // `collision` as the hunters query it
    Script::Engine scripts;
    Script::ConstantTable constants;
    AiDirector director;
    TypeData typeData;
    LevelWeather weather;
    // Read with the tuning pack at load, so that a forced weather never reads the pack again.
    std::optional<LevelWeatherTable> weatherTable;
    ScreenMessages screenMessages;
    float subtitleTime = 0.0f;
    uint8_t difficulty = 0;
    CameraSplines cameraSplines;
    Doors doors;
    ImpactSounds impactSounds;
    Math::Vector3 propPlayerPosition; // where the physics props saw the player last
    float lastPropPushTime = -1e9f;
    float lastPainSoundTime = -1e9f;
    int32_t savePointReached = -1;
    // Far above what a level spawns; scripts that spawn in a loop stop here instead of filling the memory.
    static constexpr size_t kMaxSpawnedEntities = 2048;
    std::deque<Assets::InstRecord> spawnedInstances;
    bool spawnCapReported = false;
    // Far above what a level places or creates; scripts that create triggers in a loop stop here, since
    // every trigger is tested every frame.
    static constexpr size_t kMaxTriggers = 2048;
    bool triggerCapReported = false;
    std::string levelScriptName;
    std::vector<Assets::QlsFile::Symbol> levelVariables;
    std::vector<uint8_t> levelDataBlock;
    Math::Vector3 previousPlayerPosition;
    std::unordered_map<const Hunter*, Math::Vector3> previousHunterPositions;

    // Level flags and the script camera.
    bool levelCompleted = false;
    bool levelFailed = false; // the scripts declared the level failed; the session fails it
    float timerSeconds = 0.0f;
    bool timerRunning = false;
    bool timerShown = false;
    bool timerEnded = false;
    int64_t counterValue = 0;
    bool counterShown = false;
    bool started = false;
    bool cutsceneActive = false;
    std::optional<Math::Vector3> fixedCameraPosition;
    Math::Vector3 cameraViewOffset;
    uint32_t cameraLookAtEntity = 0;
    const CameraSplines::Path* cameraPositionSpline = nullptr;
    const CameraSplines::Path* cameraTargetSpline = nullptr;
    bool scriptCameraActive = false;
    float zoom = 1.0f;
    std::vector<int32_t> playedCutscenes;    // ids in the order marked, repeats kept
    std::vector<std::string> cutsceneActors; // lower case, insertion order
    bool allCutsceneActors = false;

    // Hand-held camera and HUD switches.
    bool handCamActive = false;
    float whiteNoise = 0.0f;
    std::array<bool, 4> handCamOverlays{}; // the first is the time code
    bool handCamOtherEffects = false;
    HandCamShake handCamAimShake;
    HandCamShake handCamRollShake;
    int32_t executionType = 0; // the running execution's level - 2, for the level scripts
    bool hudDrawn = true;
    uint32_t hudFlags = 255;
    uint32_t hudFlashFlags = 0;      // a set bit blinks the element of the same HUD flag
    int32_t killableHunterCount = 0; // the level script's two killable-hunter counts
    int32_t killableHunterBonusCount = 0;

    EntityTypes entityTypes;
    std::shared_ptr<DffLibrary> modelLibrary;
    std::vector<AiSoundEvent> aiSounds;
    Renderer::TextureStore itemTextures;

    // Ambience.
    int32_t maxRats = 16;
    bool litter = true;
    float shelter = 0.0f; // roof cover over the player and camera, 0 open sky .. 1 under a roof

    std::string savePointModel = "CJ_Save_Point(VHSTape)";
    std::string checkpointText;
    std::vector<GasCanHalo> gasCanHalos;
    Math::Vector3 cameraPosition;
    Math::Vector3 cameraRight;
    Math::Vector3 cameraUp;
    std::unordered_set<int32_t> removedInstances;
    std::unordered_map<std::string, std::string> inventoryNames;
    bool weaponSelectionDisabled = false;
    std::vector<Mover> movers;
    std::vector<BodyRemoval> bodyRemovalTimes;
    std::unordered_set<const Hunter*> decayInstantly;

    // Pick-ups.
    bool swapRequested = false;
    std::string swapText;
    std::unordered_map<int32_t, std::string> itemNames;
    std::string lastPickedUpItem;
    int32_t lastPickedUpNumber = 0;

    Assets::RecordFile timedVectorPairs;
    NodeGraph graph;
    // Owned one by one, so that spawning during play moves no hunter: side tables key on the pointers.
    std::vector<std::unique_ptr<Hunter>> hunters;
    HunterSpeech hunterSpeech;
    using HunterWeapons = Game::HunterWeapons;
    std::unordered_map<const Hunter*, HunterWeapons> hunterWeapons;
    std::unordered_map<const Hunter*, int32_t> hunterDropAmmo;
    std::vector<Hunter*> mutilatedHunters;
    // The player's inventory: items in the order they were added, the one held (null: bare hands) and
    // the rounds of the carried firearms.
    std::vector<const EntityType*> inventory;
    const EntityType* heldItem = nullptr;
    // The item put away by temporarysetplayertofists, given back by restoreplayerweapon while carried.
    const EntityType* storedHeldItem = nullptr;
    bool heldItemStored = false;
    AmmoCounts ammo;
    std::vector<GunfireEvent> gunfire;
    std::shared_ptr<Renderer::Scene> hunterScene; // holds the hunters' meshes when no scene is lent
    ScriptAudio ambience;

    // Hunter side tables and the player's scripted state.
    std::unordered_map<const Hunter*, std::string> hunterModels;
    std::array<MeleeCounters, kMeleeProfileCount> meleeHabits{};
    std::unordered_map<const Hunter*, HunterTint> hunterTints;
    std::array<float, 8> audioSlotEnds{-1, -1, -1, -1, -1, -1, -1, -1};
    Math::Vector3 playerWalkTarget;
    bool playerWalking = false;
    bool playerArrived = true;
    uint32_t padPressed = 0;
    uint32_t padHeld = 0;
    std::optional<LevelWeather> pendingWeather;
    bool playerInvulnerable = false;

    PropPhysics propPhysics;
    std::unordered_map<int32_t, uint32_t> instanceEntities; // prop instance id -> entity handle
    std::unordered_set<int32_t> hiddenInstances;

    std::vector<float> nodeLight; // per graph node; 1.0 lit
    NodeGraph::SearchTimes nodeSearchTimes;

    // Requests for the session.
    std::vector<QueuedSound> soundQueue;
    std::vector<SoundEventSource> soundEventSources;
    std::vector<int32_t> directorSpeechQueue;
    int32_t pendingKills = 0;
    Hunter* grabbingHunter = nullptr;
    float cameraPositionRate = 1.0f;
    float cameraTargetRate = 1.0f;
    float clock = 0.0f; // level seconds

    std::vector<EntityRecord> entities;
    std::unordered_set<std::string> spentObjects;
    std::unordered_set<std::string> gasCanTypes;
    uint32_t carriedObject = 0;
    std::unordered_map<std::string, uint32_t> entityIndex; // lower-case name -> handle
    std::vector<Trigger> triggers;
    uint32_t playerHandle = 0;
    PlayerSnapshot playerSnapshot;
    std::mt19937 random{kRandomSeed};
    float playerHealth = 100.0f;
    bool aiLog = false;
    float aiTraceTimer = 0.0f;

    // What scripts ask of the player's control and of the session's sound; the session reads these
    // each frame and empties the requests it takes.
    bool playerMovementFrozen = false;
    std::string playerClipRequest;  // a clip the player plays once
    bool pressResetRequest = false; // forget the use and ACTION1 presses
    bool inventorySwapHeld = false;
    Math::Vector3 pendingPlayerOffset; // a push added to the player's body
    bool subtitlesOn = true;
    int32_t frontEndStreamNumber = -1; // the scripted stream loaded last, -1: none
    std::string frontEndStreamPath;
    int32_t frontEndStreamVolume = -1; // -1: no request
    std::vector<int32_t> silencedScriptSlots;
    // The player natives' switches the session's actions read: the player drops the carried body (taken
    // by the session while it carries one), the player is under the user's control, user input is off.
    bool dropBodyRequest = false;
    bool playerControllable = true;
    bool inputDisabled = false;

    // The director's voice and the script cut-scene's screen look, as the session keeps them.
    bool directorSpeechPlaying = false;
    // The hand-held look and the noise of a cut-scene; off until a script switches them on.
    std::array<bool, 2> cutsceneEffects{};
};

} // namespace Game
