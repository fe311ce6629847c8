#pragma once

#include "Math/vector3.h"

#include <cstdint>

namespace Audio {

// One request to play a block of PCM. Callers fill every field before each `play`.
struct SoundRequest {
    const uint8_t* data = nullptr; // not owned; read only during `play` (OpenAL copies it)
    uint64_t size = 0;             // bytes of `data`
    uint8_t format = 1;            // 0 mono 8-bit, 1 mono 16-bit, 2 stereo 16-bit; others play as mono 16-bit
    int32_t sampleRate = 0;
    float priority = 0.0f; // stealing priority while the voice plays; 0 can never take a busy voice
    bool loop = false;
    Math::Vector3 position;   // world position in metres, when `positional`
    float gain = 1.0f;        // linear
    bool positional = false;  // 3-D source with distance attenuation, else relative to the listener
    float pan = -1.0f;        // degrees around the listener (0 ahead, 90 right); below 0: at the listener
    float maxDistance = 0.0f; // metres; raised to at least 2.5
    uint8_t category = 0;     // 0 effects, speech and the stream; 1 music
};

} // namespace Audio
