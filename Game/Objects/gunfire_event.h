#pragma once

#include "Math/vector3.h"

#include <vector>

namespace Game {

class Hunter;
struct EntityType;

// One pellet's path, from the ray origin to where it ended.
struct ShotTracer {
    Math::Vector3 from;
    Math::Vector3 to;
    bool endsOnBody = false; // stopped in the last character it could pass through
};

// One shot or reload, for the session's muzzle flashes, tracers and shell ejection.
struct GunfireEvent {
    Hunter* shooter = nullptr;          // null for the player
    const EntityType* weapon = nullptr; // the shooter's held item
    bool reload = false;
    std::vector<ShotTracer> tracers; // one per pellet; empty for a reload
};

} // namespace Game
