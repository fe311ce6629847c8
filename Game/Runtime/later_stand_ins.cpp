#include "Game/Runtime/level_runtime.h"

// STAND-IN: the radar and the hunters' foot-steps, until they are built.
namespace Game {

void LevelRuntime::updateRadar(float) {}

void LevelRuntime::hunterFootsteps(Hunter&) {}

} // namespace Game
