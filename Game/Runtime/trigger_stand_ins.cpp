#include "Game/Runtime/level_runtime.h"

// STAND-IN: triggers, useables and ladders, until they are built.
namespace Game {

void LevelRuntime::updateTriggers(const PlayerSnapshot&) {}

void LevelRuntime::loadUseables(const Assets::RecordFile&) {}

void LevelRuntime::loadLadders(const Assets::RecordFile&) {}

void LevelRuntime::updateUseables(float) {}

} // namespace Game
