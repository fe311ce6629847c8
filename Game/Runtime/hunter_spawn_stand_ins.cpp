#include "Game/Runtime/level_runtime.h"

// STAND-IN: spawning the level's hunters, until their models and equipment are built. No hunter is
// spawned; every attempt counts as skipped.
namespace Game {

bool LevelRuntime::spawnHunter(const Assets::InstRecord&) {
    return true;
}

} // namespace Game
