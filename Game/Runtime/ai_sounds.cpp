/*
 * Queues AI sounds on the level runtime: each sound goes into aiSounds with its name and position,
 * and a script-raised sound with radar set also goes into radarNoises with its loudness.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/speech_code.h"

#include <iostream>

namespace Game {

void LevelRuntime::emitAiSound(const std::string& name, const Math::Vector3& position) {
    aiSounds.push_back({name, position});
    if (aiLog)
        std::cerr << "[ai] sound " << name << " at (" << position.x << ", " << position.y << ", "
                  << position.z << ")\n";
}

float LevelRuntime::aiSoundLoudness(const char* name) const {
    return Game::aiSoundLoudness(typeData, name);
}

void LevelRuntime::triggerAiSound(const Script::NativeCall& call, bool radar) {
    const std::optional<Math::Vector3> source = currentPosition(entityArgument(call.arg(1)));
    // An entity with no current position queues nothing.
    if (!source)
        return;
    std::string name = call.argName(0);
    // The loudness is computed before the name is moved into the queue.
    const float loudness = radar ? aiSoundLoudness(name.c_str()) : 0.0f;
    aiSounds.push_back({std::move(name), *source});
    if (radar)
        radarNoises.push_back({*source, loudness});
}

} // namespace Game
