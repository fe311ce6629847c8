#include "Game/Runtime/level_runtime.h"

// STAND-IN: items lying in the level arrive with the world items; until then no trigger notices one.
namespace Game {

void LevelRuntime::collectTriggerItems(const Trigger&, std::vector<TriggerEntry>&) {}

} // namespace Game
