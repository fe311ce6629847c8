#include "Game/Runtime/level_runtime.h"

// STAND-IN: the radar, until it is built.
namespace Game {

void LevelRuntime::updateRadar(float) {}

} // namespace Game
