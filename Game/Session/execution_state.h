#pragma once

#include "Game/Session/executions.h"
#include "Math/vector3.h"

#include <cstdint>
#include <string>

namespace Game {

class Hunter;

// The execution in progress; no victim while idle. The hunters are the runtime's, alive as long as it.
struct ExecutionRun {
    Hunter* victim = nullptr;
    const EntityType* weaponType = nullptr;
    ExecutionSet set; // level, clips, sound and entry
    ExecutionCameraTrack track;
    Math::Vector3 playerSpot;
    Math::Vector3 victimSpot;
    float heading = 0.0f;
    float time = 0.0f;
    float length = 0.0f;
    int32_t cameraSegment = -1;
    bool weaponRemoved = false;
    bool weaponDropped = false;
    bool headSevered = false;
    bool victimKilled = false;
    bool headBurst = false;
};

// The player's grapple with a hunter (combat.grappleHunter) beyond its state.
struct GrappleRun {
    bool playerHeld = false;
    int32_t stage = 0; // 0 before the first stage, 1..3, -1 after a failed grab
    float time = 0.0f;
    float clipLength = 0.0f;
    bool stageHitDone = false;
    bool carryOn = false; // the player holds on into the next stage
    float struggleMeter = 1.0f;
};

} // namespace Game
