#include "Game/Runtime/level_runtime.h"

// STAND-IN: movers, items, save points, halos, thrown items and actor separation, until they are built.
namespace Game {

void LevelRuntime::updateMovers(float) {}

void LevelRuntime::loadItems() {}

void LevelRuntime::updatePickups(float) {}

void LevelRuntime::updateSavePoints() {}

void LevelRuntime::updateGasCanHalos() {}

void LevelRuntime::updateThrownItems(float, const HunterWorld&) {}

void LevelRuntime::separateActors(const PlayerSnapshot&) {}

void LevelRuntime::dropItem(Hunter&) {}

} // namespace Game
