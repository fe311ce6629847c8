#pragma once

#include "Game/World/collision_world.h"
#include "Game/World/prop_physics.h"

namespace Game {

// The physics props' ray query into the level's collision world. Only sleeping bodies that have never
// moved are scenery there: a released body's movable object (moved once a frame, so it lags the body)
// and the still-placed static object of an awake body are passed through, so a falling body never
// meets its own old faces and moving bodies meet each other only through the pair solver. Both
// references must outlive the query.
PropPhysics::RayQuery propRayQuery(const CollisionWorld& collision, const PropPhysics& props);

} // namespace Game
