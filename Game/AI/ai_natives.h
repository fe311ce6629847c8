#pragma once

#include "Game/AI/ai_director.h"
#include "Math/vector3.h"

#include <functional>

namespace Game::Script {
class Engine;
}

namespace Game {

// Turns a position written in a level script into a position of the loaded level world.
using AiProjector = std::function<Math::Vector3(const Math::Vector3&)>;

// Registers the AI natives of level scripts into the engine. They act on the director, which
// must outlive the engine's native table. An empty projector counts as the identity.
void bindAiNatives(Script::Engine& engine, AiDirector& director, AiProjector projector);

} // namespace Game
