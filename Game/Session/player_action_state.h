#pragma once

#include "Game/Characters/player_clips.h"
#include "Game/Objects/hit_zones.h"
#include "Math/vector3.h"

#include <cstdint>
#include <string>

namespace Game {

// The state of the player's actions that the frame update and the snapshot read. The action parts
// (executions, firearms, melee, grapples, bodies, the gas can, ladders, wall cover, peeking, jumps)
// drive it as they arrive; until then it keeps these defaults.
struct PlayerActionState {
    bool executing = false;
    std::string executionLevel; // the running execution's level name, the hunters hear it
    bool aimHeld = false;       // the aim button
    bool aimingPose = false;
    bool reloading = false;
    bool roundReload = false;
    float firearmBusy = 0.0f;
    float lockOnTime = 0.0f;
    std::string lockOnTarget;
    bool recentlyFired = false;
    int32_t zoomStep = 0;
    float zoomFactor = 1.0f;
    bool firedThisFrame = false;
    Recoil recoil;
    AttackInput attack;
    bool swingStarted = false; // a melee attack clip started this frame
    bool blocking = false;
    bool usePressed = false;
    bool action1Pressed = false;
    int32_t grappleState = 0;
    int32_t knockDownState = 0;
    int32_t bodyState = 0;
    int32_t gasCanState = 0;
    int32_t ladderState = 0;
    Math::Vector3 ladderFacing{0.0f, 0.0f, -1.0f};
    Math::Vector3 ladderAttach;
    bool ladderInUse = false;
    bool inCover = false;
    float coverOffset = 0.0f;
    bool peeking = false;
    int32_t jumpState = 0;
};

} // namespace Game
