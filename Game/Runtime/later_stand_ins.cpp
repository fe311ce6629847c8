#include "Game/Runtime/level_runtime.h"

// STAND-IN: damageable props, dead-body discovery and the radar, until they
// are built.
namespace Game {

void LevelRuntime::loadDamageableProps(const Assets::RecordFile&) {}

void LevelRuntime::updateDeadBodies(const HunterWorld&) {}

void LevelRuntime::updateBodyBackup(const HunterWorld&) {}

void LevelRuntime::updateRadar(float) {}

} // namespace Game
