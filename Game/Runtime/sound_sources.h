#pragma once

#include "Math/vector3.h"

#include <cstdint>

namespace Game {

// A source of weapon sound events (kind 43, code 11) that is still sending.
struct SoundEventSource {
    const void* source = nullptr;
    float time = 0.0f;
    Math::Vector3 position;
};

struct EffectSoundPoint {
    Math::Vector3 position;
    int32_t effectId = 0; // 0: always alive
};

} // namespace Game
