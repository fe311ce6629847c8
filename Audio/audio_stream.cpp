// The engine's streaming source: blocks of float samples converted to 16-bit PCM and queued as they
// arrive (cut-scene sound). Main thread only; the watcher never touches it.
#include "Audio/audio_engine.h"
#include "Audio/pcm16.h"

#include <AL/al.h>

#include <algorithm>
#include <limits>

namespace Audio {

void AudioEngine::deleteStream() {
    if (streamSource) {
        alSourceStop(streamSource);
        alSourcei(streamSource, AL_BUFFER, 0);
        alDeleteSources(1, &streamSource);
        streamSource = 0;
    }
    for (ALuint buffer : streamBuffers)
        alDeleteBuffers(1, &buffer);
    streamBuffers.clear();
}

void AudioEngine::openStream(int32_t channels, int32_t sampleRate, float sampleGain) {
    // A negative count or rate cannot describe a stream either.
    if (!opened.load() || channels <= 0 || sampleRate <= 0)
        return;
    deleteStream();
    streamChannels = channels;
    streamRate = sampleRate;
    streamGain = sampleGain;

    alGenSources(1, &streamSource);
    alSourcei(streamSource, AL_LOOPING, AL_FALSE);
    alSourcef(streamSource, AL_GAIN, streamVolume());
    alSourcei(streamSource, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(streamSource, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(streamSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
}

void AudioEngine::queueStream(const float* samples, uint64_t frames) {
    if (!streamSource || !samples || frames == 0)
        return;
    // OpenAL takes a 32-bit byte count; no real block comes near it.
    const auto channels = static_cast<uint64_t>(streamChannels);
    if (frames > static_cast<uint64_t>(std::numeric_limits<ALsizei>::max()) / 2 / channels)
        return;
    const size_t n = frames * channels;
    streamPcm.resize(n);

    floatToPcm16(samples, n, streamGain, streamPcm.data());

    ALint processed = 0;
    alGetSourcei(streamSource, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(streamSource, 1, &buffer);
        alDeleteBuffers(1, &buffer);
        if (auto found = std::find(streamBuffers.begin(), streamBuffers.end(), buffer);
            found != streamBuffers.end())
            streamBuffers.erase(found);
    }

    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, streamChannels < 2 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, streamPcm.data(),
                 static_cast<ALsizei>(n * sizeof(int16_t)), streamRate);
    alSourceQueueBuffers(streamSource, 1, &buffer);
    streamBuffers.push_back(buffer);

    ALint state = AL_INITIAL;
    alGetSourcei(streamSource, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        alSourcePlay(streamSource);
}

void AudioEngine::closeStream() {
    deleteStream();
}

} // namespace Audio
