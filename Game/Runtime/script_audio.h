#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <utility>

namespace Game {

// STAND-IN for the level's ambience state of the music: so far only the gunfire hush, which gunshots
// set and the music update counts down, and the emitter requests, which it ignores.
struct ScriptAudio {
    float gunfireTicks = 0.0f;

    static std::pair<int32_t, int32_t> streamDefaults(uint32_t) { return {-1, -1}; }
    void request(uint32_t, int32_t, int32_t, uint32_t, const Math::Vector3*, float) {}
};

} // namespace Game
