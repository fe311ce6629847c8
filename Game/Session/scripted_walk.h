#pragma once

#include "Game/Session/player_input.h"
#include "Math/vector3.h"

namespace Game {

// Progress of a walk that a script ordered: the movement axes point at the target until the player
// is within 1 m of it, or has made no 0.05 m of progress for 2 s.
struct ScriptedWalk {
    float bestDistance = 1e9f;
    float stuckTimer = 0.0f;
    Math::Vector3 lastTarget;

    // Steers `input` toward the target; returns true when the walk ends this frame.
    bool step(float dt, const Math::Vector3& body, float yaw, const Math::Vector3& target,
              PlayerInput& input);
};

} // namespace Game
