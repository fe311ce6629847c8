#pragma once

#include "Game/AI/ai_director.h"
#include "Game/AI/ai_natives.h"
#include "Game/Script/native_call.h"

#include <string_view>

namespace Game {

// The body of the goal-definition native of that name: it builds one goal definition from the
// call's arguments and hands it to the director. Empty for a name that is no goal native. Only the
// bodies that store a world position keep a copy of the projector.
Script::NativeFunction goalNative(std::string_view name, AiDirector& director, const AiProjector& projector);

} // namespace Game
