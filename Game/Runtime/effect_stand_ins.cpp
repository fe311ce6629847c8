#include "Game/Runtime/level_runtime.h"

// STAND-IN: particle effects, save-point markers and gas-can halos, until they are built.
namespace Game {

void LevelRuntime::loadParticleEffects(const Assets::QvpkFile&) {}

void LevelRuntime::updateEffects(float, const PlayerSnapshot&) {}

void LevelRuntime::attachSavePointMarker(Trigger&) {}

void LevelRuntime::makeGasCanHalos(const Assets::RecordFile&) {}

} // namespace Game
