#pragma once

#include "Audio/sound_request.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace TestSupport {

// Interleaved 16-bit sine tone: `frames` frames of `channels` equal samples, `cyclesPerFrame` periods
// per frame, peak `amplitude`.
inline std::vector<int16_t> sineTone16(size_t frames, int channels, float cyclesPerFrame, float amplitude) {
    std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            pcm[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(
                amplitude * std::sin(6.2831853f * cyclesPerFrame * static_cast<float>(f)));
    return pcm;
}

// A non-positional request at the listener for 16-bit PCM (mono for 1 channel, else stereo).
inline Audio::SoundRequest toneRequest(const std::vector<int16_t>& pcm, int channels, int32_t sampleRate,
                                       float priority, bool loop = false, uint8_t category = 0) {
    Audio::SoundRequest request;
    request.data = reinterpret_cast<const uint8_t*>(pcm.data());
    request.size = pcm.size() * sizeof(int16_t);
    request.format = channels == 1 ? 1 : 2;
    request.sampleRate = sampleRate;
    request.priority = priority;
    request.loop = loop;
    request.gain = 1.0f;
    request.positional = false;
    request.pan = -1.0f;
    request.maxDistance = 0.0f;
    request.category = category;
    return request;
}

} // namespace TestSupport
