/*
 * Connects the session to the level runtime. loadRuntime places the player and fills the runtime's
 * setup from the options, assets and collision world. startRuntime starts it and any requested
 * scripts. updateRuntime feeds it the camera and a snapshot of the player each frame, then drains
 * its requests. placePlayerAt and playerSnapshot both read the player's body in the collision
 * world and fall back when there is none.
 */
#include "Assets/asset_store.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/World/level_world.h"
#include "Game/exe_tables.h"
#include "Game/game_session.h"
#include "Game/languages.h"
#include "Game/options_block.h"
#include "Game/save_file.h"
#include "Renderer/camera.h"

#include <cmath>
#include <iostream>

namespace Game {

namespace {

// Light reported when there is no body or no floor under it.
constexpr float kDefaultLight = 0.1f;
// At 0.25 per try, the search in placePlayerAt covers 100 units of height.
constexpr int kPlayerAtTries = 400;

// The health stored with a checkpoint: the first integer of the last "Player_Inst" whose list is not
// empty and starts at 1 or more; 0 without one.
float checkpointHealth(const LevelWorld& world) {
    // The last qualifying instance wins: params {0} then {75} give 75.
    float health = 0.0f;
    for (const Assets::InstRecord& instance : world.instances)
        if (instance.className == "Player_Inst" && !instance.params.empty() && instance.params[0] >= 1)
            health = static_cast<float>(instance.params[0]);
    return health;
}

} // namespace

// STAND-IN: the level session's part of the level runtime's life: the player's start point, the
// runtime's setup and load; later its start and the run-script list.
void GameSession::loadRuntime() {
    placePlayerAt();
    runtime = std::make_unique<LevelRuntime>();
    LevelRuntime::Setup runtimeSetup;
    runtimeSetup.levelName = levelName;
    runtimeSetup.levelFolder = levelFolder;
    runtimeSetup.constantsPath = options.scriptConstants;
    runtimeSetup.packPath = options.gameRoot + ExeTables::instance().tuningPackPath;
    runtimeSetup.hunterSpeechPath = options.hunterSpeech;
    runtimeSetup.gameRoot = options.gameRoot;
    const int32_t language = options.optionsBlock[OptionWord::Language];
    runtimeSetup.languageSuffix = languageSuffix(language);
    runtimeSetup.world = assets.levelWorld.get();
    runtimeSetup.collision = &collision;
    runtimeSetup.scene = &scene;
    runtimeSetup.animations = animations;
    // Health comes only from a checkpoint with a level world; otherwise the setup keeps its own
    // value.
    if (checkpoint && assets.levelWorld)
        runtimeSetup.playerHealth = checkpointHealth(*assets.levelWorld);
    runtimeSetup.shortLanguageSuffix = shortLanguageSuffix(language);
    // Only option value 1 gives difficulty 1; 0, 2 or any other value gives 0.
    runtimeSetup.difficulty = options.optionsBlock[OptionWord::Difficulty] == 1 ? 1 : 0;
    runtime->load(runtimeSetup);
    // Set only after load, so the doors exist before collision reads them.
    collision.doors = &runtime->doors; // the doors push the player's sphere out from now on
}

void GameSession::startRuntime() {
    runtime->aiLog = options.aiLog;
    runtime->start();
    for (const std::string& text : options.runScripts) {
        // "door1:open" splits into entity door1 and handler open; without a colon the whole text
        // is the entity and the handler is empty. A failed start is logged and the rest still run.
        const size_t colon = text.find(':');
        const std::string entityName = text.substr(0, colon);
        const std::string handler = colon == std::string::npos ? std::string() : text.substr(colon + 1);
        if (!runtime->scripts.startScript(entityName, handler))
            std::cerr << "session: --run-script " << text << ": no such handler\n";
    }
}

void GameSession::placePlayerAt() {
    if (!options.hasPlayerAt || !collision.playerBody)
        return;
    const Math::Vector3 spawn = collision.playerBody->position;
    // playerAt holds x, z, yaw in degrees and height; a NaN height means six above the spawn's
    // feet. With spawn y 3 and centre height 1 the height is 8, and the search starts at 9.
    const float y =
        std::isnan(options.playerAt[3]) ? spawn.y - collision.bodyCentreHeight + 6.0f : options.playerAt[3];
    Math::Vector3 point{options.playerAt[0], y + 1.0f, options.playerAt[1]};
    // Steps down until moveSphere accepts a centre, which it may adjust; if all 400 tries fail,
    // the point ends 99 below the height.
    for (int tries = 0; tries < kPlayerAtTries; ++tries, point.y -= 0.25f) {
        Math::Vector3 centre = point;
        Math::Vector3 velocity;
        if (collision.moveSphere(centre, velocity)) {
            point = centre;
            break;
        }
    }
    collision.playerBody->position = collision.playerBody->shape.centre = point;
    // Degrees to radians: 90 gives about 1.5708.
    collision.spawnYaw = options.playerAt[2] * 0.017453292f;
}

PlayerSnapshot GameSession::playerSnapshot() const {
    PlayerSnapshot snapshot;
    snapshot.light = kDefaultLight;
    if (!collision.playerBody)
        return snapshot;
    // Body centre minus centre height gives the feet; facing is the spawn yaw, not a live heading.
    snapshot.position =
        collision.playerBody->position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    snapshot.facing = collision.spawnYaw;
    // The floor is sampled half a unit above the feet; light is the mean of its colour, so {0.3,
    // 0.6, 0.9} gives 0.6.
    const CollisionWorld::FloorColour floor =
        collision.floorBelow(snapshot.position + Math::Vector3{0.0f, 0.5f, 0.0f});
    if (floor.found)
        snapshot.light = (floor.colour.x + floor.colour.y + floor.colour.z) / 3.0f;
    return snapshot;
}

void GameSession::updateRuntime(float dt) {
    if (camera) {
        runtime->cameraPosition = camera->position;
        const Math::Matrix4& view = camera->view;
        // The view matrix's first two rows are taken as the camera's right and up vectors.
        runtime->cameraRight = {view.at(0, 0), view.at(0, 1), view.at(0, 2)};
        runtime->cameraUp = {view.at(1, 0), view.at(1, 1), view.at(1, 2)};
    }
    const PlayerSnapshot snapshot = playerSnapshot();
    runtime->update(dt, snapshot);
    updateCrane(dt);
    takeSavePointCheckpoint();
    runtime->takeSoundRequests();
    // These outputs have no taker here and are cleared after each update so they do not carry into
    // the next frame.
    runtime->directorSpeechQueue.clear();
    runtime->pendingKills = 0;
    runtime->grabbingHunter = nullptr;
    runtime->decalRequests.clear(); // STAND-IN: no decal layer takes them yet
    takeRuntimeRequests();
    takeCombatRequests();
}

} // namespace Game
