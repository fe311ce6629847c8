#include "Game/Runtime/level_runtime.h"

// STAND-IN: the script camera, the light flicker and the hunters' noises, until they are built. Each
// does the least the update needs.
namespace Game {

void LevelRuntime::updateScriptCamera(float) {}

void LevelRuntime::updateLightFlicker() {}

void LevelRuntime::emitAiSound(const std::string& name, const Math::Vector3& position) {
    aiSounds.push_back({name, position});
}

} // namespace Game
