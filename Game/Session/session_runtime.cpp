#include "Game/Runtime/level_runtime.h"
#include "Game/Session/game_session.h"
#include "Renderer/camera.h"

#include <iostream>

namespace Game {

namespace {

constexpr float kDefaultLight = 0.1f;

} // namespace

void GameSession::startRuntime() {
    runtime->start();
    for (const std::string& text : options.runScripts) {
        const size_t colon = text.find(':');
        const std::string entityName = text.substr(0, colon);
        const std::string handler = colon == std::string::npos ? std::string() : text.substr(colon + 1);
        if (!runtime->scripts.startScript(entityName, handler))
            std::cerr << "session: --run-script " << text << ": no such handler\n";
    }
}

// STAND-IN until the frame update: the player as the runtime sees it, standing where the body is.
PlayerSnapshot GameSession::playerSnapshot() const {
    PlayerSnapshot snapshot;
    snapshot.light = kDefaultLight;
    snapshot.position = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    snapshot.facing = motion.yaw;
    const CollisionWorld::FloorColour floor =
        collision.floorBelow(snapshot.position + Math::Vector3{0.0f, 0.5f, 0.0f});
    if (floor.found)
        snapshot.light = (floor.colour.x + floor.colour.y + floor.colour.z) / 3.0f;
    return snapshot;
}

// STAND-IN until the frame update: the camera copy, the snapshot, the runtime's update and the takes.
void GameSession::updateRuntime(float dt) {
    if (camera) {
        runtime->cameraPosition = camera->position;
        const Math::Matrix4& view = camera->view;
        runtime->cameraRight = {view.at(0, 0), view.at(0, 1), view.at(0, 2)};
        runtime->cameraUp = {view.at(1, 0), view.at(1, 1), view.at(1, 2)};
    }
    const PlayerSnapshot snapshot = playerSnapshot();
    runtime->update(dt, snapshot);
    runtime->savePointReached = -1;
    runtime->takeSoundRequests();
    runtime->directorSpeechQueue.clear();
    runtime->pendingKills = 0;
    runtime->grabbingHunter = nullptr;
    runtime->decalRequests.clear(); // STAND-IN: no decal layer takes them yet
    takeRuntimeRequests();
    takeCombatRequests();
}

} // namespace Game
