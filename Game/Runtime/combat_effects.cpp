#include "Game/Runtime/level_runtime.h"

// STAND-IN: the effects that blows and shots start, until the effect system joins the runtime.
namespace Game {

void LevelRuntime::startEffect(const std::string&, const Math::Vector3&, const Math::Vector3&) {}

void LevelRuntime::startShotImpact(const Firearm&, const Math::Vector3&, const Math::Vector3&,
                                   const CollisionWorld::RayHit&, bool) {}

} // namespace Game
