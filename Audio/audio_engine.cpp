/*
 * Drives OpenAL for the program's sound. init opens the device and context, generates every voice
 * source at once and starts a watcher thread; play claims a voice through pickVoice, attaches a
 * fresh buffer and places the source. The voice arrays share the voice number as index and are
 * read or changed under mutex, which the watcher also takes when it clears priorities of stopped
 * sources. A voice's gain is master × its category volume × its own gain, recomputed by
 * applyVoiceGain when any factor changes while open. Both init and the destructor begin with
 * shutdown, which can run repeatedly.
 */
#include "Audio/audio_engine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <numbers>

namespace Audio {

namespace {

ALenum voiceFormat(uint8_t format) {
    switch (format) {
    case 0:
        return AL_FORMAT_MONO8;
    case 2:
        return AL_FORMAT_STEREO16;
    default:
        return AL_FORMAT_MONO16;
    }
}

ALint sourceState(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

} // namespace

AudioEngine::~AudioEngine() {
    shutdown();
}

Engine::Status AudioEngine::init() {
    // Running shutdown first is what lets a second init start over from a closed engine.
    shutdown();

    device = alcOpenDevice(nullptr);
    if (!device) {
        std::cerr << "[audio] failed to open OpenAL device\n";
        return {4, "no audio device"};
    }
    context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        device = nullptr;
        std::cerr << "[audio] failed to create OpenAL context\n";
        return {4, "no audio context"};
    }
    alcMakeContextCurrent(context);
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    // Clears any stale error so that only a failure of alGenSources is caught below.
    alGetError();
    alGenSources(static_cast<ALsizei>(kVoices), sources.data());
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        std::cerr << "[audio] OpenAL init error 0x" << std::hex << error << std::dec << "\n";
        // shutdown deletes sources only when sources[0] is set, so zeroing keeps it from deleting
        // names that were never generated.
        sources.fill(0);
        shutdown();
        return {4, "OpenAL init error"};
    }
    buffers.fill(0);
    priorities.fill(0.0f);
    gains.fill(1.0f);

    opened.store(true);
    running.store(true);
    watcher = std::thread(&AudioEngine::watchVoices, this);
    std::cout << "[audio] OpenAL initialized (" << kVoices << " sources, threaded)\n";
    return Engine::Status::OK;
}

// Every 15 ms, marks as free each voice whose source has stopped; paused voices keep their
// priority.
void AudioEngine::watchVoices() {
    while (running.load()) {
        {
            std::lock_guard lock(mutex);
            for (uint32_t v = 0; v < kVoices; ++v)
                if (priorities[v] > 0.0f && sourceState(sources[v]) == AL_STOPPED)
                    priorities[v] = 0.0f;
        }
        std::unique_lock pause(watcherPause);
        // The predicate returns at once when shutdown has cleared running, instead of waiting out
        // the 15 ms.
        watcherWake.wait_for(pause, std::chrono::milliseconds(15), [this] { return !running.load(); });
    }
}

void AudioEngine::shutdown() {
    {
        // Clearing running under watcherPause means the watcher either sees false before it waits
        // or is waiting when the notify arrives, so the wake is not lost.
        std::lock_guard pause(watcherPause);
        running.store(false);
    }
    watcherWake.notify_all();
    // Joined before any source is deleted, since the watcher queries source states.
    if (watcher.joinable())
        watcher.join();

    if (context) {
        deleteStream();
        std::lock_guard lock(mutex);
        for (ALuint source : sources)
            if (source) {
                alSourceStop(source);
                alSourcei(source, AL_BUFFER, 0);
            }
        // All sources are generated together, so a nonzero first name marks a successful
        // generation.
        if (sources[0])
            alDeleteSources(static_cast<ALsizei>(kVoices), sources.data());
        // Buffers go only after every source is detached and deleted, since OpenAL will not delete
        // a buffer still in use.
        for (ALuint buffer : buffers)
            if (buffer)
                alDeleteBuffers(1, &buffer);
        sources.fill(0);
        buffers.fill(0);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
    opened.store(false);
}

// Takes the lowest-numbered voice that is neither playing nor paused. Otherwise it steals the
// voice with the lowest recorded priority strictly below the request, ties going to the lower
// number. Example: priorities 3, 1, 1 with a request of 2 gives voice 1, and a request of 1 gives
// -1.
int32_t AudioEngine::pickVoice(float priority) {
    for (uint32_t v = 0; v < kVoices; ++v) {
        const ALint state = sourceState(sources[v]);
        if (state != AL_PLAYING && state != AL_PAUSED)
            return static_cast<int32_t>(v);
    }
    int32_t candidate = -1;
    float lowest = priority;
    for (uint32_t v = 0; v < kVoices; ++v)
        if (priorities[v] < lowest) {
            candidate = static_cast<int32_t>(v);
            lowest = priorities[v];
        }
    if (candidate < 0)
        std::cerr << "[audio] all sources busy, dropping sound (priority=" << static_cast<double>(priority)
                  << ")\n";
    return candidate;
}

void AudioEngine::applyVoiceGain(uint32_t voice) {
    alSourcef(sources[voice], AL_GAIN,
              masterVolume.load() * categoryVolumes[categories[voice]].load() * gains[voice]);
}

int32_t AudioEngine::play(const SoundRequest& request) {
    if (!opened.load() || !request.data || request.size == 0)
        return -1;
    // OpenAL takes a 32-bit size: a larger block is refused as OpenAL refuses a bad size, not cut short.
    if (request.size > static_cast<uint64_t>(std::numeric_limits<ALsizei>::max())) {
        std::cerr << "[audio] play error 0x" << std::hex << AL_INVALID_VALUE << std::dec << "\n";
        return -1;
    }

    std::lock_guard lock(mutex);
    const int32_t picked = pickVoice(request.priority);
    if (picked < 0)
        return -1;
    const auto v = static_cast<uint32_t>(picked);
    const ALuint source = sources[v];

    // Clears earlier errors so the check after alSourcePlay sees only this call's.
    alGetError();
    alSourceStop(source);
    // The old buffer is detached before deletion, since OpenAL refuses to delete a buffer attached
    // to a source.
    alSourcei(source, AL_BUFFER, 0);
    if (buffers[v]) {
        alDeleteBuffers(1, &buffers[v]);
        buffers[v] = 0;
    }
    alGenBuffers(1, &buffers[v]);
    // The size check above keeps this cast from truncating.
    alBufferData(buffers[v], voiceFormat(request.format), request.data, static_cast<ALsizei>(request.size),
                 request.sampleRate);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers[v]));
    alSourcei(source, AL_LOOPING, request.loop ? AL_TRUE : AL_FALSE);

    // Only two categories exist; anything above plays as music.
    gains[v] = request.gain;
    categories[v] = std::min<uint8_t>(request.category, 1);
    applyVoiceGain(v);

    if (request.positional) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
        alSourcef(source, AL_REFERENCE_DISTANCE, 2.0f);
        // With the linear clamped model, gain falls linearly from the 2 m reference to the
        // maximum, so the floor of 2.5 keeps the maximum above the reference. Example: a maximum
        // of 12 halves the gain at 7 m.
        alSourcef(source, AL_MAX_DISTANCE, std::max(2.5f, request.maxDistance));
        alSource3f(source, AL_POSITION, request.position.x, request.position.y, request.position.z);
    } else {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        if (request.pan >= 0.0f) {
            // A unit vector around the listener, with -z ahead: 0 degrees gives (0, 0, -1) and 90
            // gives (1, 0, 0). Rolloff 0 leaves it unattenuated.
            const float a = request.pan * std::numbers::pi_v<float> / 180.0f;
            alSource3f(source, AL_POSITION, std::sin(a), 0.0f, -std::cos(a));
        } else {
            alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        }
    }
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSourcePlay(source);

    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        std::cerr << "[audio] play error 0x" << std::hex << error << std::dec << "\n";
        // A zero priority marks the voice free; its buffer stays recorded and is deleted at the
        // voice's next play or at shutdown.
        priorities[v] = 0.0f;
        return -1;
    }
    priorities[v] = request.priority;
    gains[v] = request.gain;
    return picked;
}

void AudioEngine::stopVoice(uint32_t voice) {
    if (!opened.load() || voice >= kVoices)
        return;
    std::lock_guard lock(mutex);
    alSourceStop(sources[voice]);
    // Frees the voice at once instead of waiting for the watcher.
    priorities[voice] = 0.0f;
}

void AudioEngine::stopAll() {
    if (!opened.load())
        return;
    std::lock_guard lock(mutex);
    for (uint32_t v = 0; v < kVoices; ++v) {
        alSourceStop(sources[v]);
        priorities[v] = 0.0f;
    }
}

void AudioEngine::setVoiceGain(uint32_t voice, float gain) {
    if (!opened.load() || voice >= kVoices)
        return;
    std::lock_guard lock(mutex);
    gains[voice] = gain;
    applyVoiceGain(voice);
}

void AudioEngine::setVoicePosition(uint32_t voice, const Math::Vector3& position) {
    if (!opened.load() || voice >= kVoices)
        return;
    std::lock_guard lock(mutex);
    alSource3f(sources[voice], AL_POSITION, position.x, position.y, position.z);
}

// Does not check whether the engine is open; out-of-range voices report 0.
float AudioEngine::voicePriority(uint32_t voice) {
    if (voice >= kVoices)
        return 0.0f;
    std::lock_guard lock(mutex);
    return priorities[voice];
}

void AudioEngine::setPaused(bool paused) {
    if (!opened.load())
        return;
    // Only sources in this state change, so a pause followed by a resume leaves stopped and idle
    // sources alone.
    const ALint from = paused ? AL_PLAYING : AL_PAUSED;
    {
        std::lock_guard lock(mutex);
        for (ALuint source : sources)
            if (sourceState(source) == from)
                paused ? alSourcePause(source) : alSourcePlay(source);
    }
    // The stream is main-thread only and is handled outside the lock.
    if (streamSource && sourceState(streamSource) == from)
        paused ? alSourcePause(streamSource) : alSourcePlay(streamSource);
}

void AudioEngine::setMasterVolume(float volume) {
    // Stored even while closed, so voices played after a later init use it.
    masterVolume.store(volume);
    if (!opened.load())
        return;
    {
        std::lock_guard lock(mutex);
        for (uint32_t v = 0; v < kVoices; ++v)
            applyVoiceGain(v);
    }
    if (streamSource)
        alSourcef(streamSource, AL_GAIN, streamVolume());
}

void AudioEngine::setCategoryVolume(uint8_t category, float volume) {
    if (category >= categoryVolumes.size())
        return;
    categoryVolumes[category].store(volume);
    if (!opened.load())
        return;
    {
        std::lock_guard lock(mutex);
        for (uint32_t v = 0; v < kVoices; ++v)
            if (categories[v] == category)
                applyVoiceGain(v);
    }
    // Category 0 also scales the stream.
    if (category == 0 && streamSource)
        alSourcef(streamSource, AL_GAIN, streamVolume());
}

void AudioEngine::setListener(const Math::Vector3& position, const Math::Vector3& forward,
                              const Math::Vector3& up) {
    if (!opened.load())
        return;
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    // Forward then up, the six-float layout AL_ORIENTATION takes.
    const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

} // namespace Audio
